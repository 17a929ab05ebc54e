#pragma once

// The log viewer's own copy of the log history, newest first and at most
// kLogHistoryLimit entries, and the rows it shows: the messages whose level is
// selected and whose text holds the search text. The page fills it once from the
// history and then only from the live stream, so nothing is listed twice.

#include "base/log.h"

#include <QAbstractListModel>

#include <bitset>
#include <deque>

namespace client {

// The levels shown, by their position in LogLevel.
using LogLevelSet = std::bitset<5>;

[[nodiscard]] inline LogLevelSet defaultLogLevels()
{
    return LogLevelSet().set().reset(static_cast<std::size_t>(LogLevel::trace));
}

// Whether `message` is shown: its level selected and, when `search` trimmed is not
// empty, its lower-cased text holding the lower-cased search as plain text.
[[nodiscard]] bool logMatches(const LogMessage& message, LogLevelSet levels, const QString& search);

// "yyyy-MM-dd HH:mm:ss" of the message's local time.
[[nodiscard]] QString formatLogDateTime(const QDateTime& time);
// "[yyyy-MM-dd HH:mm:ss] LEVEL text": what copying one message puts on the clipboard.
[[nodiscard]] QString copiedLogForm(const LogMessage& message);

class LogListModel final : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { levelRole = Qt::UserRole + 1, timeRole, serialRole };

    // `newestFirst` beyond the limit is cut at its oldest end.
    explicit LogListModel(std::deque<LogMessage> newestFirst, QObject* parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;

    // The shown message of `row`, newest first.
    [[nodiscard]] const LogMessage& shownAt(int row) const;
    // Every message kept, shown or not.
    [[nodiscard]] int totalCount() const { return static_cast<int>(_logs.size()); }

    // Puts a live message on top; the oldest one goes past the limit.
    void prepend(const LogMessage& message);
    void clear();

    [[nodiscard]] LogLevelSet levels() const { return _levels; }
    void setLevels(LogLevelSet levels);
    [[nodiscard]] const QString& search() const { return _search; }
    void setSearch(const QString& search);

    // The shown messages' copied forms, oldest first, one a line, no line break at
    // the end; empty when nothing is shown.
    [[nodiscard]] QString copiedShownLogs() const;

Q_SIGNALS:
    // After any change of what is kept or shown.
    void countsChanged();

private:
    struct Entry {
        LogMessage message;
        quint64 serial;  // the page's own number, unique while it is open
    };

    void _refilter();

    std::deque<Entry> _logs;  // newest first
    // Pointers into _logs, which stay valid: entries are only added at the front and
    // dropped at the back.
    std::deque<const Entry*> _shown;
    LogLevelSet _levels = defaultLogLevels();
    QString _search;
    QString _needle;  // the search trimmed and lower-cased
    quint64 _nextSerial = 1;
};

}  // namespace client
