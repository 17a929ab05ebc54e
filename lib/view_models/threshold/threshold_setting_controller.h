#pragma once

// The alarm thresholds of a project's or a monitoring point's metrics, edited as
// texts. Each metric code C has three SERVER_SCOPE attributes: C + "AlertThreshold"
// (lowest), C + "AlarmThreshold" and C + "ActionThreshold" (the critical, highest).
// The controller holds one text per key, reads attribute entries into them, tells
// which keys changed against the last read, and validates the texts; the table view
// (ThresholdSetting) shows them. Widget-free; UI thread only.

#include "base/json.h"
#include "cloud/service/rest_json_converter.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

namespace l10n {
class AppL10n;
}

namespace client {

struct ThresholdMetric {
    QString code;   // the attribute-key prefix
    QString label;  // shown in the table and in validation messages
    bool operator==(const ThresholdMetric&) const = default;
};

struct ThresholdValidationResult {
    bool isValid = true;
    std::optional<QString> message;  // none when valid
};

// A threshold as stored: a real number, or a text ("" clears it).
using ThresholdValue = std::variant<QString, double>;

// Trimmed; "" stays ""; a finite decimal number gives the number; anything else the
// trimmed text. Never NaN or an infinity.
[[nodiscard]] ThresholdValue thresholdValueFromText(const QString& text);
// The entry a stored value shows: a number (or a text that reads as one) in its
// shortest form without trailing zeros ("12.5", "7", "100"); anything else "".
[[nodiscard]] QString thresholdTextFromValue(const cloud::KvValue& value);
// A finite number in integer notation, else decimal notation ("1e3", " 7 "); none otherwise.
[[nodiscard]] std::optional<double> parseThresholdNumber(const QString& text);

class ThresholdSettingController final : public QObject {
    Q_OBJECT
public:
    enum class Level { alert, alarm, action };

    struct Row {
        QString code;
        QString label;
        QString alertKey;
        QString alarmKey;
        QString actionKey;
    };

    explicit ThresholdSettingController(QList<ThresholdMetric> metrics, QObject* parent = nullptr);

    [[nodiscard]] const QList<ThresholdMetric>& metrics() const { return _metrics; }
    // Alert, alarm and action key of each metric in order, each key once.
    [[nodiscard]] const QStringList& attributeKeys() const { return _keys; }
    [[nodiscard]] static QString keyOf(const QString& code, Level level);

    // The entry of `key`; "" for a key the controller does not hold.
    [[nodiscard]] QString text(const QString& key) const;
    // A typed entry; keys the controller does not hold are ignored.
    void setText(const QString& key, const QString& text);

    // Every field from the entries (a later entry of a key wins, a key without one
    // gives ""), replacing what was typed; then the snapshot again.
    void applyAttributeEntries(const cloud::AttributeKvEntries& entries);
    // {key: value} of the keys whose value differs from the snapshot, in key order;
    // numbers compared by value and written as reals, a cleared field as "".
    [[nodiscard]] Json changedAttributes() const;
    // The rows of `metrics` in their order: the first entry that is no finite number,
    // else the first pair out of strict order (alert < alarm < critical, empty
    // entries left out).
    [[nodiscard]] ThresholdValidationResult validate(const QList<ThresholdMetric>& metrics,
                                                     const l10n::AppL10n& t) const;
    // One row per given metric whose code the controller knows, with the given label.
    [[nodiscard]] QList<Row> rowsForMetrics(const QList<ThresholdMetric>& metrics) const;

    // Drops every field; the controller holds nothing afterwards.
    void dispose();

Q_SIGNALS:
    // A field's text was set by the controller (a read), not typed through setText().
    void textChanged(const QString& key, const QString& text);

private:
    void _takeSnapshot();
    [[nodiscard]] qsizetype _indexOf(const QString& key) const;

    QList<ThresholdMetric> _metrics;
    QStringList _keys;
    QStringList _texts;                    // by _keys' index
    QList<ThresholdValue> _initialValues;  // by _keys' index
};

}  // namespace client
