/*
 * Checks the rules behind the transfer dialogs without opening one: the span of a day range, the
 * order of a selection, the name of an export file, the address of the sync service and the
 * percent texts. Most tests walk a table or a short sequence of calls in which a later step
 * depends on the state the earlier ones left. The day range figures hold where local time follows
 * central European rules.
 */
#include "base/app_paths.h"
#include "ui/device_home/transfer/transfer_values.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using client::DayRange;
using client::TargetSelection;

TEST(DayRange, WholeLocalDaysAcrossTheSpringChange)
{
    struct Case {
        QDate first, last;
        qint64 startMs, endMs;
    };
    // The end is the last millisecond of the last day, not the next midnight. The second row
    // covers three calendar days but 71 hours, as 29 March has 23; adding 24 hours per day would
    // end it an hour late.
    const Case cases[] = {
        // 1 March 00:00 CET to 3 March 23:59:59.999 CET.
        {{2026, 3, 1}, {2026, 3, 3}, 1772319600000, 1772578799999},
        // The clocks go forward on 29 March: the last day ends at UTC+2.
        {{2026, 3, 28}, {2026, 3, 30}, 1774652400000, 1774907999999},
        // Picked backwards: the same span.
        {{2026, 3, 3}, {2026, 3, 1}, 1772319600000, 1772578799999},
    };
    for (const Case& c : cases) {
        const DayRange range = DayRange::ofDays(c.first, c.last);
        EXPECT_EQ(range.startMs, c.startMs) << c.first.toString().toStdString();
        EXPECT_EQ(range.endMs, c.endMs) << c.last.toString().toStdString();
        // The days are worked out again from the milliseconds, so this checks the way back as
        // well, with the earlier day first whichever was picked first.
        EXPECT_EQ(range.firstDay(), std::min(c.first, c.last));
        EXPECT_EQ(range.lastDay(), std::max(c.first, c.last));
    }
    EXPECT_EQ(client::dayRangeText(DayRange::ofDays({2026, 3, 1}, {2026, 3, 3})),
              QStringLiteral("2026-03-01 to 2026-03-03"));
}

TEST(TargetSelection, AllToggleAndSelectionOrder)
{
    TargetSelection selection({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    EXPECT_EQ(selection.allState(), TargetSelection::AllState::all);
    EXPECT_EQ(selection.selected(), (QStringList{"1", "2", "3"}));

    selection.toggleAll();
    EXPECT_EQ(selection.allState(), TargetSelection::AllState::none);
    // Selection order is the order of selecting, not of the list: 3, 1, then 3 again gives "3",
    // "1". Setting a selected id again neither repeats nor moves it.
    selection.setSelected(QStringLiteral("3"), true);
    selection.setSelected(QStringLiteral("1"), true);
    selection.setSelected(QStringLiteral("3"), true);  // twice is once
    EXPECT_EQ(selection.selected(), (QStringList{"3", "1"}));
    EXPECT_EQ(selection.allState(), TargetSelection::AllState::some);

    // Two of three: everything, in list order; then nothing.
    selection.toggleAll();
    EXPECT_EQ(selection.selected(), (QStringList{"1", "2", "3"}));
    selection.toggleAll();
    EXPECT_TRUE(selection.selected().isEmpty());

    // With no targets the state is none, although "all of zero" would hold as well.
    TargetSelection empty({});
    EXPECT_EQ(empty.allState(), TargetSelection::AllState::none);
}

TEST(NextExportPath, FirstFreeNameOfThatExtension)
{
    struct Case {
        QStringList existing;
        QString id, extension, expected;
    };
    // Numbering starts at _2, since the plain name counts as the first. Files of another extension
    // do not take up a name: WY0001.xlsx leaves WY0001.csv free.
    const Case cases[] = {
        {{}, "WY0001", "csv", "WY0001.csv"},
        {{"WY0001.csv", "WY0001_2.csv"}, "WY0001", "csv", "WY0001_3.csv"},
        {{"WY0001.xlsx"}, "WY0001", "csv", "WY0001.csv"},
        {{"WY0001.xlsx", "WY0001.csv"}, "WY0001", "xlsx", "WY0001_2.xlsx"},
        // A gap is not filled past the first free name.
        {{"WY0001.csv", "WY0001_3.csv"}, "WY0001", "csv", "WY0001_2.csv"},
        // An id from outside stays one name inside the folder.
        {{}, "../x/y", "csv", "..%2Fx%2Fy.csv"},
    };
    for (const Case& c : cases) {
        // A new folder per row, removed at the end of the pass, so files of one row cannot take
        // names in the next.
        QTemporaryDir dir;
        for (const QString& name : c.existing) {
            QFile file(dir.filePath(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        EXPECT_EQ(client::nextExportPath(dir.path(), c.id, c.extension), dir.filePath(c.expected))
            << c.expected.toStdString();
    }
    // Escaping slashes does not help here: ".." has none and would still name the parent folder,
    // so it is refused.
    EXPECT_THROW((void)client::nextExportPath(QDir::tempPath(), QStringLiteral(".."), QStringLiteral("csv")),
                 client::PathError);
}

TEST(SyncBaseUrl, BuiltFromTheAddress)
{
    EXPECT_EQ(client::syncBaseUrl(QStringLiteral("192.168.6.1"), 9999).toString(),
              QStringLiteral("http://192.168.6.1:9999"));
    EXPECT_EQ(client::syncBaseUrl(QStringLiteral("127.0.0.1"), 18080).toString(), QStringLiteral("http://127.0.0.1:18080"));
    // An IPv6 address needs brackets, or its colons would run into the port. So a colon alone is
    // no reason to refuse, though "host:80" below is refused for bringing its own port.
    EXPECT_EQ(client::syncBaseUrl(QStringLiteral("::1"), 9999).toString(), QStringLiteral("http://[::1]:9999"));
    for (const char* bad : {"", "a/b", "x@y", "host:80", "a b"})
        EXPECT_THROW((void)client::syncBaseUrl(QString::fromLatin1(bad), 9999), std::invalid_argument) << bad;
}

TEST(ProgressTexts, TwoDecimalsAndNothingToCount)
{
    EXPECT_EQ(client::percentText(client::exportPercent(50, 200)), QStringLiteral("25.00%"));
    EXPECT_EQ(client::percentText(37.5), QStringLiteral("37.50%"));
    // A total of zero gives 0 and not a division by zero, even when the count done is 5.
    EXPECT_EQ(client::percentText(client::exportPercent(0, 0)), QStringLiteral("0.00%"));
    EXPECT_EQ(client::percentText(client::exportPercent(5, 0)), QStringLiteral("0.00%"));
    EXPECT_EQ(client::percentText(100), QStringLiteral("100.00%"));
}

}  // namespace
