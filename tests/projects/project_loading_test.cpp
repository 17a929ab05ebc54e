// One project by id and every project as a paged stream, against the fake platform.

#include "projects/cloud_fixture.h"

#include "cloud/service/entity_query_service.h"
#include "services/project/project_info.h"

namespace {

using client::Json;
using client::ProjectInfo;
using client::ProjectStreamEnd;
using projects_test::uuid;

// Each page of the stream is one POST to this path, so counting requests to it counts pages.
const QString kQuery = QStringLiteral("/api/entitiesQuery/find");

// Two ways of reading are compared here. byId() reads a single project and tells absent lists from
// empty ones, while stream() collects what the paged query delivers together with how it ended.
class ProjectLoading : public projects_test::CloudFixture {
protected:
    // Without a label the project is called "Project 07" and the like. Padding to two digits keeps
    // text order equal to number order up to 99.
    QString project(int n, std::optional<QString> label = std::nullopt)
    {
        const QString id = uuid('a', n);
        asset(id, "MonitoringProject", QStringLiteral("mp-%1").arg(n),
              label ? label : std::optional<QString>(QStringLiteral("Project %1").arg(n, 2, 10, QLatin1Char('0'))));
        return id;
    }

    ProjectInfo byId(const QString& id) { return support::await(ProjectInfo::queryById(*client, cloud::AssetId(id))); }

    // The stream read to its end, or cancelled once `stopAfter` projects came.
    std::pair<QList<ProjectInfo>, ProjectStreamEnd> stream(int stopAfter = -1,
                                                           std::function<void(int)> onEach = nullptr)
    {
        QList<ProjectInfo> seen;
        // The callback refers to locals of this function, which holds because await returns only
        // once the stream has ended.
        const ProjectStreamEnd end = support::await(ProjectInfo::loadProjects(
            client->getEntityQueryService(), [&](const ProjectInfo& p) {
                seen.append(p);
                // Runs after the project is recorded and before the stream goes on, so a test can
                // change the platform between two projects.
                if (onEach)
                    onEach(static_cast<int>(seen.size()));
                // Returning false cancels the stream. With stopAfter 1 the first project is
                // recorded, 1 < 1 is false, and reading stops; a negative value never stops it.
                return stopAfter < 0 || seen.size() < stopAfter;
            }));
        return {seen, end};
    }

    support::LogCapture logs;
};

TEST_F(ProjectLoading, ByIdReadsTheAssetAndItsAttributes)
{
    const QString id = project(1, QStringLiteral("North Bridge"));
    serverAttribute(id, "monitoringType", "边坡");
    serverAttribute(id, "projectCode", "NB-1");
    // A number stored in a text field is read as its text, "42".
    serverAttribute(id, "manager", 42);
    serverAttribute(id, "floorPlans", Json::parse(R"([{"publicLink":"/api/images/public/k","imageWidth":1200}])"));
    serverAttribute(id, "externalAlarmContacts", Json::parse(R"([{"name":"Ada","alarmSeverities":["MAJOR"]}])"));

    const ProjectInfo p = byId(id);
    EXPECT_EQ(p.id.id(), id);
    EXPECT_EQ(p.name, QStringLiteral("North Bridge"));
    EXPECT_EQ(p.monitoringType, QStringLiteral("边坡")) << "kept as stored";
    EXPECT_EQ(p.projectCode, QStringLiteral("NB-1"));
    EXPECT_EQ(p.manager, QStringLiteral("42"));
    EXPECT_FALSE(p.location);
    // The list must be present and filled before firstFloorPlan() is dereferenced below.
    ASSERT_TRUE(p.floorPlans);
    ASSERT_EQ(p.floorPlans->size(), 1);
    EXPECT_EQ(p.firstFloorPlan()->imageWidth, 1200);
    ASSERT_TRUE(p.externalAlarmContacts);
    EXPECT_EQ(p.externalAlarmContacts->first().name, QStringLiteral("Ada"));
}

// Attributes are read even though no asset exists, so the result is a project with an empty name
// rather than an error. Lists that were never stored stay absent.
TEST_F(ProjectLoading, ByIdWithoutAnAssetHasAnEmptyName)
{
    const QString id = uuid('a', 9);
    serverAttribute(id, "projectCode", "X");
    const ProjectInfo p = byId(id);
    EXPECT_EQ(p.name, QString());
    EXPECT_EQ(p.projectCode, QStringLiteral("X"));
    EXPECT_FALSE(p.floorPlans);
    EXPECT_FALSE(p.externalAlarmContacts);
}

// Two kinds of bad data are told apart: text that is not JSON is logged and leaves the list
// absent, while valid JSON with a fractional pixel width makes the whole call fail.
TEST_F(ProjectLoading, ByIdLeavesMalformedListsAbsentButFailsOnAPlanOfWrongKinds)
{
    const QString id = project(1);
    serverAttribute(id, "floorPlans", "not json");
    EXPECT_FALSE(byId(id).floorPlans);
    EXPECT_TRUE(logs.contains(QStringLiteral("解析 floorPlans 失败: ")));

    serverAttribute(id, "floorPlans", Json::parse(R"([{"imageWidth":1.5}])"));
    EXPECT_TRUE(support::failureOf<client::JsonError>(ProjectInfo::queryById(*client, cloud::AssetId(id))));
}

TEST_F(ProjectLoading, ByIdContactsThatCannotBeDecodedAreAbsentAndTheCallSucceeds)
{
    const QString id = project(1, QStringLiteral("P"));
    // Text that does not parse, a list with a number among the contacts, text in place of a
    // boolean, and a severity in lower case. One bad entry loses the whole list, as Ada's row
    // shows.
    const Json stored[] = {Json("[oops"), Json::parse(R"([{"name":"Ada"}, 3])"),
                           Json::parse(R"([{"enabled":"true"}])"), Json::parse(R"([{"alarmSeverities":["major"]}])")};
    for (const Json& value : stored) {
        // Cleared on every turn, so a message left by the previous value cannot satisfy the log
        // check.
        client::clearLogs();
        serverAttribute(id, "externalAlarmContacts", value);
        const ProjectInfo p = byId(id);
        EXPECT_FALSE(p.externalAlarmContacts) << value.dump();
        EXPECT_EQ(p.name, QStringLiteral("P"));
        EXPECT_TRUE(logs.contains(QStringLiteral("解析 externalAlarmContacts 失败: "))) << value.dump();
    }
    // A bare number is not an attempt at a list, so the result is an empty list instead of an
    // absent one.
    serverAttribute(id, "externalAlarmContacts", 7);
    EXPECT_EQ(byId(id).externalAlarmContacts, QList<client::AlarmContact>()) << "another kind counts as none";
}

TEST_F(ProjectLoading, StreamSendsTheProjectQueryExactly)
{
    project(1);
    const auto [seen, end] = stream();
    EXPECT_EQ(end, ProjectStreamEnd::complete);
    ASSERT_EQ(requestsTo(kQuery), 1);
    // Both sides go through parse and dump, so the layout of the literal below does not matter.
    const Json sent = Json::parse(cloud.http().requestsTo(kQuery).first().body.toStdString());
    EXPECT_EQ(sent.dump(), Json::parse(R"({
        "entityFilter":{"type":"assetType","assetTypes":["MonitoringProject"]},
        "keyFilters":[{"key":{"type":"ATTRIBUTE","key":"monitoringType"},"valueType":"STRING",
          "predicate":{"type":"STRING","operation":"EQUAL",
            "value":{"defaultValue":"","dynamicValue":{"sourceType":"CURRENT_USER","sourceAttribute":"temperatureThreshold","inherit":false}},
            "ignoreCase":false}}],
        "pageLink":{"pageSize":20,"page":0,"dynamic":false},
        "entityFields":[{"type":"ENTITY_FIELD","key":"label"}],
        "latestValues":[{"type":"ATTRIBUTE","key":"monitoringType"},{"type":"ATTRIBUTE","key":"projectCode"},
          {"type":"ATTRIBUTE","key":"location"},{"type":"ATTRIBUTE","key":"floorPlans"},
          {"type":"ATTRIBUTE","key":"externalAlarmContacts"},{"type":"ATTRIBUTE","key":"manager"},
          {"type":"ATTRIBUTE","key":"managerPhone"},{"type":"ATTRIBUTE","key":"description"}]})").dump());
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen.first().floorPlans, QList<client::FloorPlan>()) << "never absent in the stream";
    EXPECT_EQ(seen.first().externalAlarmContacts, QList<client::AlarmContact>());
}

// The page size is 20. With 19 projects the first page is short and ends the stream, 20 fill it
// and cost a second, empty query, and 41 take pages of 20, 20 and 1.
TEST_F(ProjectLoading, StreamAsksForANextPageOnlyAfterAFullOne)
{
    struct Case {
        int projects;
        int queries;
    };
    for (const Case c : {Case{19, 1}, Case{20, 2}, Case{41, 3}}) {
        cloud.http().clearRequests();
        // The same ids are stored again for each case, so the projects of earlier cases are
        // replaced and not added to.
        for (int n = 1; n <= c.projects; ++n)
            project(n);
        const auto [seen, end] = stream();
        EXPECT_EQ(end, ProjectStreamEnd::complete);
        EXPECT_EQ(seen.size(), c.projects);
        EXPECT_EQ(requestsTo(kQuery), c.queries) << c.projects << " projects";
        EXPECT_EQ(seen.last().name, QStringLiteral("Project %1").arg(c.projects, 2, 10, QLatin1Char('0')));
    }
}

TEST_F(ProjectLoading, CancellingAfterTheFirstProjectRequestsNothingMore)
{
    // More than one page, so a stream that ignored the cancellation would send a second query.
    for (int n = 1; n <= 25; ++n)
        project(n);
    const auto [seen, end] = stream(1);
    EXPECT_EQ(end, ProjectStreamEnd::cancelled);
    EXPECT_EQ(seen.size(), 1);
    EXPECT_EQ(requestsTo(kQuery), 1);
}

TEST_F(ProjectLoading, AFailureOnTheSecondPageKeepsTheFirstAndEndsAsFailed)
{
    for (int n = 1; n <= 25; ++n)
        project(n);
    const auto [seen, end] = stream(-1, [this](int count) {
        // The 20th project is the last of the first page, so the prepared error meets the request
        // for the second one.
        if (count == 20)
            cloud.failNext("POST", kQuery, support::FakeCloud::errorReply(500, 2, QStringLiteral("boom")));
    });
    EXPECT_EQ(end, ProjectStreamEnd::failed);
    // What was already delivered stays with the caller; the failure shows only in the end value
    // and the log.
    EXPECT_EQ(seen.size(), 20);
    EXPECT_TRUE(logs.contains(QStringLiteral("请求项目(asset)列表失败:")));
}

TEST_F(ProjectLoading, AFailingFirstPageEndsAsFailedWithNothing)
{
    // A project exists, so the empty result below comes from the refused request.
    project(1);
    cloud.failNext("POST", kQuery, support::FakeCloud::forbidden());
    const auto [seen, end] = stream();
    EXPECT_EQ(end, ProjectStreamEnd::failed);
    EXPECT_TRUE(seen.isEmpty());
}

TEST_F(ProjectLoading, APlanOfWrongKindsCostsOnlyThatProjectItsPlans)
{
    for (int n = 1; n <= 5; ++n) {
        const QString id = project(n);
        serverAttribute(id, "floorPlans", Json::parse(R"([{"publicLink":"/api/images/public/k"}])"));
    }
    // Both values replace the good plans stored above. The fractional width, which makes byId()
    // throw, costs this project only its plans here.
    serverAttribute(uuid('a', 3), "floorPlans", Json::parse(R"([{"publicLink":"/x","imageWidth":1.5}])"));
    serverAttribute(uuid('a', 4), "floorPlans", "[broken");
    const auto [seen, end] = stream();
    EXPECT_EQ(end, ProjectStreamEnd::complete);
    // The indexes below follow the numbering from zero, so projects 3 and 4 are seen[2] and
    // seen[3].
    ASSERT_EQ(seen.size(), 5);
    for (int i : {0, 1, 4})
        EXPECT_EQ(seen[i].floorPlans->size(), 1) << i;
    EXPECT_EQ(seen[2].floorPlans, QList<client::FloorPlan>());
    EXPECT_EQ(seen[3].floorPlans, QList<client::FloorPlan>());
    EXPECT_TRUE(logs.contains(QStringLiteral("解析 floorPlans 失败: ")));
}

}  // namespace
