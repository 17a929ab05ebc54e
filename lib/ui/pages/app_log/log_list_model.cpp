/*
 * Keeps a bounded log history and a filtered list of rows over it. `_logs` owns the entries and
 * `_shown` points into it in the same newest-first order, so an entry's row has to go before the
 * entry does. New messages adjust both by single rows, while a changed filter rebuilds `_shown` as
 * a model reset.
 */
#include "ui/pages/app_log/log_list_model.h"

namespace client {

bool logMatches(const LogMessage& message, LogLevelSet levels, const QString& search)
{
    if (!levels.test(static_cast<std::size_t>(message.level)))
        return false;
    const QString needle = search.trimmed().toLower();
    return needle.isEmpty() || message.message.toLower().contains(needle);
}

QString formatLogDateTime(const QDateTime& time)
{
    return time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString copiedLogForm(const LogMessage& message)
{
    return QLatin1Char('[') + formatLogDateTime(message.time()) + QStringLiteral("] ") + logLevelLabel(message.level)
           + QLatin1Char(' ') + message.message;
}

LogListModel::LogListModel(std::deque<LogMessage> newestFirst, QObject* parent) : QAbstractListModel(parent)
{
    while (newestFirst.size() > kLogHistoryLimit)
        newestFirst.pop_back();
    // Numbered oldest first, so a later message always has the larger number.
    for (auto it = newestFirst.rbegin(); it != newestFirst.rend(); ++it)
        _logs.push_front(Entry{std::move(*it), _nextSerial++});
    _refilter();
}

int LogListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(_shown.size());
}

QVariant LogListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Entry& entry = *_shown[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return entry.message.message;
    case levelRole:
        return static_cast<int>(entry.message.level);
    case timeRole:
        return formatLogDateTime(entry.message.time());
    case serialRole:
        return entry.serial;
    default:
        return {};
    }
}

const LogMessage& LogListModel::shownAt(int row) const
{
    return _shown.at(static_cast<std::size_t>(row))->message;
}

void LogListModel::prepend(const LogMessage& message)
{
    _logs.push_front(Entry{message, _nextSerial++});
    // The entry is already in `_logs`, so the new row can point at its final place there. A
    // message the filter hides is kept too and only changes the total.
    if (logMatches(message, _levels, _needle)) {
        beginInsertRows({}, 0, 0);
        _shown.push_front(&_logs.front());
        endInsertRows();
    }
    if (_logs.size() > kLogHistoryLimit) {
        // Both deques share one order, so the oldest entry can only be the last shown row, and
        // comparing addresses settles it. Popping `_logs` first would leave that row pointing at a
        // destroyed entry.
        if (!_shown.empty() && _shown.back() == &_logs.back()) {
            const int last = rowCount() - 1;
            beginRemoveRows({}, last, last);
            _shown.pop_back();
            endRemoveRows();
        }
        _logs.pop_back();
    }
    Q_EMIT countsChanged();
}

void LogListModel::clear()
{
    beginResetModel();
    // `_nextSerial` runs on after a clear, so heights kept by serial number are never taken for a
    // new message.
    _shown.clear();
    _logs.clear();
    endResetModel();
    Q_EMIT countsChanged();
}

void LogListModel::setLevels(LogLevelSet levels)
{
    if (levels == _levels)
        return;
    _levels = levels;
    _refilter();
}

void LogListModel::setSearch(const QString& search)
{
    // Stored before the early return: going from "err" to "Err " changes what search() gives back,
    // but the needle stays "err" and no row is rebuilt.
    _search = search;
    const QString needle = search.trimmed().toLower();
    if (needle == _needle)
        return;
    _needle = needle;
    _refilter();
}

QString LogListModel::copiedShownLogs() const
{
    QStringList lines;
    lines.reserve(static_cast<qsizetype>(_shown.size()));
    // Walks backwards because rows are newest first and the copied text reads oldest first.
    for (auto it = _shown.rbegin(); it != _shown.rend(); ++it)
        lines << copiedLogForm((*it)->message);
    return lines.join(QLatin1Char('\n'));
}

void LogListModel::_refilter()
{
    beginResetModel();
    _shown.clear();
    for (const Entry& entry : _logs) {
        if (logMatches(entry.message, _levels, _needle))
            _shown.push_back(&entry);
    }
    endResetModel();
    Q_EMIT countsChanged();
}

}  // namespace client
