// Shot times read back from picture file names and folders, the choice of a shot by
// time, and the days and shots the pickers offer.

#include "ui/device_home/pictures/shot_times.h"

#include "support/temp_roots.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using client::ShotTimes;

// One picture path with the shot time expected from it in milliseconds; nullopt means the name
// holds no readable time, which is not the same as a time of 0. The name becomes the suffix of the
// test, so GoogleTest needs it unique and made of letters, digits or underscores.
struct NameCase {
    const char* name;
    const char* path;
    std::optional<qint64> ms;
};

class ShotName : public testing::TestWithParam<NameCase> {};

TEST_P(ShotName, ReadsTheDigitsAfterTheLastUnderscore)
{
    EXPECT_EQ(client::shotTimeOf(QString::fromUtf8(GetParam().path)), GetParam().ms);
}

// The digits run from the last underscore of the file name to the first dot after it, so
// 0_image_12.5.jpg gives 12, and a name with no dot is read to its end. An underscore in a folder
// name does not count.
INSTANTIATE_TEST_SUITE_P(
    Table, ShotName,
    testing::Values(NameCase{"byTheRule", "/docs/cameraImage/WY1/0/0_image_1700000000123.jpg", 1700000000123},
                    NameCase{"anyNameWithDigits", "/docs/x/snapshot_42.png", 42},
                    NameCase{"upToTheFirstDot", "/docs/x/0_image_12.5.jpg", 12},
                    NameCase{"noDotAfter", "/docs/x/0_image_77", 77},
                    NameCase{"notDigits", "/docs/x/0_image_abc.jpg", std::nullopt},
                    NameCase{"empty", "/docs/x/0_image_.jpg", std::nullopt},
                    NameCase{"underscoreOnlyInTheFolder", "/docs/some_folder/0/1700.jpg", std::nullopt},
                    NameCase{"noUnderscore", "/docs/x/1700.jpg", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ShotFolder, ListsPlainFilesOnly)
{
    support::TempRoots temp;
    const QString folder = temp.roots.documents + QStringLiteral("/cameraImage/WY1/0");
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const char* name : {"0_image_3000.jpg", "0_image_1000.jpg", "0_image_2000.jpg", "notes.txt"}) {
        QFile file(folder + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // The directory and the link carry well-formed shot names, so only their kind can keep 5000
    // and 6000 out of the list.
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/0_image_5000.jpg")));
    ASSERT_EQ(symlink((folder + QStringLiteral("/0_image_1000.jpg")).toLocal8Bit().constData(),
                      (folder + QStringLiteral("/0_image_6000.jpg")).toLocal8Bit().constData()),
              0);

    ShotTimes times = client::listShotTimes(folder);
    // The listing order is not part of what is checked, so the result is sorted before the
    // comparison.
    std::sort(times.begin(), times.end());
    EXPECT_EQ(times, (ShotTimes{1000, 2000, 3000}));
    EXPECT_TRUE(client::listShotTimes(temp.roots.documents + QStringLiteral("/cameraImage/WY1/9")).empty())
        << "a camera that never had a picture has no folder";
    // A missing folder is an empty list, but a path that is a regular file throws, so callers have
    // to tell the two apart.
    EXPECT_THROW((void)client::listShotTimes(folder + QStringLiteral("/notes.txt")), client::ShotFolderError);
}

TEST(ShotList, MergesAscendingWithoutRepeats)
{
    ShotTimes list{2000};
    // The added times are unsorted, repeat 3000 among themselves and repeat the 2000 already in
    // the list.
    client::mergeShotTimes(list, {3000, 1000, 2000, 3000});
    EXPECT_EQ(list, (ShotTimes{1000, 2000, 3000}));
}

TEST(ShotList, IndexIsTheLowerBoundAtMostTheLast)
{
    // The chosen shot is the first one not earlier than the time: 1001 moves on to 2000 at index
    // 1. Past the end, 3500 stays on the last index, 2, and an empty list gives -1.
    const ShotTimes list{1000, 2000, 3000};
    for (const auto& [at, index] : {std::pair<qint64, qsizetype>{500, 0}, {1000, 0}, {1001, 1}, {2000, 1},
                                    {2500, 2}, {3000, 2}, {3500, 2}})
        EXPECT_EQ(client::shotIndexFor(list, at), index) << at;
    EXPECT_EQ(client::shotIndexFor({}, 1000), -1);
}

TEST(ShotDays, ShotsAndDaysFollowLocalMidnight)
{
    const QDate day(2024, 3, 5);
    // Times are built in the machine's own zone, so the expectations hold wherever the test runs.
    const auto at = [](QDate d, QTime t) { return QDateTime(d, t, Qt::LocalTime).toMSecsSinceEpoch(); };
    // The first two entries are one millisecond apart across midnight: the day includes its 00:00
    // and its last millisecond, so entries 1 to 3 belong to it.
    const ShotTimes list{at(day.addDays(-1), QTime(23, 59, 59, 999)), at(day, QTime(0, 0)), at(day, QTime(12, 30)),
                         at(day, QTime(23, 59, 59, 999)), at(day.addDays(3), QTime(6, 0))};
    EXPECT_EQ(client::shotsOfDay(list, day), (ShotTimes{list[1], list[2], list[3]}));
    EXPECT_TRUE(client::shotsOfDay(list, day.addDays(1)).empty());
    // Three shots on 5 March yield one day, and the empty 6 and 7 March are left out.
    EXPECT_EQ(client::daysWithShots(list), (std::vector<QDate>{day.addDays(-1), day, day.addDays(3)}));
    EXPECT_EQ(client::localMidnightMs(day), list[1]);
}

}  // namespace
