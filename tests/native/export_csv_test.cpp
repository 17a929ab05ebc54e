/*
 * Exports one small database to CSV with different targets, fields and time bounds, and compares
 * the file byte for byte with the expected text. The sample rows are shared by the cases, so
 * changing a row can change several expected bodies and totals. Each run also reads the file back
 * through readCsv, which checks the quoting and the line ends separately from the literal
 * comparison.
 */
#include "native_fixture.h"

#include "csv_reader.h"

#include <QFile>

namespace native_test {
namespace {

using bindings::ExportCommand;
using bindings::ExportCommandStart;
using bindings::ExportFields;

// 2024-01-15 10:00:00 UTC, 11:00 in winter time; 2024-07-01 12:00:00.123 UTC, 14:00
// in summer time.
constexpr std::int64_t kStart = 1705312800000;
constexpr std::int64_t kEnd = kStart + 10000;
constexpr std::int64_t kSummer = 1719835200123;
// Holds a comma, quotes and a line feed, so it can be written only as a quoted field with its
// quotes doubled.
const std::string kOddId = "id,with \"quote\"\nline";

// The rows at kStart - 1 and kEnd + 1 lie one millisecond outside the range, so they show that
// both bounds are inclusive and exact. The values mix fractions, negatives and very large and
// small exponents to pin down the number format.
std::vector<Row> sampleRows()
{
    return {
        {"a", kStart - 1, 9, 9, 9, 9, 9},
        {"a", kStart, 0.1, -2.5, 1e-7, 123456.789, 3},
        {"a", kStart + 5, 1.0 / 3, 0, -7.5, 1e21, 2.5e-300},
        {"a", kEnd, 1, 2, 3, 4, 5},
        {"a", kEnd + 1, 9, 9, 9, 9, 9},
        {"a", kSummer, 7, 8, 9, 10, 11},
        {kOddId, kStart + 1000, 1, 1, 1, 1, 1},
        {"=cmd", kStart + 2000, 2, 2, 2, 2, 2},
        {"other", kStart + 3000, 3, 3, 3, 3, 3},
    };
}

struct CsvCase {
    std::string name;
    ExportFields fields;
    std::optional<std::int64_t> start;
    std::optional<std::int64_t> end;
    std::vector<std::string> targets;
    // Rows expected in the file, without the header; the final post must report it as both done
    // and total.
    std::int64_t total;
    std::string body;  // after the byte-order mark
};

void PrintTo(const CsvCase& c, std::ostream* os) { *os << c.name; }

const ExportFields kAll{.deltaX = true, .deltaY = true, .x = true, .y = true, .r = true};

class ExportCsv : public NativeLibraryTest, public testing::WithParamInterface<CsvCase> {};

TEST_P(ExportCsv, WritesTheRowsOfTheTargetsInTheirOrderAndFinishes)
{
    const QString db = makeDatabase(QStringLiteral("dev1"), sampleRows());
    const QString out = documentsFile(QStringLiteral("export.csv"));
    auto r = request(db, out, GetParam().targets);
    r.fields = GetParam().fields;
    r.startTime = GetParam().start;
    r.endTime = GetParam().end;
    send(ExportCommand(ExportCommandStart{r}));
    ASSERT_TRUE(waitForEnds());

    const auto total = std::to_string(GetParam().total);
    expectExportEnd(exportPosts, "finished " + total + " " + total);
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_EQ(bytes.toStdString(), "\xEF\xBB\xBF" + GetParam().body);
    // Every record has as many fields as the header, read back by the rules.
    const auto records = readCsv(bytes.mid(3));
    // The line feed inside kOddId must not count as a record end, so five rows give six records.
    ASSERT_EQ(records.size(), GetParam().total + 1);
    for (const auto& record : records)
        EXPECT_EQ(record.size(), records.front().size());
    EXPECT_FALSE(QFile::exists(documentsFile(QStringLiteral(".export.csv.part"))));
}

// In the first case the targets give 1, 3, 1 and 0 rows, a total of 5, in the order asked for and
// by time within a target. An unknown target adds nothing and is no error. The id =cmd comes out
// with a leading apostrophe.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExportCsv,
    testing::Values(
        CsvCase{"range_with_both_ends_in_request_order", kAll, kStart, kEnd, {"=cmd", "a", kOddId, "missing"}, 5,
                "Target ID,Time,\xCE\x94X,\xCE\x94Y,X,Y,R\r\n"
                "'=cmd,2024-01-15 11:00:02.000,2,2,2,2,2\r\n"
                "a,2024-01-15 11:00:00.000,0.1,-2.5,1e-07,123456.789,3\r\n"
                "a,2024-01-15 11:00:00.005,0.3333333333333333,0,-7.5,1e+21,2.5e-300\r\n"
                "a,2024-01-15 11:00:10.000,1,2,3,4,5\r\n"
                "\"id,with \"\"quote\"\"\nline\",2024-01-15 11:00:01.000,1,1,1,1,1\r\n"},
        CsvCase{"open_range_and_some_fields",
                {.deltaY = true, .r = true},
                std::nullopt,
                std::nullopt,
                {"a"},
                6,
                "Target ID,Time,\xCE\x94Y,R\r\n"
                "a,2024-01-15 10:59:59.999,9,9\r\n"
                "a,2024-01-15 11:00:00.000,-2.5,3\r\n"
                "a,2024-01-15 11:00:00.005,0,2.5e-300\r\n"
                "a,2024-01-15 11:00:10.000,2,5\r\n"
                "a,2024-01-15 11:00:10.001,9,9\r\n"
                "a,2024-07-01 14:00:00.123,8,11\r\n"},
        CsvCase{"only_a_lower_bound_and_no_fields", {}, kSummer, std::nullopt, {"a", "other"}, 1,
                "Target ID,Time\r\n"
                "a,2024-07-01 14:00:00.123\r\n"},
        CsvCase{"no_rows_is_a_header_only_file", {.x = true}, kSummer + 1, std::nullopt, {"a"}, 0,
                "Target ID,Time,X\r\n"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace native_test
