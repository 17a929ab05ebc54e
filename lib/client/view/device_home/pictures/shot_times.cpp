/*
 * Reads shot times out of picture file names and searches lists of them. Listing a folder gives
 * the times in directory order; merging sorts them and drops duplicates. The index and day lookups
 * use binary search, so they need a list that has been through the merge.
 */
#include "client/view/device_home/pictures/shot_times.h"

#include <QDateTime>
#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>

namespace client {
namespace {

constexpr qint64 kDayMs = 86'400'000;

}  // namespace

std::optional<qint64> shotTimeOf(const QString& path)
{
    // The number lies between the last underscore and the next dot: "a_1700.jpg" gives 1700,
    // "a_b.jpg" gives nothing. With no dot it runs to the end.
    const qsizetype underscore = path.lastIndexOf(QLatin1Char('_'));
    if (underscore < 0)
        return std::nullopt;
    const qsizetype dot = path.indexOf(QLatin1Char('.'), underscore + 1);
    const QStringView digits = QStringView(path).mid(underscore + 1, dot < 0 ? -1 : dot - underscore - 1);
    bool ok = false;
    const qint64 ms = digits.toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(ms) : std::nullopt;
}

ShotTimes listShotTimes(const QString& folder)
{
    const QFileInfo info(folder);
    // A folder that does not exist counts as empty, but a broken link goes on to the check below
    // and throws.
    if (!info.exists() && !info.isSymLink())
        return {};
    if (!info.isDir() || !info.isReadable())
        throw ShotFolderError("cannot read the picture folder " + folder.toStdString());
    ShotTimes times;
    // Subfolders are not entered and links are skipped, while hidden files count.
    QDirIterator entries(folder, QDir::Files | QDir::NoSymLinks | QDir::Hidden);
    while (entries.hasNext()) {
        if (const auto ms = shotTimeOf(entries.next()))
            times.push_back(*ms);
    }
    return times;
}

void mergeShotTimes(ShotTimes& list, const ShotTimes& more)
{
    list.insert(list.end(), more.begin(), more.end());
    // Sorting must come first, as unique removes just neighbouring equals: {1, 5} with {3, 5}
    // becomes {1, 3, 5}.
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
}

qsizetype shotIndexFor(const ShotTimes& list, qint64 ms)
{
    if (list.empty())
        return -1;
    // Takes the first shot at or after the time, else the last: in {10, 20, 30}, 15 gives index 1
    // and 99 gives 2.
    const auto at = std::lower_bound(list.begin(), list.end(), ms);
    return std::min<qsizetype>(at - list.begin(), static_cast<qsizetype>(list.size()) - 1);
}

qint64 localMidnightMs(QDate day)
{
    return day.startOfDay(Qt::LocalTime).toMSecsSinceEpoch();
}

ShotTimes shotsOfDay(const ShotTimes& list, QDate day)
{
    const qint64 from = localMidnightMs(day);
    const auto first = std::lower_bound(list.begin(), list.end(), from);
    // The window is a fixed 24 hours, so on a 23-hour day it runs an hour into the next.
    const auto end = std::lower_bound(first, list.end(), from + kDayMs);
    return ShotTimes(first, end);
}

std::vector<QDate> daysWithShots(const ShotTimes& list)
{
    std::vector<QDate> days;
    // Uses the same window as shotsOfDay, so a listed day does not turn out empty there.
    const auto holds = [&](QDate day) {
        const qint64 from = localMidnightMs(day);
        const auto at = std::lower_bound(list.begin(), list.end(), from);
        return at != list.end() && *at < from + kDayMs;
    };
    QDate last;
    for (const qint64 ms : list) {
        const QDate day = QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime).date();
        if (day == last)
            continue;
        last = day;
        // A short day before (clocks put forward) reaches into this one; a long day
        // (clocks put back) may end before its own last shot.
        const QDate before = day.addDays(-1);
        // Comparing with the last listed day keeps the result ascending and free of repeats.
        if ((days.empty() || days.back() < before) && holds(before))
            days.push_back(before);
        if ((days.empty() || days.back() < day) && holds(day))
            days.push_back(day);
    }
    return days;
}

}  // namespace client
