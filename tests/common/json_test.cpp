/*
 * Checks reading typed values out of JSON, comparing and hashing JSON values, and turning JSON
 * into text and back. The first two parts are tables: a row carries its input and expected result,
 * and one test body runs once per row under the row's name. A failed read throws a single error
 * type, and the tables pin its messages word for word. Readers differ in how they treat null,
 * absent keys and fractions, which is what neighbouring rows contrast.
 */
#include "base/json.h"

#include "support/failure_of_call.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>

namespace {

using client::Json;
using client::JsonError;
namespace json = client::json;

// One row of the reader table: body is parsed, read is called on the result, and the outcome is
// compared with error. The name becomes part of the test's name, so it must be unique and hold
// only letters, digits or underscores.
struct ReadCase {
    const char* name;
    const char* body;
    // Type-erased, so that readers with different result types fit in one table. A row that
    // expects success can check the value inside this function.
    std::function<void(const Json&)> read;
    const char* error;  // nullptr: must succeed
};

// GoogleTest finds this through argument-dependent lookup and prints the row's name for a failing
// test, not the raw bytes of the struct.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class JsonReadTable : public testing::TestWithParam<ReadCase> {};

TEST_P(JsonReadTable, GivesValueOrUniformError)
{
    const auto& c = GetParam();
    const Json body = Json::parse(c.body);
    // The rest of the body needs a caught exception, so a row that must succeed ends here. Its
    // value has been checked inside read.
    if (!c.error) {
        EXPECT_NO_THROW(c.read(body));
        return;
    }
    const auto failure = support::failureOfCall<JsonError>([&] { c.read(body); });
    // This has to be a fatal assertion: the next line dereferences the failure, which is empty
    // when nothing was thrown.
    ASSERT_TRUE(failure) << "expected: " << c.error;
    EXPECT_STREQ(failure->what(), c.error);
}

// The plain reader reports an absent key and a null one with different messages, while the
// optional one takes both as no value but still fails on a wrong kind. A strict integer read
// refuses 1.0, though a real read accepts 3. The truncating readers drop the fraction toward zero:
// -2.9 gives -2 and 30.9 gives 30. Past 64 bits they stop at the range's end, so 1e300 gives the
// largest qint64. The int version does not stop at its end: 3e9 does not fit an int and is an
// error.
INSTANTIATE_TEST_SUITE_P(
    Readers, JsonReadTable,
    testing::Values(
        ReadCase{"missing", R"({})", [](const Json& j) { (void)json::read<QString>(j, "name"); },
                 "missing key \"name\""},
        ReadCase{"null", R"({"name":null})", [](const Json& j) { (void)json::read<QString>(j, "name"); },
                 "key \"name\" is null"},
        ReadCase{"stringGotInteger", R"({"name":5})", [](const Json& j) { (void)json::read<QString>(j, "name"); },
                 "key \"name\": expected string, got integer"},
        ReadCase{"integerGotOnePointZero", R"({"n":1.0})", [](const Json& j) { (void)json::read<int>(j, "n"); },
                 "key \"n\": expected integer, got 1.0"},
        ReadCase{"integerGotString", R"({"n":"1"})", [](const Json& j) { (void)json::read<qint64>(j, "n"); },
                 "key \"n\": expected integer, got string"},
        ReadCase{"intOutOfRange", R"({"n":4294967296})", [](const Json& j) { (void)json::read<int>(j, "n"); },
                 "key \"n\": integer out of range, got 4294967296"},
        ReadCase{"realTakesInteger", R"({"x":3})", [](const Json& j) { EXPECT_EQ(json::read<double>(j, "x"), 3.0); },
                 nullptr},
        ReadCase{"boolGotInteger", R"({"b":1})", [](const Json& j) { (void)json::read<bool>(j, "b"); },
                 "key \"b\": expected boolean, got integer"},
        ReadCase{"optAbsent", R"({})", [](const Json& j) { EXPECT_FALSE(json::readOpt<QString>(j, "s")); }, nullptr},
        ReadCase{"optNull", R"({"s":null})", [](const Json& j) { EXPECT_FALSE(json::readOpt<QString>(j, "s")); },
                 nullptr},
        ReadCase{"optWrongKindStillFails", R"({"s":[]})", [](const Json& j) { (void)json::readOpt<QString>(j, "s"); },
                 "key \"s\": expected string, got array"},
        ReadCase{"orFallbackOnNull", R"({"n":null})", [](const Json& j) { EXPECT_EQ(json::readOr<int>(j, "n", 7), 7); },
                 nullptr},
        ReadCase{"truncatedTowardZero", R"({"n":-2.9})",
                 [](const Json& j) { EXPECT_EQ(json::readTruncatedOpt(j, "n"), -2); }, nullptr},
        ReadCase{"truncatedRefusesText", R"({"n":"2"})", [](const Json& j) { (void)json::readTruncatedOpt(j, "n"); },
                 "key \"n\": expected number, got string"},
        // Past the signed 64-bit range a number is held at the range's end.
        ReadCase{"truncatedHugeReal", R"({"n":1e300})",
                 [](const Json& j) { EXPECT_EQ(json::readTruncatedOpt(j, "n"), std::numeric_limits<qint64>::max()); },
                 nullptr},
        ReadCase{"truncatedHugeNegativeReal", R"({"n":-1e300})",
                 [](const Json& j) { EXPECT_EQ(json::readTruncatedOpt(j, "n"), std::numeric_limits<qint64>::min()); },
                 nullptr},
        ReadCase{"truncatedJustPastTheRange", R"({"n":9.3e18})",
                 [](const Json& j) { EXPECT_EQ(json::readTruncatedOpt(j, "n"), std::numeric_limits<qint64>::max()); },
                 nullptr},
        ReadCase{"truncatedInsideTheRangeNearItsEnd", R"({"n":9.2e18})",
                 [](const Json& j) { EXPECT_EQ(json::readTruncatedOpt(j, "n"), qint64(9200000000000000000)); },
                 nullptr},
        ReadCase{"truncatedHugeWhole", R"({"n":18446744073709551615})",
                 [](const Json& j) { EXPECT_EQ(json::readWhole(j, "n"), std::numeric_limits<qint64>::max()); },
                 nullptr},
        ReadCase{"wholeMissing", R"({})", [](const Json& j) { (void)json::readWhole(j, "n"); }, "missing key \"n\""},
        ReadCase{"wholeNull", R"({"n":null})", [](const Json& j) { (void)json::readWhole(j, "n"); },
                 "key \"n\" is null"},
        ReadCase{"wholeOrFallback", R"({"n":null})", [](const Json& j) { EXPECT_EQ(json::readWholeOr(j, "n", 6), 6); },
                 nullptr},
        ReadCase{"wholeOrTruncates", R"({"n":2.5})", [](const Json& j) { EXPECT_EQ(json::readWholeOr(j, "n", 6), 2); },
                 nullptr},
        ReadCase{"wholeIntTruncates", R"({"n":30.9})", [](const Json& j) { EXPECT_EQ(json::readWholeInt(j, "n"), 30); },
                 nullptr},
        ReadCase{"wholeIntOutOfRange", R"({"n":3e9})", [](const Json& j) { (void)json::readWholeInt(j, "n"); },
                 "key \"n\": integer out of range, got 3000000000"},
        ReadCase{"objectOptNull", R"({"o":null})",
                 [](const Json& j) { EXPECT_EQ(json::readObjectOpt(j, "o"), nullptr); }, nullptr},
        ReadCase{"objectOptWrongKind", R"({"o":[]})", [](const Json& j) { (void)json::readObjectOpt(j, "o"); },
                 "key \"o\": expected object, got array"},
        ReadCase{"arrayNull", R"({"a":null})", [](const Json& j) { (void)json::readArray(j, "a"); },
                 "key \"a\" is null"},
        ReadCase{"expectObject", R"([1])", [](const Json& j) { (void)json::expectObject(j, "reply"); },
                 "reply: expected object, got array"},
        ReadCase{"readOnNonObjectIsMissing", R"(3)", [](const Json& j) { (void)json::read<int>(j, "a"); },
                 "missing key \"a\""}),
    [](const testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

// A pair of values and whether they count as equal. Both sides are held as Json, not text, so a
// row can fix the stored number kind, such as signed against unsigned.
struct DeepCase {
    const char* name;
    Json a;
    Json b;
    bool equal;
};

void PrintTo(const DeepCase& c, std::ostream* os) { *os << c.name; }

class JsonDeepEquality : public testing::TestWithParam<DeepCase> {};

TEST_P(JsonDeepEquality, AgreesWithItsHash)
{
    const auto& c = GetParam();
    EXPECT_EQ(json::deepEqual(c.a, c.b), c.equal) << c.a.dump() << " vs " << c.b.dump();
    // Swapping the operands must not change the answer, which matters most when the two sides
    // store their numbers in different ways.
    EXPECT_EQ(json::deepEqual(c.b, c.a), c.equal) << "symmetric";
    // Equal values have to hash alike, or a hashed container would not find them. Unequal values
    // may share a hash, so nothing is asked of theirs.
    if (c.equal)
        EXPECT_EQ(json::deepHash(c.a), json::deepHash(c.b)) << c.a.dump() << " vs " << c.b.dump();
}

// Objects keep their key order, so the comparison has to ignore it on purpose, while the order of
// a list counts. 2 and 2.0 differ because their kinds differ. -0.0 and 0.0 are equal although
// their bits are not, so the hash must treat them alike, also deep inside an object. A signed -1
// has the same 64 bits as the largest unsigned number, and comparing after a plain cast would call
// the two equal.
INSTANTIATE_TEST_SUITE_P(
    Values, JsonDeepEquality,
    testing::Values(
        DeepCase{"mapOrderIsFree", Json::parse(R"({"a":1,"b":[1,2]})"), Json::parse(R"({"b":[1,2],"a":1})"), true},
        DeepCase{"listOrderCounts", Json::parse("[1,2]"), Json::parse("[2,1]"), false},
        DeepCase{"wholeIsNotReal", Json(2), Json(2.0), false},
        DeepCase{"negativeZero", Json(-0.0), Json(0.0), true},
        DeepCase{"negativeZeroInside", Json::parse(R"({"t":{"v":-0.0}})"), Json::parse(R"({"t":{"v":0.0}})"), true},
        DeepCase{"signedAndUnsigned", Json(std::int64_t(5)), Json(std::uint64_t(5)), true},
        DeepCase{"negativeIsNotHugeUnsigned", Json(std::int64_t(-1)), Json(std::numeric_limits<std::uint64_t>::max()),
                 false},
        // 2^53 + 1 and 2^53 are one real but two whole numbers.
        DeepCase{"wholeNumbersPastTheRealsPrecision", Json(std::int64_t(9007199254740993)),
                 Json(std::int64_t(9007199254740992)), false},
        DeepCase{"textIsNotNumber", Json("1"), Json(1), false},
        DeepCase{"nulls", Json(), Json(), true}),
    [](const testing::TestParamInfo<DeepCase>& info) { return std::string(info.param.name); });

TEST(JsonText, DumpKeepsKeyOrderAndNumberKinds)
{
    // The keys are out of alphabetical order and 1 stands next to 1.0. The output must match byte
    // for byte, so neither sorting keys nor writing 1.0 as 1 would pass. The text has no spaces
    // because dump writes none.
    const QByteArray text = R"({"z":1,"a":1.0,"m":{"y":true,"b":null}})";
    EXPECT_EQ(json::dump(json::parse(text)), text);
}

TEST(JsonText, NotJsonFailsWithReadableError)
{
    // Bad text makes parse throw, while tryParse answers with an empty result. An empty list is
    // valid JSON, so its result must still test as true.
    EXPECT_THROW((void)json::parse("<html>"), JsonError);
    EXPECT_FALSE(json::tryParse("{\"a\":"));
    EXPECT_TRUE(json::tryParse("[]"));
}

TEST(JsonText, Utf8RoundTrip)
{
    // The Chinese characters take three bytes each in UTF-8 and the Cyrillic ones two. Both must
    // arrive in the QString as the same characters, not as single bytes.
    const Json j = json::parse(QByteArray(R"({"name":"位移监测 Мост"})"));
    EXPECT_EQ(json::read<QString>(j, "name"), QStringLiteral("位移监测 Мост"));
}

}  // namespace
