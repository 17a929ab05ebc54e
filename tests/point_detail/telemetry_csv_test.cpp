// The CSV download's text and file: bytes against a golden file, the number and time
// forms, escaping, names, and writing without ever replacing a file.

#include "view_models/office/telemetry_csv.h"

#include "support/temp_roots.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using client::TelemetryCsvRow;

// 5 March 2024, 08:09:10.045 at UTC+8.
constexpr qint64 kInstant = 1709597350045;

// Gives an instant a fixed offset from UTC, so the expected text does not depend on the time zone
// of the machine that runs the tests.
QDateTime at(qint64 ms, int offsetSeconds)
{
    return QDateTime::fromMSecsSinceEpoch(ms, QTimeZone(offsetSeconds));
}

// EXPECT is used because ASSERT cannot stand in a function that returns a value. A file that
// cannot be opened fails the test and then reads as empty.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

TEST(TelemetryCsv, TheFileMatchesTheGoldenBytes)
{
    client::CsvBuildRequest request;
    // Each row brings a different hazard: a comma, quotes, a formula sign in the label or metric,
    // a line break or carriage return inside a label, very small and very large numbers, negative
    // zero, and offsets with half hours on both sides of UTC.
    request.rows = {
        {QStringLiteral("P-01"), QStringLiteral("dx"), at(kInstant, 8 * 3600), 1.25},
        {QStringLiteral("A,1"), QStringLiteral("dx"), at(kInstant + 1, 8 * 3600), 3},
        {QStringLiteral("Say \"hi\""), QStringLiteral("d/x"), at(kInstant, 0), 0.00000012},
        {QStringLiteral("=SUM(A1)"), QStringLiteral("-dx"), at(kInstant, -(3 * 3600 + 1800)), -2},
        {QStringLiteral("line\nbreak"), QStringLiteral("dx"), at(kInstant, 5 * 3600 + 1800), 1e21},
        {QStringLiteral("carriage\rreturn"), QStringLiteral("@dx"), at(kInstant, 0), -0.0},
    };
    const QByteArray golden = readFile(QStringLiteral(QUORVANE_TESTS_DIR "/point_detail/telemetry_golden.csv"));
    EXPECT_EQ(client::buildTelemetryCsv(request).toUtf8(), golden);
    // Looks for the pair CR LF and not for CR alone, since one label holds a carriage return of
    // its own that must survive.
    EXPECT_FALSE(golden.contains('\r' + QByteArray("\n"))) << "LF only";
    EXPECT_FALSE(golden.startsWith("\xEF\xBB\xBF")) << "no byte-order mark";
}

TEST(TelemetryCsv, NoRowsIsTheHeaderAlone)
{
    EXPECT_EQ(client::buildTelemetryCsv({}), QStringLiteral("monitoring_point ,metric,ts,value\n"));
}

// A number and the exact text the CSV must hold for it.
struct NumberRow {
    double value;
    const char* text;
};

class CsvNumber : public testing::TestWithParam<NumberRow> {};

// The text must be just long enough to read back as the same double: 0.1 stays "0.1", but 0.1 +
// 0.2 needs all of "0.30000000000000004".
TEST_P(CsvNumber, IsTheShortestRoundTripForm)
{
    EXPECT_EQ(client::csvNumber(GetParam().value).toStdString(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Values, CsvNumber,
    testing::Values(NumberRow{1, "1.0"}, NumberRow{-2, "-2.0"}, NumberRow{3, "3.0"}, NumberRow{1.25, "1.25"},
                    NumberRow{0.1, "0.1"}, NumberRow{0.1 + 0.2, "0.30000000000000004"},
                    NumberRow{0.00000012, "1.2e-7"}, NumberRow{0.0000001, "1e-7"}, NumberRow{0.000001, "0.000001"},
                    NumberRow{1e21, "1e+21"}, NumberRow{1e20, "100000000000000000000.0"},
                    NumberRow{123456.789, "123456.789"}, NumberRow{-1.5e22, "-1.5e+22"}, NumberRow{0.0, "0.0"},
                    NumberRow{-0.0, "-0.0"}, NumberRow{std::numeric_limits<double>::quiet_NaN(), "NaN"},
                    NumberRow{std::numeric_limits<double>::infinity(), "Infinity"},
                    NumberRow{-std::numeric_limits<double>::infinity(), "-Infinity"},
                    NumberRow{5e-324, "5e-324"}, NumberRow{1.7976931348623157e308, "1.7976931348623157e+308"}));

// An offset from UTC in seconds and the text that kInstant takes there.
struct TimeRow {
    int offsetSeconds;
    const char* text;
};

class CsvTime : public testing::TestWithParam<TimeRow> {};

TEST_P(CsvTime, CarriesTheLocalOffset)
{
    EXPECT_EQ(client::csvTimestamp(at(kInstant, GetParam().offsetSeconds)).toStdString(), GetParam().text);
}

// kInstant is 00:09:10.045 in UTC, so an offset of -03:30 moves it back to 20:39 on the day
// before. UTC itself is written as +00:00 and not as Z, and the milliseconds keep their leading
// zero.
INSTANTIATE_TEST_SUITE_P(Zones, CsvTime,
                         testing::Values(TimeRow{8 * 3600, "2024-03-05T08:09:10.045+08:00"},
                                         TimeRow{0, "2024-03-05T00:09:10.045+00:00"},
                                         TimeRow{-(3 * 3600 + 1800), "2024-03-04T20:39:10.045-03:30"},
                                         TimeRow{5 * 3600 + 2700, "2024-03-05T05:54:10.045+05:45"}));

TEST(CsvTime, TheYearIsNotPadded)
{
    // The year 987 keeps its three digits, while month, day and time are still padded.
    const QDateTime early(QDate(987, 1, 2), QTime(3, 4, 5, 6), QTimeZone(0));
    EXPECT_EQ(client::csvTimestamp(early), QStringLiteral("987-01-02T03:04:05.006+00:00"));
}

struct EscapeRow {
    const char* text;
    const char* written;
};

class CsvEscape : public testing::TestWithParam<EscapeRow> {};

// Text is guarded first and quoted second. "=a,b" gets an apostrophe in front because it starts
// with a formula sign, and the comma then puts quotes around the whole, so the apostrophe ends up
// inside them. Quotes within a text are doubled.
TEST_P(CsvEscape, QuotesAndGuardsTextFields)
{
    EXPECT_EQ(client::escapeCsvText(QString::fromUtf8(GetParam().text)).toStdString(), GetParam().written);
}

INSTANTIATE_TEST_SUITE_P(Texts, CsvEscape,
                         testing::Values(EscapeRow{"plain", "plain"}, EscapeRow{"A,1", "\"A,1\""},
                                         EscapeRow{"a\"b", "\"a\"\"b\""}, EscapeRow{"a\nb", "\"a\nb\""},
                                         EscapeRow{"a\rb", "\"a\rb\""}, EscapeRow{"=1+2", "'=1+2"},
                                         EscapeRow{"+x", "'+x"}, EscapeRow{"-x", "'-x"}, EscapeRow{"@x", "'@x"},
                                         EscapeRow{"=a,b", "\"'=a,b\""}, EscapeRow{"", ""},
                                         EscapeRow{"北桥 1", "北桥 1"}));

// The inputs of a file name and the name expected for 5 March 2024.
struct NameRow {
    const char* project;
    const char* metric;
    int suffix;
    const char* name;
};

class CsvFileName : public testing::TestWithParam<NameRow> {};

// Suffix 1 means the first file and is not written; from 2 on it follows the date.
TEST_P(CsvFileName, IsSanitisedProjectMetricAndDate)
{
    const NameRow& row = GetParam();
    EXPECT_EQ(client::telemetryCsvFileName(QString::fromUtf8(row.project), QString::fromUtf8(row.metric),
                                           QDate(2024, 3, 5), row.suffix)
                  .toStdString(),
              row.name);
}

// Characters that file systems reserve, and the tab, each become one underscore. A blank project
// or an empty metric is replaced by "data". The dots of ".." may stay, because the metric and date
// that follow make it an ordinary file name.
INSTANTIATE_TEST_SUITE_P(
    Names, CsvFileName,
    testing::Values(NameRow{"North Bridge", "dx", 1, "North Bridge_dx_2024-03-05.csv"},
                    NameRow{"North Bridge", "dx", 2, "North Bridge_dx_2024-03-05_2.csv"},
                    NameRow{"  ", "dx", 1, "data_dx_2024-03-05.csv"},
                    NameRow{"P", "", 1, "P_data_2024-03-05.csv"},
                    NameRow{"a/b\\c:d*e?f\"g<h>i|j", "d/x", 1, "a_b_c_d_e_f_g_h_i_j_d_x_2024-03-05.csv"},
                    NameRow{"..", "x", 3, ".._x_2024-03-05_3.csv"},
                    NameRow{"tab\there", "x", 1, "tab_here_x_2024-03-05.csv"},
                    NameRow{"北桥", "位移", 1, "北桥_位移_2024-03-05.csv"}));

TEST(CsvRows, GoByTimeThenSeriesKey)
{
    // Both the series and the samples of p2 are out of order on purpose. Time 100 occurs in both
    // series, and there p1 with label A must come before p2 with label B.
    const client::SeriesData series{
        {QStringLiteral("p2"), {{200, 1, QStringLiteral("B")}, {100, 2, QStringLiteral("B")}}},
        {QStringLiteral("p1"), {{100, 3, QStringLiteral("A")}, {300, 4, QStringLiteral("A")}}}};
    const auto rows = client::telemetryCsvRows(series, QStringLiteral("d/x"));
    QStringList order;
    for (const TelemetryCsvRow& row : rows)
        order << QStringLiteral("%1@%2").arg(row.pointKey).arg(row.ts.toMSecsSinceEpoch());
    EXPECT_EQ(order, (QStringList{QStringLiteral("A@100"), QStringLiteral("B@100"), QStringLiteral("B@200"),
                                  QStringLiteral("A@300")}));
    EXPECT_EQ(rows.front().metric, QStringLiteral("d/x")) << "the column keeps the slash";
}

// Rows carry the local offset of their own instant (central European time here),
// across a change to summer time.
TEST(CsvRows, CarryTheLocalOffsetOfEachInstant)
{
    // 01:30 UTC less one hour is 00:30 UTC, or 01:30 in winter time. Two hours later it is 02:30
    // UTC, or 04:30 in summer time, as the change at 01:00 UTC lies between. An offset taken once
    // for all rows would get one of them wrong.
    const qint64 winter = QDateTime(QDate(2024, 3, 31), QTime(1, 30), Qt::UTC).toMSecsSinceEpoch() - 3'600'000;
    const qint64 summer = winter + 2 * 3'600'000;
    const client::SeriesData series{{QStringLiteral("p1"), {{winter, 1, QStringLiteral("A")}, {summer, 2, QStringLiteral("A")}}}};
    const auto rows = client::telemetryCsvRows(series, QStringLiteral("dx"));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(client::csvTimestamp(rows[0].ts), QStringLiteral("2024-03-31T01:30:00.000+01:00"));
    EXPECT_EQ(client::csvTimestamp(rows[1].ts), QStringLiteral("2024-03-31T04:30:00.000+02:00"));
}

class CsvSave : public testing::Test {
protected:
    // A complete request that each test changes in one respect. The metric holds a slash, so every
    // saved name also passes through the replacement of reserved characters.
    client::CsvSaveRequest request(const char* project = "North Bridge")
    {
        client::CsvSaveRequest r;
        r.documentsRoot = root.path();
        r.folder = QStringLiteral("a0000000-0000-4000-8000-000000000001");
        r.projectName = QString::fromUtf8(project);
        r.metric = QStringLiteral("d/x");
        r.date = QDateTime(QDate(2024, 3, 5), QTime(10, 0));
        r.csvText = QStringLiteral("monitoring_point ,metric,ts,value\n");
        return r;
    }

    // Each test gets a new directory, which is removed with the fixture, so suffixes start afresh.
    QTemporaryDir root;
};

TEST_F(CsvSave, RepeatedDownloadsTakeTheNextSuffixAndNeverReplace)
{
    QStringList names;
    for (int i = 0; i < 3; ++i) {
        auto r = request();
        // Gives each file a different last character. Without it, the reads at the end could not
        // tell an untouched first file from one that had been replaced.
        r.csvText += QString::number(i);
        const auto result = client::saveTelemetryCsv(r);
        ASSERT_TRUE(result.success) << result.message.toStdString();
        EXPECT_EQ(result.message, QStringLiteral("保存成功"));
        names << QFileInfo(result.path).fileName();
        EXPECT_EQ(QFileInfo(result.path).absolutePath(),
                  QDir(root.path()).absoluteFilePath(QStringLiteral("a0000000-0000-4000-8000-000000000001")));
    }
    EXPECT_EQ(names, (QStringList{QStringLiteral("North Bridge_d_x_2024-03-05.csv"),
                                  QStringLiteral("North Bridge_d_x_2024-03-05_2.csv"),
                                  QStringLiteral("North Bridge_d_x_2024-03-05_3.csv")}));
    const QString folder = root.path() + QStringLiteral("/a0000000-0000-4000-8000-000000000001/");
    // The first file still ends in 0 after two more downloads, and the third holds its own text.
    EXPECT_TRUE(readFile(folder + names[0]).endsWith("\n0"));
    EXPECT_TRUE(readFile(folder + names[2]).endsWith("\n2"));
}

TEST_F(CsvSave, AFolderIdThatWouldLeaveTheRootIsEncodedOrRefused)
{
    auto r = request();
    r.folder = QStringLiteral("../outside");
    const auto encoded = client::saveTelemetryCsv(r);
    ASSERT_TRUE(encoded.success) << encoded.message.toStdString();
    // This compares text only, and a path such as root/../outside would pass it. The next check
    // therefore looks for a folder that was really made beside the root.
    EXPECT_TRUE(encoded.path.startsWith(root.path() + QLatin1Char('/'))) << encoded.path.toStdString();
    EXPECT_FALSE(QDir(root.path() + QStringLiteral("/../outside")).exists());

    // Two dots alone are refused outright, unlike the longer id above, which is encoded and saved
    // under the root.
    r.folder = QStringLiteral("..");
    const auto refused = client::saveTelemetryCsv(r);
    EXPECT_FALSE(refused.success);
    EXPECT_TRUE(refused.message.startsWith(QStringLiteral("保存失败: ")));
}

TEST_F(CsvSave, AFolderThatCannotBeMadeIsAFailureResult)
{
    auto r = request();
    // Opening for writing creates the file, and with that name taken the folder cannot be made.
    // The failure has to come back in the result, with the reason after the fixed prefix.
    QFile blocker(root.path() + QLatin1Char('/') + r.folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));  // a file where the folder should be
    blocker.close();
    const auto result = client::saveTelemetryCsv(r);
    EXPECT_FALSE(result.success);
    EXPECT_TRUE(result.message.startsWith(QStringLiteral("保存失败: "))) << result.message.toStdString();
}

}  // namespace
