#include "ui/device_home/pictures/shot_times.h"

#include <QDateTime>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace client {
namespace {

constexpr qint64 kDayMs = 86'400'000;

}  // namespace

std::optional<qint64> shotTimeOf(const QString& path)
{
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
    // readdir with the entry kinds it reports: a stat per file would cost most of the time.
    const QByteArray path = QFile::encodeName(folder);
    DIR* dir = ::opendir(path.constData());
    if (!dir) {
        if (errno == ENOENT)
            return {};
        throw ShotFolderError("cannot read the picture folder " + folder.toStdString() + ": " + std::strerror(errno));
    }
    ShotTimes times;
    while (const dirent* entry = ::readdir(dir)) {
        bool plain = entry->d_type == DT_REG;
        if (entry->d_type == DT_UNKNOWN) {
            struct stat info {};
            plain = ::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode);
        }
        // A name without "_" never parses: the last "_" of the full path would then lie
        // in the folder part, with a "/" before the next ".".
        if (plain) {
            if (const auto ms = shotTimeOf(QFile::decodeName(entry->d_name)))
                times.push_back(*ms);
        }
    }
    ::closedir(dir);
    return times;
}

void mergeShotTimes(ShotTimes& list, const ShotTimes& more)
{
    list.insert(list.end(), more.begin(), more.end());
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
}

qsizetype shotIndexFor(const ShotTimes& list, qint64 ms)
{
    if (list.empty())
        return -1;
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
    const auto end = std::lower_bound(first, list.end(), from + kDayMs);
    return ShotTimes(first, end);
}

std::vector<QDate> daysWithShots(const ShotTimes& list)
{
    std::vector<QDate> days;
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
        if ((days.empty() || days.back() < before) && holds(before))
            days.push_back(before);
        if ((days.empty() || days.back() < day) && holds(day))
            days.push_back(day);
    }
    return days;
}

}  // namespace client
