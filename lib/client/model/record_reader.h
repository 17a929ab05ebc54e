#pragma once

// Reading rules shared by the instrument's records: absent and null read alike, any
// JSON number serves a whole-number field (truncated toward zero), and a failure
// names the record it happened in ("WyDeviceAttribute: key \"captureNum\": …").
// Also the text forms the records print in log lines.

#include "client/common/json.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace client {

// A read failure that already names its record; enclosing records pass it on as is.
class RecordReadError : public JsonError {
public:
    using JsonError::JsonError;
};

namespace record {

// Runs `body`, turning a plain JsonError into a RecordReadError naming `recordName`.
template <typename Body>
auto read(std::string_view recordName, Body&& body) -> decltype(body())
{
    try {
        return body();
    } catch (const RecordReadError&) {
        throw;
    } catch (const JsonError& e) {
        throw RecordReadError(std::string(recordName) + ": " + e.what());
    }
}

// Whole numbers from any JSON number, truncated toward zero.
[[nodiscard]] qint64 whole(const Json& object, std::string_view key);
[[nodiscard]] qint64 wholeOr(const Json& object, std::string_view key, qint64 fallback);

// Any JSON number as a real; the key must hold one.
[[nodiscard]] double real(const Json& object, std::string_view key);

// The value as text the way the instrument's ids and names are taken from loose JSON:
// a string as is, a number in decimal, true/false, anything else as compact JSON.
[[nodiscard]] QString textForm(const Json& value);

// Text forms for log lines.
[[nodiscard]] QString realText(double value);  // 1.0, 2.5, 1e+21
[[nodiscard]] QString boolText(bool value);
[[nodiscard]] QString optText(const std::optional<QString>& value);
[[nodiscard]] QString optText(const std::optional<double>& value);
[[nodiscard]] QString optText(const std::optional<qint64>& value);

// "Name(a: 1, b: x)" with the given brackets and separator.
class TextForm {
public:
    explicit TextForm(QString name, QString open = QStringLiteral("("), QString close = QStringLiteral(")"),
                      QString separator = QStringLiteral(", "))
        : _name(std::move(name)), _open(std::move(open)), _close(std::move(close)), _separator(std::move(separator))
    {
    }

    TextForm& add(const QString& key, const QString& value);
    TextForm& add(const QString& key, qint64 value) { return add(key, QString::number(value)); }
    TextForm& add(const QString& key, bool value) { return add(key, boolText(value)); }
    TextForm& add(const QString& key, double value) { return add(key, realText(value)); }
    TextForm& add(const QString& key, const char* value) { return add(key, QString::fromUtf8(value)); }

    [[nodiscard]] QString text() const;

private:
    QString _name;
    QString _open;
    QString _close;
    QString _separator;
    QStringList _parts;
};

}  // namespace record
}  // namespace client
