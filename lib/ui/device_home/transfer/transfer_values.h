#pragma once

// The values behind the export and sync dialogs, apart from their widgets: the
// picked day range, the target selection, the output file name and the texts of the
// progress panel.

#include <QDate>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace client {

// Whole local days, in ms since the epoch: the first day's 00:00:00.000 to the last
// day's 23:59:59.999.
struct DayRange {
    qint64 startMs = 0;
    qint64 endMs = 0;

    bool operator==(const DayRange&) const = default;

    [[nodiscard]] static DayRange ofDays(QDate first, QDate last);
    [[nodiscard]] QDate firstDay() const;
    [[nodiscard]] QDate lastDay() const;
};

// "2026-03-01 to 2026-03-03" with the joiner of the active language.
[[nodiscard]] QString dayRangeText(const DayRange& range);

// The selected target ids, in the order they were selected, over the targets the
// dialog opened with.
class TargetSelection {
public:
    enum class AllState { all, some, none };

    // Everything selected, in list order.
    explicit TargetSelection(QStringList targetIds);

    [[nodiscard]] const QStringList& targetIds() const { return _targetIds; }
    [[nodiscard]] const QStringList& selected() const { return _selected; }
    [[nodiscard]] bool isSelected(const QString& id) const { return _selected.contains(id); }
    [[nodiscard]] AllState allState() const;

    // With everything selected, nothing; otherwise everything, in list order.
    void toggleAll();
    // Selecting appends, deselecting removes.
    void setSelected(const QString& id, bool selected);

private:
    QStringList _targetIds;
    QStringList _selected;
};

// <documents>/<id>.<ext>, else <id>_2.<ext>, <id>_3.<ext>, … : the first that does not
// exist. The id becomes one safe file-name segment; throws PathError for an id that
// cannot be one.
[[nodiscard]] QString nextExportPath(const QString& documents, const QString& deviceId, const QString& extension);

// "http://<address>:<port>", an IPv6 address in brackets. Throws
// std::invalid_argument when the address is no host.
[[nodiscard]] QUrl syncBaseUrl(const QString& address, quint16 port);

// 100 × done / total; 0 while there is nothing to count.
[[nodiscard]] double exportPercent(qint64 done, qint64 total);
// "37.50%": always two decimals.
[[nodiscard]] QString percentText(double percent);

}  // namespace client
