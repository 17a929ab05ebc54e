/*
 * Pins down the JSON that entity and alarm queries, their filters and their page links write, and
 * the URL parameters of a plain page link. The query cases build an object, dump it and compare
 * the bytes with a literal, so key order and omitted keys count as much as values. The page link
 * tests instead derive the expected result from the link's own output, changing the page number
 * alone.
 */
#include "cloud/model/entity_data_query.h"
#include "cloud/model/page_link.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

namespace {

using namespace cloud;
using client::Json;
namespace json = client::json;

const QString kRoot = QStringLiteral("6f1c2a3e-1b2c-4d5e-8f90-0000000000a1");

struct QueryCase {
    const char* name;
    // A callable, so the query is built inside the running test and not while the table is being
    // initialised.
    std::function<Json()> build;
    const char* json;  // the exact text written
};

void PrintTo(const QueryCase& c, std::ostream* os) { *os << c.name; }

class WritesQuery : public testing::TestWithParam<QueryCase> {};

TEST_P(WritesQuery, ExactText)
{
    // Comparing dumped bytes instead of Json values also catches a changed key order or number
    // format.
    EXPECT_EQ(json::dump(GetParam().build()), QByteArray(GetParam().json));
}

// Queries take their filter through a shared pointer to the base type; this is the plain device
// filter for cases that are not about filters.
std::shared_ptr<const EntityFilter> devices() { return std::make_shared<EntityTypeFilter>(EntityType::DEVICE); }

// Absent parts are treated in two ways. Empty keyFilters, entityFields and latestValues are still
// written as [], while an unset textSearch, sortOrder or severityList drops its key. The asset
// filter cases show the same split for one argument: a null QString that was passed is written as
// "", and leaving the argument out removes assetNameFilter.
const QueryCase kQueries[] = {
    {"bare_entity_query_keeps_three_empty_lists",
     [] { return EntityDataQuery(devices(), EntityDataPageLink(20)).toJson(); },
     R"({"entityFilter":{"type":"entityType","entityType":"DEVICE"},"keyFilters":[],)"
     R"("pageLink":{"pageSize":20,"page":0,"dynamic":false},"entityFields":[],"latestValues":[]})"},
    {"full_entity_query",
     [] {
         // Page size comes first and page index second, so this is page 2 with 10 rows to a page.
         const EntityDataPageLink link(10, 2, QStringLiteral("M7"),
                                       EntityDataSortOrder(EntityKey(EntityKeyType::ENTITY_FIELD, QStringLiteral("name")),
                                                           EntityDataSortOrderDirection::DESC));
         const QList<EntityKey> fields{EntityKey(EntityKeyType::ENTITY_FIELD, QStringLiteral("name")),
                                       EntityKey(EntityKeyType::ENTITY_FIELD, QStringLiteral("label"))};
         const QList<EntityKey> latest{EntityKey(EntityKeyType::ATTRIBUTE, QStringLiteral("active"))};
         // The second argument ends up as sourceAttribute of a dynamic value whose source is
         // CURRENT_USER; the comparison is a STRING EQUAL with an empty default.
         const QList<KeyFilter> filters{KeyFilter::equalsCurrentUser(
             EntityKey(EntityKeyType::SERVER_ATTRIBUTE, QStringLiteral("owner")), QStringLiteral("zivTenantId"))};
         // The constructor takes link, fields, latest values and then key filters, but the JSON
         // places keyFilters ahead of pageLink. Both orders matter when a part is added.
         return EntityDataQuery(std::make_shared<DeviceTypeFilter>(QStringList{QStringLiteral("M7"), QStringLiteral("M9")}),
                                link, fields, latest, filters)
             .toJson();
     },
     R"({"entityFilter":{"type":"deviceType","deviceTypes":["M7","M9"]},)"
     R"("keyFilters":[{"key":{"type":"SERVER_ATTRIBUTE","key":"owner"},"valueType":"STRING",)"
     R"("predicate":{"type":"STRING","operation":"EQUAL","value":{"defaultValue":"",)"
     R"("dynamicValue":{"sourceType":"CURRENT_USER","sourceAttribute":"zivTenantId","inherit":false}},)"
     R"("ignoreCase":false}}],)"
     R"("pageLink":{"pageSize":10,"page":2,"textSearch":"M7","sortOrder":{"key":{"type":"ENTITY_FIELD","key":"name"},)"
     R"("direction":"DESC"},"dynamic":false},)"
     R"("entityFields":[{"type":"ENTITY_FIELD","key":"name"},{"type":"ENTITY_FIELD","key":"label"}],)"
     R"("latestValues":[{"type":"ATTRIBUTE","key":"active"}]})"},
    {"alarm_query_without_severities",
     [] {
         // Statuses are written in the order given, after the members shared with the entity page
         // link. No severities are passed, so severityList does not appear.
         const AlarmDataPageLink link(50, 0, {AlarmSearchStatus::ACTIVE, AlarmSearchStatus::UNACK});
         const QList<EntityKey> alarmFields{EntityKey(EntityKeyType::ALARM_FIELD, QStringLiteral("createdTime"))};
         return AlarmDataQuery(devices(), link, alarmFields).toJson();
     },
     R"({"entityFilter":{"type":"entityType","entityType":"DEVICE"},"keyFilters":[],)"
     R"("pageLink":{"pageSize":50,"page":0,"dynamic":false,"statusList":["ACTIVE","UNACK"]},)"
     R"("entityFields":[],"latestValues":[],"alarmFields":[{"type":"ALARM_FIELD","key":"createdTime"}]})"},
    {"alarm_page_link_with_severities",
     [] {
         // With severities passed, the key follows statusList.
         return AlarmDataPageLink(5, 1, {AlarmSearchStatus::ANY}, QList<AlarmSeverity>{AlarmSeverity::CRITICAL})
             .toJson();
     },
     R"({"pageSize":5,"page":1,"dynamic":false,"statusList":["ANY"],"severityList":["CRITICAL"]})"},
    {"asset_type_filter_with_empty_name",
     [] { return AssetTypeFilter({QStringLiteral("project")}, QString()).toJson(); },
     R"({"type":"assetType","assetNameFilter":"","assetTypes":["project"]})"},
    {"asset_type_filter_without_name",
     [] { return AssetTypeFilter({QStringLiteral("project")}).toJson(); },
     R"({"type":"assetType","assetTypes":["project"]})"},
    {"entity_name_filter",
     [] { return EntityNameFilter(EntityType::DEVICE, QStringLiteral("M7-")).toJson(); },
     R"({"type":"entityName","entityType":"DEVICE","entityNameFilter":"M7-"})"},
    {"relations_filter",
     [] { return RelationsQueryFilter(EntityId::fromTypeAndUuid(EntityType::ASSET, kRoot)).toJson(); },
     R"({"type":"relationsQuery","rootEntity":{"id":"6f1c2a3e-1b2c-4d5e-8f90-0000000000a1","entityType":"ASSET"},)"
     R"("direction":"FROM","maxLevel":1,"fetchLastLevelOnly":false})"},
};

// Uses each case's name as the test name, so a failure points straight at the table row.
INSTANTIATE_TEST_SUITE_P(Queries, WritesQuery, testing::ValuesIn(kQueries),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PageLinks, NextPageKeepsEverythingButThePage)
{
    const EntityDataSortOrder sort(EntityKey(EntityKeyType::ENTITY_FIELD, QStringLiteral("createdTime")),
                                   EntityDataSortOrderDirection::DESC);
    const EntityDataPageLink link(25, 3, QStringLiteral("bridge"), sort);
    // Starting from the link's own JSON means a member that nextPageLink forgets to copy shows up
    // as a difference, with no second list of members to maintain here.
    Json expected = link.toJson();
    // The link was made for page 3, so the next one is 4.
    expected["page"] = 4;
    EXPECT_EQ(link.nextPageLink().toJson(), expected);

    const AlarmDataPageLink alarms(25, 3, {AlarmSearchStatus::CLEARED}, QList<AlarmSeverity>{AlarmSeverity::MAJOR},
                                   QStringLiteral("x"), sort);
    // The alarm link has its own nextPageLink returning an alarm link; the status and severity
    // lists have to survive the step along with the search text and sort order.
    const AlarmDataPageLink next = alarms.nextPageLink();
    Json expectedAlarms = alarms.toJson();
    expectedAlarms["page"] = 4;
    EXPECT_EQ(next.toJson(), expectedAlarms);
}

TEST(PageLinks, PlainLinkQueryParametersInOrder)
{
    const PageLink link(20, 0, SortOrder{QStringLiteral("createdTime"), Direction::DESC});
    // A vector of pairs keeps the sequence, so a reordered parameter fails the comparison. Numbers
    // and the direction are already text at this point.
    const std::vector<std::pair<QString, QString>> expected{{QStringLiteral("pageSize"), QStringLiteral("20")},
                                                            {QStringLiteral("page"), QStringLiteral("0")},
                                                            {QStringLiteral("sortProperty"), QStringLiteral("createdTime")},
                                                            {QStringLiteral("sortOrder"), QStringLiteral("DESC")}};
    EXPECT_EQ(link.toQueryParameters(), expected);
    // Moving from page 0 to 1 must leave the sorting in place; the size is asserted first because
    // the entries are then read by position.
    const auto next = link.nextPageLink().toQueryParameters();
    ASSERT_EQ(next.size(), 4u);
    EXPECT_EQ(next[1].second, QStringLiteral("1"));
    EXPECT_EQ(next[2].second, QStringLiteral("createdTime"));
}

}  // namespace
