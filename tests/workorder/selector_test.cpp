// The related-entity selector: each entity type's query, its candidates, the search
// pause and the load counter.

#include "model/workorder_draft.h"
#include "support/fake_clock.h"
#include "ui/pages/workorder/workorder_ref_selector_sheet.h"
#include "view_models/workorder/workorder_ref_selector_model.h"
#include "workorder_fixture.h"

#include <QLineEdit>
#include <QTest>

namespace {

using namespace client;
using namespace workorder_test;

// Opens the related-entity sheet against a fake cloud and a fake clock, then checks the requests
// it sends and the candidates it shows. open() shows a sheet, which starts its first load by
// itself, and settled() waits for that load to end. Text put in the search field leads to another
// load only after services.clock has advanced by the debounce time. Tests that search therefore
// wait for both loadCount() and isLoading(): the count tells which load has begun, the flag that
// it is over. Requests are read back from the fixture's cloud, candidates from the sheet's model.
class Selector : public WorkorderFixture {
protected:
    // Without a project the scope carries nullopt, which matters: points are then queried from the
    // platform, and alarms are not queried at all.
    WorkorderRefSelectorSheet* open(const char* type, std::optional<QString> project = std::nullopt,
                                    QSet<QString> excluded = {})
    {
        WorkorderRefScope scope{QString::fromLatin1(type), std::move(project), std::move(excluded)};
        auto* sheet = new WorkorderRefSelectorSheet(*services, std::move(scope), &window);
        sheet->resize(600, 500);
        sheet->show();
        return sheet;
    }

    // Tells only that nothing is loading, not which load ended, so it fits the first load; after
    // typing, the load count must be checked as well.
    bool settled(WorkorderRefSelectorSheet* sheet)
    {
        return support::waitUntil([sheet] { return !sheet->model().isLoading(); });
    }

    // Keeps the model's order, so comparing the result checks the sorting as well as the content.
    [[nodiscard]] static QStringList ids(const WorkorderRefSelectorSheet* sheet)
    {
        QStringList out;
        for (const auto& c : sheet->model().candidates())
            out.append(c.id);
        return out;
    }

    // Covers everything recorded for the path since the start or since the last clearRequests().
    [[nodiscard]] QList<support::RecordedRequest> queries(const char* path) const
    {
        return cloud.http().requestsTo(QString::fromLatin1(path));
    }
};

// One entity type with its scope and search text, the request it must lead to and the ids it must
// offer.
struct QueryRow {
    const char* name;
    const char* type;
    const char* project;  // "" none
    const char* keyword;
    QStringList excluded;
    const char* path;   // the query's path; "" none
    // Compared as text with the dumped JSON, so the order of the members and the absence of spaces
    // are part of the expectation.
    const char* query;  // the body's "entityFilter" and "pageLink", compact
    QStringList candidates;
};

class SelectorQueries : public Selector, public testing::WithParamInterface<QueryRow> {};

TEST_P(SelectorQueries, AsksThePlatformAndOffersItsRows)
{
    const QueryRow& row = GetParam();
    const QString project = QString::fromLatin1(row.project);
    // Only an empty string becomes "no project". The three blanks of alarm_with_blank_project are
    // handed on as they are, so that row shows that the selector itself treats them as no project.
    auto* sheet = open(row.type, project.isEmpty() ? std::nullopt : std::optional(project),
                       QSet<QString>(row.excluded.begin(), row.excluded.end()));
    ASSERT_TRUE(settled(sheet));
    if (*row.keyword) {
        sheet->searchField()->setText(QString::fromUtf8(row.keyword));
        services.clock.advance(WorkorderRefSelectorModel::kDebounceMs);
        // Load 1 came from opening the sheet and load 2 from the search. Checking isLoading()
        // alone could succeed before the second one has begun.
        ASSERT_TRUE(support::waitUntil([sheet] { return sheet->model().loadCount() == 2 && !sheet->model().isLoading(); }));
    }
    if (*row.path) {
        // With a keyword two requests were sent; the last one carries the text search.
        const auto sent = queries(row.path);
        ASSERT_FALSE(sent.isEmpty());
        const client::Json body = sent.last().json();
        // Copies just the two members a row describes, so other members of the body may change
        // without breaking the table.
        client::Json shown = client::Json::object();
        shown["entityFilter"] = body["entityFilter"];
        shown["pageLink"] = body["pageLink"];
        EXPECT_EQ(json::dumpString(shown), QString::fromUtf8(row.query));
    } else {
        // These scopes must finish loading and show the empty state without asking either query
        // endpoint.
        EXPECT_TRUE(queries("/api/entitiesQuery/find").isEmpty());
        EXPECT_TRUE(queries("/api/alarmsQuery/find").isEmpty());
    }
    EXPECT_EQ(ids(sheet), row.candidates);
    EXPECT_EQ(sheet->showsEmptyState(), row.candidates.isEmpty());
    EXPECT_EQ(sheet->rows().size(), row.candidates.size());
}

const QString p1 = seeded('a', 1);
const QString p7 = seeded('a', 7);

// The keyword " North " is sent trimmed. Excluded ids do not appear in the request parts compared
// here; they are missing from the candidates instead, as p7 is in project_search_and_exclusion.
// Projects and points are ordered by label, devices by name, alarms by creation time with the
// newest first. Alarms need a root entity, so a missing or blank project yields no request, and
// neither does the unknown type "ASSET".
INSTANTIATE_TEST_SUITE_P(
    Workorder, SelectorQueries,
    testing::Values(
        QueryRow{"projects_by_title", "PROJECT", "", "", {}, "/api/entitiesQuery/find",
                 R"({"entityFilter":{"type":"assetType","assetTypes":["MonitoringProject"]},)"
                 R"("pageLink":{"pageSize":50,"page":0,"sortOrder":{"key":{"type":"ENTITY_FIELD","key":"label"},"direction":"ASC"},"dynamic":false}})",
                 {p1, p7}},
        QueryRow{"project_search_and_exclusion", "PROJECT", "", " North ", {p7}, "/api/entitiesQuery/find",
                 R"({"entityFilter":{"type":"assetType","assetTypes":["MonitoringProject"]},)"
                 R"("pageLink":{"pageSize":50,"page":0,"textSearch":"North","sortOrder":{"key":{"type":"ENTITY_FIELD","key":"label"},"direction":"ASC"},"dynamic":false}})",
                 {p1}},
        QueryRow{"points_without_project", "POINT", "", "", {seeded('a', 4)}, "/api/entitiesQuery/find",
                 R"({"entityFilter":{"type":"assetType","assetTypes":["MonitoringPoint"]},)"
                 R"("pageLink":{"pageSize":50,"page":0,"sortOrder":{"key":{"type":"ENTITY_FIELD","key":"label"},"direction":"ASC"},"dynamic":false}})",
                 {seeded('a', 3), seeded('a', 6), seeded('a', 2), seeded('a', 5)}},
        QueryRow{"devices_by_name", "DEVICE", "", "", {}, "/api/entitiesQuery/find",
                 R"({"entityFilter":{"type":"entityType","entityType":"DEVICE"},)"
                 R"("pageLink":{"pageSize":50,"page":0,"sortOrder":{"key":{"type":"ENTITY_FIELD","key":"name"},"direction":"ASC"},"dynamic":false}})",
                 {seeded('d', 4), seeded('d', 3), seeded('d', 1), seeded('d', 2)}},
        QueryRow{"alarms_of_the_project_newest_first", "ALARM", "a0000000-0000-4000-8000-000000000001", "",
                 {seeded('e', 2)}, "/api/alarmsQuery/find",
                 R"({"entityFilter":{"type":"relationsQuery","rootEntity":{"id":"a0000000-0000-4000-8000-000000000001","entityType":"ASSET"},"direction":"FROM","maxLevel":1,"fetchLastLevelOnly":false},)"
                 R"("pageLink":{"pageSize":50,"page":0,"sortOrder":{"key":{"type":"ALARM_FIELD","key":"createdTime"},"direction":"DESC"},"dynamic":false,"statusList":["ANY"]}})",
                 {seeded('e', 4), seeded('e', 1), seeded('e', 3)}},
        QueryRow{"alarm_without_project", "ALARM", "", "", {}, "", "", {}},
        QueryRow{"alarm_with_blank_project", "ALARM", "   ", "", {}, "", "", {}},
        QueryRow{"unknown_type", "ASSET", "", "", {}, "", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Points of a project: every point fetched and matched here, by label, name, device or id.
TEST_F(Selector, ProjectPointsAreFilteredLocally)
{
    auto* sheet = open("POINT", kProject, {seeded('a', 2)});
    ASSERT_TRUE(settled(sheet));
    EXPECT_EQ(ids(sheet), (QStringList{seeded('a', 3), seeded('a', 4), seeded('a', 6), seeded('a', 5)}));
    // With a project given, the points do not come from the general entity query, in contrast to
    // row points_without_project.
    EXPECT_TRUE(queries("/api/entitiesQuery/find").isEmpty());
    sheet->searchField()->setText(QStringLiteral("ABUT"));
    services.clock.advance(WorkorderRefSelectorModel::kDebounceMs);
    // Matching happens locally, yet a search still counts as a load of its own.
    ASSERT_TRUE(support::waitUntil([sheet] { return sheet->model().loadCount() == 2 && !sheet->model().isLoading(); }));
    // "ABUT" finds "North abutment" whatever the case. Of the four points 3, 4, 6, 5 it leaves 4
    // and 5, still in that order.
    EXPECT_EQ(ids(sheet), (QStringList{seeded('a', 4), seeded('a', 5)}));
    const auto& first = sheet->model().candidates().first();
    EXPECT_EQ(first.title, QStringLiteral("North abutment"));
    EXPECT_EQ(first.entityType, QStringLiteral("POINT"));
}

TEST_F(Selector, UsersAndAlarmRowsReadAsThePlatformGivesThem)
{
    auto* users = open("USER");
    ASSERT_TRUE(settled(users));
    ASSERT_EQ(users->model().candidates().size(), 2);
    const WorkorderRefSelection engineer = users->model().candidates().first();
    EXPECT_EQ(engineer.title, QStringLiteral("Field Engineer"));
    EXPECT_EQ(engineer.subtitle, QStringLiteral("engineer@example.com · +86 138 0000 0001"));
    // Users are fetched through a ziv call rather than an entity query, and one page of 20 is
    // asked for.
    const auto userQueries = cloud.zivCalls(QStringLiteral("QevWorkorder__findDeptUsers"));
    ASSERT_EQ(userQueries.size(), 1);
    EXPECT_EQ(json::dumpString(userQueries.first()), QStringLiteral(R"({"pageNo":1,"pageSize":20})"));

    auto* alarms = open("ALARM", kProject);
    ASSERT_TRUE(settled(alarms));
    ASSERT_FALSE(alarms->model().candidates().isEmpty());
    const WorkorderRefSelection newest = alarms->model().candidates().first();
    EXPECT_EQ(newest.title, QStringLiteral("Displacement over limit"));
    // The subtitle is optional, so it must be known to exist before the next check reads through
    // it.
    ASSERT_TRUE(newest.subtitle);
    // Only the beginning is compared; the part after the last separator is left open.
    EXPECT_TRUE(newest.subtitle->startsWith(QStringLiteral("Major · pt-demo0003 · "))) << newest.subtitle->toStdString();
    EXPECT_EQ(alarms->title(), QStringLiteral("Alarm"));
}

// Five quick keystrokes make one load, 320 ms after the last, reading the field then.
TEST_F(Selector, SearchPauseStartsOneLoad)
{
    auto* sheet = open("DEVICE");
    ASSERT_TRUE(settled(sheet));
    // Drops the request made by opening, so the count below covers the search alone.
    cloud.http().clearRequests();
    // Each keystroke comes 100 ms after the one before and restarts the pause. The loop moves the
    // clock by 500 ms in all, more than one pause, so a pause that did not restart would already
    // have caused a load.
    for (const char* text : {"W", "WY", "WY0", "WY01", "WY010"}) {
        sheet->searchField()->setText(QString::fromLatin1(text));
        services.clock.advance(100);
    }
    sheet->searchField()->setText(QStringLiteral("WY0102"));
    // One millisecond short of the pause the count must still be 1; the next advance(1) reaches it
    // exactly.
    services.clock.advance(WorkorderRefSelectorModel::kDebounceMs - 1);
    EXPECT_EQ(sheet->model().loadCount(), 1);
    services.clock.advance(1);
    ASSERT_TRUE(support::waitUntil([sheet] { return sheet->model().loadCount() == 2 && !sheet->model().isLoading(); }));
    const auto sent = queries("/api/entitiesQuery/find");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.first().json()["pageLink"]["textSearch"], "WY0102");
    EXPECT_EQ(ids(sheet), QStringList{seeded('d', 2)});

    // Clearing reloads without a text search.
    sheet->searchField()->clear();
    services.clock.advance(WorkorderRefSelectorModel::kDebounceMs);
    ASSERT_TRUE(support::waitUntil([sheet] { return sheet->model().loadCount() == 3 && !sheet->model().isLoading(); }));
    // An empty field must leave the member out altogether, not send an empty string.
    EXPECT_FALSE(queries("/api/entitiesQuery/find").last().json()["pageLink"].contains("textSearch"));
    EXPECT_EQ(sheet->model().candidates().size(), 4);
}

// A failure keeps the earlier candidates; a stale failure or result shows nothing.
TEST_F(Selector, OnlyTheNewestLoadReachesTheSheet)
{
    auto* sheet = open("DEVICE");
    ASSERT_TRUE(settled(sheet));
    ASSERT_EQ(sheet->model().candidates().size(), 4);

    // Must be set up before the clock advances, because it applies to the next matching request,
    // which the end of the pause sends.
    cloud.failNext("POST", QStringLiteral("/api/entitiesQuery/find"), support::FakeCloud::errorReply(500, 2, QStringLiteral("down")));
    sheet->searchField()->setText(QStringLiteral("T8L"));
    services.clock.advance(WorkorderRefSelectorModel::kDebounceMs);
    ASSERT_TRUE(support::waitUntil([this] { return !toastText().isEmpty(); }));
    EXPECT_TRUE(toastText().startsWith(QStringLiteral("Failed to load options"))) << toastText().toStdString();
    EXPECT_FALSE(sheet->model().isLoading());
    // These are the four devices of the first load; the failed search for "T8L" has not replaced
    // them.
    EXPECT_EQ(sheet->model().candidates().size(), 4);
    EXPECT_TRUE(logs.contains(QStringLiteral("加载工单关联候选失败: ")));

    // An older failing load, overtaken by a newer one, shows no toast.
    client::shownToast(&window)->deleteLater();
    // The first toast has to be gone, or the check at the end could not tell it from one shown by
    // the overtaken load. deleteLater() works only once the event loop runs, hence the wait.
    ASSERT_TRUE(support::waitUntil([this] { return toastText().isEmpty(); }));
    // The failure is held back until releaseHeld(), which lets the newer load finish first.
    cloud.failNext("POST", QStringLiteral("/api/entitiesQuery/find"),
                   support::FakeCloud::errorReply(500, 2, QStringLiteral("down")).held());
    sheet->searchField()->setText(QStringLiteral("RG"));
    services.clock.advance(WorkorderRefSelectorModel::kDebounceMs);
    // Makes sure that the "RG" request has taken the prepared failure; otherwise the "WY0101"
    // request might take it.
    ASSERT_TRUE(support::waitUntil([this] { return cloud.http().heldCount() == 1; }));
    sheet->searchField()->setText(QStringLiteral("WY0101"));
    services.clock.advance(WorkorderRefSelectorModel::kDebounceMs);
    // Load 4 follows the opening, "T8L" and "RG". The "RG" reply is still held, so isLoading()
    // follows the newest load only.
    ASSERT_TRUE(support::waitUntil([sheet] { return sheet->model().loadCount() == 4 && !sheet->model().isLoading(); }));
    EXPECT_EQ(ids(sheet), QStringList{seeded('d', 1)});
    cloud.http().releaseHeld();
    // The second log line shows that the late failure has been handled. Without this wait the
    // missing toast would prove nothing.
    ASSERT_TRUE(support::waitUntil([this] { return logs.texts().filter(QStringLiteral("加载工单关联候选失败")).size() == 2; }));
    EXPECT_EQ(toastText(), QString());
    EXPECT_EQ(ids(sheet), QStringList{seeded('d', 1)});
}

TEST_F(Selector, TapClosesWithTheCandidate)
{
    auto* sheet = open("PROJECT");
    ASSERT_TRUE(settled(sheet));
    ASSERT_FALSE(sheet->rows().isEmpty());
    const WorkorderRefSelection first = sheet->model().candidates().first();
    // A candidate survives the trip through JSON text in a QVariant unchanged, and a QVariant
    // without a value decodes to no selection.
    EXPECT_EQ(WorkorderRefSelectorSheet::selectionOf(QVariant(json::dumpString(first.toJson()))), first);
    EXPECT_EQ(first.title, QStringLiteral("North Bridge monitoring"));
    EXPECT_EQ(first.subtitle, first.id);
    EXPECT_EQ(WorkorderRefSelectorSheet::selectionOf(QVariant()), std::nullopt);
}

}  // namespace
