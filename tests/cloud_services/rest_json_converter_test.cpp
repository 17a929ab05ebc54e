/*
 * Checks the conversion of attribute and time-series replies into typed key-value entries. An
 * attribute reply is a list of objects, while a time-series reply is an object that maps each key
 * to a list of points; the value cases run the same JSON value through both shapes. Further tests
 * cover ordering, nulls, empty replies, refused replies and the text form of entries. Malformed
 * structure raises JsonError, whereas a null attribute value raises ThingsboardError.
 */
#include "cloud/error/thingsboard_error.h"
#include "cloud/service/rest_json_converter.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

using namespace cloud;
using client::Json;

// Separates json from text, which the value's variant alone cannot do since both are held as a
// string.
enum class Kind { text, integer, real, boolean, json };

// The kind of an entry as callers see it: the value's type, and JSON apart from text.
Kind kindOf(const KvEntry& entry)
{
    // Relies on the order of alternatives in KvValue: string, integer, real, then boolean.
    // Reordering the variant would silently mislabel entries here.
    switch (entry.getValue().index()) {
    // Index 0 covers plain text and JSON alike; getJsonValue is set for the latter, which tells
    // them apart.
    case 0: return entry.getJsonValue() ? Kind::json : Kind::text;
    case 1: return Kind::integer;
    case 2: return Kind::real;
    default: return Kind::boolean;
    }
}

struct ValueCase {
    const char* name;
    const char* value;  // the JSON value as the reply holds it
    Kind kind;
    // Also fixes the type: variants compare equal only when they hold the same alternative, so
    // integer 5 does not match real 5.0.
    KvValue expected;
    // Stays empty for entries that are not boolean, so an expected false remains distinct from no
    // boolean at all.
    std::optional<bool> boolean;
    std::optional<const char*> jsonText;
};

void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.name; }

class ConvertsValue : public testing::TestWithParam<ValueCase> {};

TEST_P(ConvertsValue, IntoItsEntryKind)
{
    const auto& c = GetParam();
    // The case's text is spliced in before parsing, so spellings such as 5.0 and 1e3 reach the
    // converter as a reply would carry them.
    const auto attributes = RestJsonConverter::toAttributes(
        Json::parse(std::string(R"([{"key":"k","value":)") + c.value + R"(,"lastUpdateTs":7}])"));
    ASSERT_EQ(attributes.size(), 1);
    const auto& a = *attributes[0];
    EXPECT_EQ(a.getKey(), QStringLiteral("k"));
    EXPECT_EQ(a.getLastUpdateTs(), 7);
    EXPECT_EQ(kindOf(a), c.kind);
    EXPECT_EQ(a.getValue(), c.expected);
    EXPECT_EQ(a.getBooleanValue(), c.boolean);
    EXPECT_EQ(a.getJsonValue(), c.jsonText ? std::optional<QString>(QString::fromUtf8(*c.jsonText)) : std::nullopt);

    // Runs the same value through the time-series form, where the entry must get the same kind and
    // value.
    const auto points = RestJsonConverter::toTimeseries(Json::parse(std::string(R"({"k":[{"ts":9,"value":)") + c.value + "}]}"));
    ASSERT_EQ(points.size(), 1);
    EXPECT_EQ(points[0]->getTs(), 9);
    EXPECT_EQ(kindOf(*points[0]), c.kind);
    EXPECT_EQ(points[0]->getValue(), c.expected);
}

// A number's spelling decides its kind: 5 is an integer, while 5.0 and 1e3 are real.
// 18446744073709551615 does not fit a signed 64-bit integer, so it is expected as a real. Objects
// and arrays become compact text in received order, with 2.0 keeping its fraction.
const ValueCase kValues[] = {
    {"text", R"("5")", Kind::text, KvValue(QStringLiteral("5")), std::nullopt, std::nullopt},
    {"whole_number_stays_integer", "5", Kind::integer, KvValue(qint64(5)), std::nullopt, std::nullopt},
    {"fraction_makes_real", "5.0", Kind::real, KvValue(5.0), std::nullopt, std::nullopt},
    {"exponent_makes_real", "1e3", Kind::real, KvValue(1000.0), std::nullopt, std::nullopt},
    {"negative_integer", "-12", Kind::integer, KvValue(qint64(-12)), std::nullopt, std::nullopt},
    {"past_64_bits_stays_a_number", "18446744073709551615", Kind::real, KvValue(18446744073709551615.0), std::nullopt,
     std::nullopt},
    {"truth", "true", Kind::boolean, KvValue(true), true, std::nullopt},
    {"untruth", "false", Kind::boolean, KvValue(false), false, std::nullopt},
    {"object_compact_in_received_order", R"({"z": 1, "a": {"y": [1, 2.0]}})", Kind::json,
     KvValue(QStringLiteral(R"({"z":1,"a":{"y":[1,2.0]}})")), std::nullopt, R"({"z":1,"a":{"y":[1,2.0]}})"},
    {"array", R"([1, "b"])", Kind::json, KvValue(QStringLiteral(R"([1,"b"])")), std::nullopt, R"([1,"b"])"},
};

INSTANTIATE_TEST_SUITE_P(Values, ConvertsValue, testing::ValuesIn(kValues),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ToAttributes, KeepsReplyOrder)
{
    // The keys arrive as b then a, so a converter that sorted them would fail.
    const auto attributes = RestJsonConverter::toAttributes(Json::parse(
        R"([{"key":"b","value":1,"lastUpdateTs":1},{"key":"a","value":"x","lastUpdateTs":2}])"));
    ASSERT_EQ(attributes.size(), 2);
    EXPECT_EQ(attributes[0]->getKey(), QStringLiteral("b"));
    EXPECT_EQ(attributes[1]->getKey(), QStringLiteral("a"));
}

TEST(ToTimeseries, SkipsNullPointsAndLeavesNoPlaceholder)
{
    // Of dx's three points the null at ts 2 is dropped, leaving 3 and 1. The empty dy and the
    // all-null dz add nothing, and t adds one, which makes three entries in a single flat list.
    const auto points = RestJsonConverter::toTimeseries(Json::parse(
        R"({"dx":[{"ts":3,"value":1},{"ts":2,"value":null},{"ts":1,"value":2}],)"
        R"("dy":[],"dz":[{"ts":1700,"value":null}],"t":[{"ts":4,"value":"20.5"}]})"));
    ASSERT_EQ(points.size(), 3);
    EXPECT_EQ(points[0]->getKey(), QStringLiteral("dx"));
    EXPECT_EQ(points[0]->getTs(), 3);
    EXPECT_EQ(points[1]->getTs(), 1);
    EXPECT_EQ(points[2]->getKey(), QStringLiteral("t"));
    EXPECT_EQ(kindOf(*points[2]), Kind::text);
    EXPECT_EQ(points[2]->getValue(), KvValue(QStringLiteral("20.5")));
}

TEST(Conversions, EmptyRepliesGiveEmptyLists)
{
    // A default-constructed Json is null, and it is accepted like an empty list or object.
    EXPECT_TRUE(RestJsonConverter::toAttributes(Json()).isEmpty());
    EXPECT_TRUE(RestJsonConverter::toAttributes(Json::array()).isEmpty());
    EXPECT_TRUE(RestJsonConverter::toTimeseries(Json()).isEmpty());
    EXPECT_TRUE(RestJsonConverter::toTimeseries(Json::object()).isEmpty());
}

TEST(Conversions, NullAttributeValueIsRefusedWithThePlatformText)
{
    // Null is skipped in a time series but refused in an attribute. The first entry is valid, so
    // the throw also shows that no partial list is returned.
    try {
        (void)RestJsonConverter::toAttributes(
            Json::parse(R"([{"key":"a","value":1,"lastUpdateTs":1},{"key":"b","value":null,"lastUpdateTs":1}])"));
        ADD_FAILURE() << "converted";
    } catch (const ThingsboardError& e) {
        EXPECT_EQ(e.message, QStringLiteral("Can't parse value: null"));
        EXPECT_EQ(e.errorCode, ThingsBoardErrorCode::invalidArguments);
    }
}

struct BadReply {
    const char* name;
    // Chooses the converter: true for toAttributes, false for toTimeseries.
    bool attributes;
    const char* reply;
    const char* error;
};

void PrintTo(const BadReply& c, std::ostream* os) { *os << c.name; }

class RefusesReply : public testing::TestWithParam<BadReply> {};

TEST_P(RefusesReply, AsAWhole)
{
    const auto& c = GetParam();
    // Parsed outside the try block, so a typo in the table's JSON cannot pass for the refusal
    // under test.
    const Json reply = Json::parse(c.reply);
    try {
        if (c.attributes)
            (void)RestJsonConverter::toAttributes(reply);
        else
            (void)RestJsonConverter::toTimeseries(reply);
        ADD_FAILURE() << "converted";
    } catch (const client::JsonError& e) {
        EXPECT_STREQ(e.what(), c.error);
    }
}

// The error names the nearest key. A reply that is wrong at the top level has none, so its message
// starts with "attributes" instead, while a bad list of points is reported under its own key, here
// "a".
const BadReply kBadReplies[] = {
    {"attribute_without_key", true, R"([{"value":1,"lastUpdateTs":1}])", R"(missing key "key")"},
    {"attribute_key_not_text", true, R"([{"key":3,"value":1,"lastUpdateTs":1}])",
     R"(key "key": expected string, got integer)"},
    {"attribute_time_real", true, R"([{"key":"a","value":1,"lastUpdateTs":1.5}])",
     R"(key "lastUpdateTs": expected integer, got 1.5)"},
    {"attributes_not_a_list", true, R"({"a":1})", "attributes: expected array, got object"},
    {"point_time_text", false, R"({"a":[{"ts":"1","value":1}]})", R"(key "ts": expected integer, got string)"},
    {"points_not_a_list", false, R"({"a":{"ts":1,"value":1}})", R"(key "a": expected array, got object)"},
};

INSTANTIATE_TEST_SUITE_P(Replies, RefusesReply, testing::ValuesIn(kBadReplies),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EntryText, TheLogForms)
{
    // The text nests the value entry and its key inside the outer entry, with the time first. A
    // real keeps its fraction, so 5.0 is not shortened to 5.
    const auto attributes = RestJsonConverter::toAttributes(
        Json::parse(R"([{"key":"rate","value":5.0,"lastUpdateTs":12},{"key":"on","value":true,"lastUpdateTs":3}])"));
    EXPECT_EQ(attributes[0]->toString(),
              QStringLiteral("BaseAttributeKvEntry{lastUpdateTs: 12, kv: DoubleDataEntry{value: 5.0} BasicKvEntry{key: rate}}"));
    EXPECT_EQ(attributes[1]->toString(),
              QStringLiteral("BaseAttributeKvEntry{lastUpdateTs: 3, kv: BooleanDataEntry{value: true} BasicKvEntry{key: on}}"));
    // For a JSON value the compact text appears without surrounding quotes.
    const auto points = RestJsonConverter::toTimeseries(Json::parse(R"({"m":[{"ts":4,"value":{"a":1}}]})"));
    EXPECT_EQ(points[0]->toString(),
              QStringLiteral(R"(BasicTsKvEntry{ts: 4, kv: JsonDataEntry{value: {"a":1}} BasicKvEntry{key: m}})"));
}

}  // namespace
