/*
 * Exports to xlsx and opens the result as a zip archive, checking the sheet XML cell by cell. Two
 * tests go through the bridge, one for the content and one for where temporary data lives during
 * the export. The last test drives the sheet writer directly, because there it can set a small row
 * limit and see rows move on to further sheets.
 */
#include "native_fixture.h"

#include "support/await.h"

#include "sheet_cells.h"
#include "zip_entries.h"

#include "xlsx_sheet_writer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace native_test {
namespace {

using bindings::ExportCommand;
using bindings::ExportCommandStart;

constexpr std::int64_t kStart = 1705312800000;  // 2024-01-15 11:00:00 in winter time

// The spreadsheet's day number of 2024-01-15 plus the local time of day.
double serialAt(int hour, int minute, double second)
{
    // 45306 is the day number and the rest the fraction of a day: 11:00:00 is 39600 / 86400,
    // giving about 45306.4583.
    return 45306.0 + (hour * 3600 + minute * 60 + second) / 86400.0;
}

QStringList texts(const QList<Cell>& row)
{
    QStringList out;
    for (const auto& cell : row)
        out.append(cell.text);
    return out;
}

using ExportXlsx = NativeLibraryTest;

TEST_F(ExportXlsx, WritesABoldHeaderTextIdsDateTimesAndNumbers)
{
    const QString db = makeDatabase(QStringLiteral("dev"),
                                    {
                                        {"a", kStart - 1, 9, 9, 9, 9, 9},
                                        {"a", kStart + 5, 0.1, -2.5, 1e-7, 123456.789, 3},
                                        {"=1+1", kStart + 2000, 2, 2, 2, 2, 2},
                                        {"b", kStart, 4, 4, 4, 4, 4},
                                    });
    const QString out = documentsFile(QStringLiteral("export.xlsx"));
    // Of the four rows two remain: b is not asked for, and the first row of a lies one millisecond
    // before the start. The request order puts =1+1 ahead of a.
    auto r = request(db, out, {"=1+1", "a"});
    r.format = bindings::ExportFormat::xlsx;
    r.fields = {.deltaX = true, .y = true};
    r.startTime = kStart;
    send(ExportCommand(ExportCommandStart{r}));
    ASSERT_TRUE(waitForEnds());
    ASSERT_EQ(describe(exportPosts).back(), "finished 2 2");
    EXPECT_FALSE(QFile::exists(documentsFile(QStringLiteral(".export.xlsx.part"))));

    const auto entries = zipEntries(out);
    EXPECT_EQ(sheetNames(entries.value(QStringLiteral("xl/workbook.xml"))), QStringList{QStringLiteral("Data")});
    const auto rows = sheetRows(entries.value(QStringLiteral("xl/worksheets/sheet1.xml")));
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(texts(rows[0]), (QStringList{"Target ID", "Time", "\u0394X", "Y"}));
    // The style index is not fixed in the test; it is enough that the header cells share one and
    // that the time cells below use another.
    const QString headerStyle = rows[0][0].style;
    EXPECT_FALSE(headerStyle.isEmpty());
    for (const auto& cell : rows[0])
        EXPECT_EQ(cell.style, headerStyle);
    const QByteArray styles = entries.value(QStringLiteral("xl/styles.xml"));
    EXPECT_TRUE(styles.contains("<b/>"));
    EXPECT_TRUE(styles.contains("formatCode=\"yyyy-mm-dd hh:mm:ss.000\""));

    // The id is a text cell even when it reads like a formula.
    const auto& first = rows[1];
    ASSERT_EQ(first.size(), 4);
    EXPECT_EQ(first[0].text, QStringLiteral("=1+1"));
    EXPECT_EQ(first[0].type, QStringLiteral("inlineStr"));
    EXPECT_FALSE(first[0].formula);
    // A cell without a type attribute is numeric in this format, so the time is stored as a number
    // and shown as a date by its style.
    EXPECT_TRUE(first[1].type.isEmpty());
    EXPECT_NE(first[1].style, headerStyle);
    // The tolerance of 1e-9 days is about 0.09 milliseconds, so a time that is off by one
    // millisecond still fails.
    EXPECT_NEAR(first[1].text.toDouble(), serialAt(11, 0, 2), 1e-9);
    EXPECT_EQ(first[2].text, QStringLiteral("2"));
    EXPECT_TRUE(first[2].type.isEmpty());

    const auto& second = rows[2];
    EXPECT_EQ(second[0].text, QStringLiteral("a"));
    EXPECT_NEAR(second[1].text.toDouble(), serialAt(11, 0, 0.005), 1e-9);
    EXPECT_EQ(second[1].style, first[1].style);
    EXPECT_DOUBLE_EQ(second[2].text.toDouble(), 0.1);
    EXPECT_DOUBLE_EQ(second[3].text.toDouble(), 123456.789);
}

// The files this process holds open that were removed, by the folder they were in.
QStringList removedOpenFilesIn(const QString& folder)
{
    QStringList found;
    // The System filter is needed because Qt otherwise leaves out links whose target no longer
    // exists, which are the ones looked for.
    for (const QFileInfo& fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System | QDir::Files)) {
        const QString target = fd.symLinkTarget();
        // Linux adds " (deleted)" to the link target of an open file that was removed. The slash
        // after the folder keeps out a sibling folder whose name merely starts the same.
        if (target.startsWith(folder + QLatin1Char('/')) && target.endsWith(QStringLiteral(" (deleted)")))
            found.append(target);
    }
    return found;
}

TEST_F(ExportXlsx, KeepsItsTemporaryDataInTheExportFolder)
{
    const QString db = makeBigDatabase(QStringLiteral("dev"), 1, 300000);
    auto r = request(db, documentsFile(QStringLiteral("big.xlsx")), {"t0"});
    r.format = bindings::ExportFormat::xlsx;
    send(ExportCommand(ExportCommandStart{r}));
    ASSERT_TRUE(support::waitUntil([&] { return !exportPosts.empty(); }));
    // Makes sure the export is still under way, since its temporary files are open only while it
    // works.
    ASSERT_EQ(exportPosts.front().state, bindings::ExportState::running);
    // Removed as soon as made, so nothing is left behind should the process die.
    EXPECT_FALSE(removedOpenFilesIn(temp.roots.documents).isEmpty());
    EXPECT_EQ(QDir(temp.roots.documents).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral(".big.xlsx.part")});
}

TEST(XlsxSheets, RowsGoOnInANewSheetWithItsOwnHeaderOnceOneIsFull)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("s.xlsx")).toStdString();
    const wydata::ExportColumns columns(bindings::ExportFields{.r = true});
    {
        // The limit of 3 counts the header, so a sheet takes two data rows and five rows spread
        // over three sheets as 2, 2 and 1.
        wydata::XlsxSheetWriter writer(path, 3);
        writer.header(columns);
        // Only the fifth value varies, and it is the one that the r column shows, so the numbers 0
        // to 4 identify the rows.
        for (int i = 0; i < 5; ++i)
            writer.row("t", {.ts = 0, .values = {0, 0, 0, 0, static_cast<double>(i)}});
        writer.close();
    }
    const auto entries = zipEntries(QString::fromStdString(path));
    EXPECT_EQ(sheetNames(entries.value(QStringLiteral("xl/workbook.xml"))),
              (QStringList{"Data", "Data 2", "Data 3"}));
    const QStringList expectedR{"0", "1", "2", "3", "4"};
    QStringList seen;
    for (int sheet = 1; sheet <= 3; ++sheet) {
        const auto rows =
            sheetRows(entries.value(QStringLiteral("xl/worksheets/sheet%1.xml").arg(sheet)));
        // The full sheets have the header and two rows, the last one the header and one.
        ASSERT_EQ(rows.size(), sheet == 3 ? 2 : 3) << sheet;
        EXPECT_EQ(texts(rows[0]), (QStringList{"Target ID", "Time", "R"}));
        for (qsizetype i = 1; i < rows.size(); ++i)
            seen.append(rows[i][2].text);
    }
    // Collected across the sheets in order, so a row lost, repeated or moved at a sheet change
    // shows up here.
    EXPECT_EQ(seen, expectedR);
}

}  // namespace
}  // namespace native_test
