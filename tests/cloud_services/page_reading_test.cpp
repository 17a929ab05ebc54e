/*
 * Checks how JSON replies become typed pages of entity and alarm rows, and how single time-stamped
 * values are normalised to text. Page tests feed a whole reply to a parse function and inspect the
 * rows, or expect one JsonError for the entire page when any tested part is malformed. The macros
 * hold valid JSON fragments shared by these replies, so each refused reply can differ from a good
 * one in a single place. Table-driven suites pair a case struct with a parameterised test, and the
 * case name becomes the test name.
 */
#include "cloud/model/ts_value.h"
#include "cloud/service/page_readers.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace {

using namespace cloud;
using client::Json;

// These macros are raw string literals that the compiler joins with their neighbours. They hold
// bare members without outer braces or a trailing comma, so the text around them must supply both.
#define ROW_ID R"("entityId":{"entityType":"DEVICE","id":"d1"})"
#define PAGE_TAIL R"("totalPages":1,"totalElements":1,"hasNext":false)"
#define ALARM_CORE                                                                                          \
    R"("type":"displacement","originator":{"entityType":"DEVICE","id":"d1"},"severity":"MAJOR",)"     \
    R"("status":"ACTIVE_UNACK","acknowledged":false,"cleared":false)"

TEST(EntityDataPage, ReadsRowsInOrderWithTheirValues)
{
    const auto page = parseEntityDataPageData(Json::parse(
        R"({"data":[{)" ROW_ID R"(,"latest":{"ENTITY_FIELD":{"name":{"ts":0,"value":"M7-1"}},)"
        R"("entity_field":{"label":{"ts":0,"value":"north"}},"ATTRIBUTE":{"active":{"ts":5,"value":true}}},)"
        R"("timeseries":{"dx":[{"ts":2,"value":1.5},{"ts":1,"value":"7"}]},)"
        R"("aggLatest":{"0":{"current":{"ts":9,"value":3},"previous":null}}},)"
        R"({"entityId":{"entityType":"ASSET","id":"a1"}}],"totalPages":4,"totalElements":31,"hasNext":true})"));
    // Stops here on a wrong size, because the indexing below would otherwise run past the end of
    // the list.
    ASSERT_EQ(page.data.size(), 2);
    // The totals are taken from the reply, not counted: 31 elements over 4 pages, although this
    // page holds two rows.
    EXPECT_EQ(page.totalPages, 4);
    EXPECT_EQ(page.totalElements, 31);
    EXPECT_TRUE(page.hasNext);

    const EntityData& first = page.data[0];
    EXPECT_EQ(first.entityId().entityType(), EntityType::DEVICE);
    EXPECT_EQ(first.field(QStringLiteral("name")), QStringLiteral("M7-1"));
    // A key type named in lower case lands under its value.
    EXPECT_EQ(first.field(QStringLiteral("label")), QStringLiteral("north"));
    // Scalars are kept as text, so JSON true reads back as "true".
    EXPECT_EQ(first._latest(QStringLiteral("active"), EntityKeyType::ATTRIBUTE), QStringLiteral("true"));
    // The lookup is bound to the key type: the same name under another type gives nothing instead
    // of falling back to ATTRIBUTE.
    EXPECT_EQ(first._latest(QStringLiteral("active"), EntityKeyType::TIME_SERIES), std::nullopt);
    const auto& dx = first.timeseries().at(QStringLiteral("dx"));
    ASSERT_EQ(dx.size(), 2);
    EXPECT_EQ(dx[0].ts, 2);
    EXPECT_EQ(dx[0].value, QStringLiteral("1.5"));
    EXPECT_EQ(dx[1].value, QStringLiteral("7"));
    // The JSON object key "0" is read as the integer 0, and a null previous becomes an empty
    // optional.
    EXPECT_EQ(first.aggLatest().at(0).current.value, QStringLiteral("3"));
    EXPECT_FALSE(first.aggLatest().at(0).previous.has_value());

    const EntityData& bare = page.data[1];
    // The second row has nothing but its entity id; absent sections read as empty maps, not as an
    // error.
    EXPECT_TRUE(bare.latest().empty());
    EXPECT_TRUE(bare.timeseries().empty());
    EXPECT_TRUE(bare.aggLatest().empty());
    EXPECT_EQ(bare.field(QStringLiteral("name")), std::nullopt);
}

TEST(EntityDataPage, WrittenBackAsReceived)
{
    const Json reply = Json::parse(R"({"data":[{)" ROW_ID R"(,"latest":{"ENTITY_FIELD":{"name":{"ts":0,"value":"M7"}}},)"
                                   R"("timeseries":{},"aggLatest":{}}],)" PAGE_TAIL "}");
    // The written entity id puts id before entityType, the reverse of ROW_ID, so the expected text
    // is spelled out instead of reusing the macro.
    EXPECT_EQ(parseEntityDataPageData(reply).toJson(),
              Json::parse(R"({"data":[{"entityId":{"id":"d1","entityType":"DEVICE"},)"
                          R"("latest":{"ENTITY_FIELD":{"name":{"ts":0,"value":"M7"}}},"timeseries":{},"aggLatest":{}}],)"
                          PAGE_TAIL "}"));
}

struct BadPage {
    const char* name;
    const char* reply;
    const char* error;  // the failure text
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the
// struct's raw bytes.
void PrintTo(const BadPage& c, std::ostream* os) { *os << c.name; }

class RefusesPage : public testing::TestWithParam<BadPage> {};

TEST_P(RefusesPage, AsAWhole)
{
    try {
        (void)parseEntityDataPageData(Json::parse(GetParam().reply));
        // Reached when the parser returns normally. An exception of another type passes the
        // handler below and fails the test too.
        ADD_FAILURE() << "page read";
    } catch (const client::JsonError& e) {
        // The whole message is compared, so rewording an error in the reader means updating the
        // table.
        EXPECT_STREQ(e.what(), GetParam().error);
    }
}

// Numbers and flags are not coerced: 1.0 is refused as a page count although it is whole, and the
// text "false" is no boolean. In row_not_an_object the first row is good and the second is 7,
// hence the index [1] in the message. Unknown entity types and key types both end in "No element".
const BadPage kBadPages[] = {
    {"without_has_next", R"({"data":[],"totalPages":0,"totalElements":0})", R"(missing key "hasNext")"},
    {"data_missing", R"({"totalPages":0,"totalElements":0,"hasNext":false})", R"(missing key "data")"},
    {"data_not_a_list", R"({"data":{},)" PAGE_TAIL "}", R"(key "data": expected array, got object)"},
    {"total_pages_real", R"({"data":[],"totalPages":1.0,"totalElements":0,"hasNext":false})",
     R"(key "totalPages": expected integer, got 1.0)"},
    {"has_next_text", R"({"data":[],"totalPages":1,"totalElements":0,"hasNext":"false"})",
     R"(key "hasNext": expected boolean, got string)"},
    {"row_not_an_object", R"({"data":[{)" ROW_ID R"(},7],)" PAGE_TAIL "}", R"(key "data"[1]: expected object, got integer)"},
    {"row_without_entity_id", R"({"data":[{"latest":{}}],)" PAGE_TAIL "}", R"(missing key "entityId")"},
    {"entity_id_without_type", R"({"data":[{"entityId":{"id":"d1"}}],)" PAGE_TAIL "}", "Missing entityType or id!"},
    {"entity_type_unknown", R"({"data":[{"entityId":{"entityType":"GADGET","id":"d1"}}],)" PAGE_TAIL "}", "No element"},
    {"latest_key_type_unknown", R"({"data":[{)" ROW_ID R"(,"latest":{"METRIC":{}}}],)" PAGE_TAIL "}", "No element"},
    {"latest_value_without_ts", R"({"data":[{)" ROW_ID R"(,"latest":{"ATTRIBUTE":{"a":{"value":1}}}}],)" PAGE_TAIL "}",
     R"(missing key "ts")"},
    {"agg_key_not_decimal", R"({"data":[{)" ROW_ID R"(,"aggLatest":{"x1":{"current":{"ts":1,"value":1}}}}],)" PAGE_TAIL "}",
     R"(key "aggLatest": not a decimal integer: x1)"},
};

// The case name becomes part of the test name, so it must be unique in the table and use just
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Replies, RefusesPage, testing::ValuesIn(kBadPages),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AlarmDataPage, ReadsTheRowAndTheAlarm)
{
    // An alarm row is flat: the alarm's own members, the row's entityId and the latest values sit
    // side by side in one object.
    const auto page = parseAlarmDataPageData(Json::parse(
        R"({"data":[{"id":{"entityType":"ALARM","id":"al1"},)" ALARM_CORE R"(,"originatorName":"M7-1",)" ROW_ID
        R"(,"latest":{"ENTITY_FIELD":{"name":{"ts":0,"value":"M7-1"}}}}],)" PAGE_TAIL "}"));
    ASSERT_EQ(page.data.size(), 1);
    const AlarmData& row = page.data[0];
    EXPECT_EQ(row.entityId.id(), QStringLiteral("d1"));
    EXPECT_EQ(row.severity, AlarmSeverity::MAJOR);
    EXPECT_EQ(row.originatorName, QStringLiteral("M7-1"));
    // The alarm's id is optional, so its presence is asserted before it is dereferenced.
    ASSERT_TRUE(row.id.has_value());
    EXPECT_EQ(row.id->id(), QStringLiteral("al1"));
    EXPECT_EQ(row.latest.at(EntityKeyType::ENTITY_FIELD).at(QStringLiteral("name")).value, QStringLiteral("M7-1"));
}

TEST(AlarmDataPage, AnAlarmFieldFailureFailsThePage)
{
    // Severity occurs twice in this row, MAJOR from ALARM_CORE and then LOUD; the expected failure
    // depends on the later one being read.
    EXPECT_THROW((void)parseAlarmDataPageData(
                     Json::parse(R"({"data":[{)" ALARM_CORE R"(,"severity":"LOUD",)" ROW_ID R"(}],)" PAGE_TAIL "}")),
                 client::JsonError);
    // ROW_ID is left out here. The originator names the same device but does not stand in for the
    // missing entityId.
    EXPECT_THROW((void)parseAlarmDataPageData(Json::parse(R"({"data":[{)" ALARM_CORE R"(}],)" PAGE_TAIL "}")),
                 client::JsonError);
}

struct TsCase {
    const char* name;
    // Holds either static reader, so one test body covers both the [ts, value] list form and the
    // object form.
    std::function<TsValue(const Json&)> read;
    const char* json;
    qint64 ts;
    // Empty means that no value is expected, which differs from an expected empty text.
    std::optional<const char*> value;
};

void PrintTo(const TsCase& c, std::ostream* os) { *os << c.name; }

class ReadsTsValue : public testing::TestWithParam<TsCase> {};

TEST_P(ReadsTsValue, NormalisesTheValue)
{
    const auto& c = GetParam();
    const TsValue v = c.read(Json::parse(c.json));
    EXPECT_EQ(v.ts, c.ts);
    EXPECT_EQ(v.value, c.value ? std::optional<QString>(QString::fromUtf8(*c.value)) : std::nullopt);
}

// The number's spelling survives: 5 gives "5" while 5.0 gives "5.0". An object value is written
// without spaces and with z still before a, and both a null and a missing value give an empty
// optional.
const TsCase kTsCases[] = {
    {"list_real", &TsValue::fromJsonList, "[1700000000000,2.5]", 1700000000000, "2.5"},
    {"list_null", &TsValue::fromJsonList, "[5,null]", 5, std::nullopt},
    {"object_integer", &TsValue::fromJson, R"({"ts":5,"value":5})", 5, "5"},
    {"object_real_keeps_fraction", &TsValue::fromJson, R"({"ts":5,"value":5.0})", 5, "5.0"},
    {"object_text", &TsValue::fromJson, R"({"ts":5,"value":"ok"})", 5, "ok"},
    {"object_bool", &TsValue::fromJson, R"({"ts":5,"value":true})", 5, "true"},
    {"object_object_compact_in_order", &TsValue::fromJson, R"({"ts":5,"value":{"z":1, "a":[1, 2]}})", 5,
     R"({"z":1,"a":[1,2]})"},
    {"object_without_value", &TsValue::fromJson, R"({"ts":5})", 5, std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Values, ReadsTsValue, testing::ValuesIn(kTsCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TsValueReading, RefusesATimeThatIsNotAnInteger)
{
    // Three ways to spoil the list form: a time given as text, a time with a fraction, and a list
    // too short to hold a value. A missing value is refused here, whereas the object form accepts
    // it.
    EXPECT_THROW((void)TsValue::fromJsonList(Json::parse(R"(["5",1])")), client::JsonError);
    EXPECT_THROW((void)TsValue::fromJsonList(Json::parse("[5.5,1]")), client::JsonError);
    EXPECT_THROW((void)TsValue::fromJsonList(Json::parse("[5]")), client::JsonError);
    EXPECT_THROW((void)TsValue::fromJson(Json::parse(R"({"value":1})")), client::JsonError);
}

}  // namespace
