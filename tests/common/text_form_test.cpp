/*
 * Pins, character for character, the text that the formatting helpers build from numbers, records,
 * lists and JSON. Reals run through a table of rows, while the other tests compare one whole
 * result string at a time. Some rules hold across the helpers: a whole real keeps its ".0", a
 * missing value reads null, and strings are written without quotes.
 */
#include "base/text_form.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

using client::Json;
using client::TextForm;

struct RealCase {
    double value;
    const char* text;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// RealCase; without it a failing row is printed as raw bytes.
void PrintTo(const RealCase& row, std::ostream* os) { *os << row.text; }

class RealText : public testing::TestWithParam<RealCase> {};

TEST_P(RealText, IsTheShortestFormThatReadsBack)
{
    EXPECT_EQ(client::realText(GetParam().value), QString::fromLatin1(GetParam().text));
}

// The rows sit where the form changes: 1e-6 is still written out but 1e-7 takes an exponent, and
// 1e16 is written out with ".0" while 1e21 becomes "1e+21". Comparing text also catches a lost
// sign on -0.0, which compares equal to 0.0 as a number.
INSTANTIATE_TEST_SUITE_P(Values, RealText,
                         testing::Values(RealCase{1.0, "1.0"}, RealCase{2.5, "2.5"}, RealCase{-0.0, "-0.0"},
                                         RealCase{0.1, "0.1"}, RealCase{1e-6, "0.000001"}, RealCase{1e-7, "1e-7"},
                                         RealCase{1e16, "10000000000000000.0"}, RealCase{1e21, "1e+21"},
                                         RealCase{1.5e300, "1.5e+300"},
                                         RealCase{std::numeric_limits<double>::infinity(), "Infinity"},
                                         RealCase{std::numeric_limits<double>::quiet_NaN(), "NaN"}));

TEST(TextForm, NamesFieldsInOrderInsideTheRecordsBrackets)
{
    // An empty optional must be written as null, while one that holds 80 is written as the bare
    // value.
    const std::optional<QString> none;
    EXPECT_EQ(TextForm(QStringLiteral("Args")).add("minor", qint64(6)).add("major", 10).text(),
              QStringLiteral("Args(minor: 6, major: 10)"));
    EXPECT_EQ(TextForm::braced(QStringLiteral("Device"))
                  .add("name", QStringLiteral("n"))
                  .add("on", true)
                  .add("freq", 1.0)
                  .add("ip", none)
                  .add("port", std::optional<qint64>(80))
                  .text(),
              QStringLiteral("Device{name: n, on: true, freq: 1.0, ip: null, port: 80}"));
    // With no name and a comma as the opening, the form writes the tail of a longer record: the
    // opening ",", then "a: 1", the separator ",", "b: 2" and the closing "}".
    TextForm tail(QString(), QStringLiteral(","), QStringLiteral("}"), QStringLiteral(","));
    EXPECT_EQ(tail.add("a", 1).add("b", 2).text(), QStringLiteral(",a: 1,b: 2}"));
    EXPECT_EQ(TextForm(QStringLiteral("Empty")).text(), QStringLiteral("Empty()"));
}

TEST(ListText, JoinsItemsInBrackets)
{
    EXPECT_EQ(client::listText(QStringList()), QStringLiteral("[]"));
    EXPECT_EQ(client::listText(QStringList{QStringLiteral("UTC"), QStringLiteral("Asia/Hong_Kong")}),
              QStringLiteral("[UTC, Asia/Hong_Kong]"));
    const std::vector<qint64> numbers{3, 1};
    EXPECT_EQ(client::listText(numbers, [](qint64 v) { return QString::number(v); }), QStringLiteral("[3, 1]"));
}

TEST(ValueText, WritesJsonTheWayRepliesAreLogged)
{
    // The key m comes last in the input and must stay last, so keys keep their input order instead
    // of being sorted. The integer 200 gets no fraction, but 1.0 keeps its own.
    EXPECT_EQ(client::valueText(Json::parse(R"({"code":200,"t":"a b","v":[1.0,true,null],"m":{}})")),
              QStringLiteral("{code: 200, t: a b, v: [1.0, true, null], m: {}}"));
    // This value does not fit a signed 64-bit integer, and a double would lose its last digits, so
    // it has to be written as unsigned.
    EXPECT_EQ(client::valueText(Json(std::numeric_limits<std::uint64_t>::max())),
              QStringLiteral("18446744073709551615"));
}

}  // namespace
