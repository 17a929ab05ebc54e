#pragma once

// The stored shots of one camera as times: file names "<camera>_image_<ms>.jpg" read
// back to their ms, kept as an ascending list without repeats, and the rules that
// choose a shot from that list by time, by day and by step.

#include <QDate>
#include <QString>

#include <optional>
#include <stdexcept>
#include <vector>

namespace client {

using ShotTimes = std::vector<qint64>;  // ms since the epoch, ascending, distinct

class ShotFolderError final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The text after the last "_" of the path, up to the first "." after it, as a
// decimal number; none when it does not parse.
[[nodiscard]] std::optional<qint64> shotTimeOf(const QString& path);

// One level of `folder`: the times of its plain files (links and folders skipped).
// A folder that does not exist holds no shots; one that cannot be read throws
// ShotFolderError. Unordered. Safe on any thread.
[[nodiscard]] ShotTimes listShotTimes(const QString& folder);

// Adds `more` to `list`, keeping it ascending and distinct.
void mergeShotTimes(ShotTimes& list, const ShotTimes& more);

// The index of the first shot at or after `ms`, the last one when all are earlier,
// -1 for an empty list.
[[nodiscard]] qsizetype shotIndexFor(const ShotTimes& list, qint64 ms);

// The local midnight of `day` in ms.
[[nodiscard]] qint64 localMidnightMs(QDate day);
// The shots from the day's local midnight to 86400 s later.
[[nodiscard]] ShotTimes shotsOfDay(const ShotTimes& list, QDate day);
// The days whose 86400 s from local midnight hold a shot, ascending.
[[nodiscard]] std::vector<QDate> daysWithShots(const ShotTimes& list);

}  // namespace client
