// The fake cloud's seed file, read through the platform's own paths: the office
// screens can be tried against it by hand.

#include "support/await.h"
#include "support/fake_cloud.h"
#include "support/fake_cloud_parts.h"
#include "support/fake_clock.h"

#include "base/net/http_transport.h"
#include "cloud/model/workorder_view.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using client::Json;
using support::FakeCloud;

class SeededCloud : public testing::Test {
protected:
    // The body runs after the members are set up, so the token is issued before the seed is
    // loaded. A refusal is kept as text, because ASSERT cannot be used in a constructor; the first
    // test checks it.
    SeededCloud() { refused = cloud.loadSeedFile(QStringLiteral(QUORVANE_TESTS_DIR "/support/fake_cloud_seed.json")); }

    Json post(const QString& path, const Json& body) { return send("POST", path, body); }

    // Sends one authorised request and hands back the parsed body. The status is not looked at, so
    // a refused call shows only through what its body holds or lacks.
    Json send(const QByteArray& method, const QString& path, const Json& body = Json())
    {
        client::OutgoingRequest request;
        request.method = method;
        request.url = cloud.baseUrl().resolved(QUrl(path));
        request.headers = {{"Content-Type", "application/json"},
                           {"X-Authorization", "Bearer " + token.toUtf8()}};
        // The default Json is null and means no body at all, as for DELETE; an empty object is
        // still sent as {}.
        if (!body.is_null())
            request.body = QByteArray::fromStdString(body.dump());
        client::HttpPolicy policy;
        // Keeps a proxy set up on the machine from standing between the test and the fake.
        policy.useProxy = false;
        policy.maxBodyBytes = client::kCloudReplyCap;
        const client::HttpReply reply = support::await(transport.send(std::move(request), policy));
        // A body that does not parse becomes null instead of an exception.
        return client::json::tryParse(reply.rawBody).value_or(Json());
    }
    Json ziv(const char* method, const Json& arguments) { return post(QStringLiteral("/r/") + method, arguments)["data"]; }

    // The order matters: cloud and transport are built on the clock, and token is drawn from
    // cloud, so each is declared after what it needs and destroyed before it.
    support::FakeClock clock;
    FakeCloud cloud{clock};
    QString refused;
    QString token = cloud.issueTokens().token;
    client::HttpTransport transport{clock};
};

TEST_F(SeededCloud, HoldsTheProjectWithItsDevicesAndAlarms)
{
    ASSERT_TRUE(refused.isEmpty()) << refused.toStdString();
    ASSERT_TRUE(cloud.asset(QStringLiteral("a0000000-0000-4000-8000-000000000001")));
    EXPECT_TRUE(cloud.device(QStringLiteral("d0000000-0000-4000-8000-000000000002")));
    EXPECT_TRUE(cloud.alarm(QStringLiteral("e0000000-0000-4000-8000-000000000001")));
    // value() with a default keeps a relation whose "from" has no id from throwing; it just does
    // not count.
    const auto project = [](const Json& r) { return r["from"].value("id", "") == "a0000000-0000-4000-8000-000000000001"; };
    EXPECT_EQ(std::count_if(cloud.relations().begin(), cloud.relations().end(), project), 9);
    EXPECT_TRUE(cloud.attribute(QStringLiteral("DEVICE"), QStringLiteral("d0000000-0000-4000-8000-000000000001"),
                                QStringLiteral("SERVER_SCOPE"), QStringLiteral("floorPlanMarker")));
}

TEST_F(SeededCloud, InboxPagesAndMarksRead)
{
    Json query = Json::object();
    query["offset"] = 0;
    query["limit"] = 10;
    query["unreadOnly"] = true;
    Json page = ziv("QevUmsInbox__getMyInbox", query);
    // Two unread entries fit the limit of 10, so there is no further page.
    ASSERT_EQ(page["items"].size(), 2u);
    EXPECT_EQ(page["hasMore"], false);

    Json mark = Json::object();
    mark["inboxId"] = "m0000001";
    // The counts follow from each other: of two unread entries one is marked by id, which leaves
    // one; markAllRead returns how many it changed, 1, and leaves 0.
    EXPECT_EQ(ziv("QevUmsInbox__markRead", mark), true);
    EXPECT_EQ(ziv("QevUmsInbox__getMyInbox", query)["items"].size(), 1u);
    EXPECT_EQ(ziv("QevUmsInbox__markAllRead", Json::object()), 1);
    EXPECT_EQ(ziv("QevUmsInbox__getInboxConnectInfo", Json::object())["unreadCount"], 0);
    query["unreadOnly"] = false;
    // Read entries are listed too now, and there are more than two in all, so a page of 2 reports
    // more to come.
    query["limit"] = 2;
    page = ziv("QevUmsInbox__getMyInbox", query);
    EXPECT_EQ(page["items"].size(), 2u);
    EXPECT_EQ(page["hasMore"], true);
}

TEST_F(SeededCloud, WorkOrdersAndPreferences)
{
    Json find = Json::object();
    // Offset 1 skips the first of two orders; total still counts both.
    find["query"] = Json::parse(R"({"offset": 1, "limit": 20})");
    const Json page = ziv("QevWorkorder__findPageWithUsers", find);
    ASSERT_EQ(page["items"].size(), 1u);
    EXPECT_EQ(page["total"], 2);
    Json id = Json::object();
    id["id"] = "w0000001";
    EXPECT_EQ(ziv("QevWorkorder__getDetail", id)["code"], "WO-0001");

    Json put = Json::object();
    put["key"] = "language";
    put["value"] = "ru";
    (void)ziv("QevUserPreference__qev_putMyPreference", put);
    Json removed = Json::object();
    removed["key"] = "theme";
    EXPECT_EQ(ziv("QevUserPreference__qev_deleteMyPreference", removed), true);
    // The whole map is compared: theme is gone, language is ru, and favouriteProject, which no
    // call touched, is still there.
    EXPECT_EQ(ziv("QevUserPreference__qev_getMyPreferences", Json::object()),
              Json::parse(R"({"favouriteProject": "a0000000-0000-4000-8000-000000000001", "language": "ru"})"));
}

// The list and the detail name the creator as the department knows the user, also
// of a work order made here; the app reads its label from it.
TEST_F(SeededCloud, WorkOrdersNameTheirCreator)
{
    // The order made below has to carry this id as its creator, like the two seeded ones; together
    // they are the three listed.
    cloud.user["userId"] = "u0000001";
    Json made = Json::object();
    made["data"] = Json::parse(R"({"title": "Tighten the mount", "workorderType": "GENERAL"})");
    const Json created = ziv("QevWorkorder__createWorkorder", made);
    ASSERT_TRUE(created.contains("id")) << created.dump();
    Json find = Json::object();
    find["query"] = Json::parse(R"({"offset": 0, "limit": 20})");
    const Json page = ziv("QevWorkorder__findPageWithUsers", find);
    ASSERT_EQ(page["items"].size(), 3u);
    for (const Json& item : page["items"]) {
        SCOPED_TRACE(item.dump());
        const cloud::WorkorderView view = cloud::WorkorderView::fromJson(item);
        ASSERT_TRUE(view.creator);
        EXPECT_EQ(view.creator->userId, QStringLiteral("u0000001"));
        EXPECT_EQ(view.creator->label(), QStringLiteral("Field Engineer"));
        EXPECT_EQ(view.creator->email, std::optional<QString>(QStringLiteral("engineer@example.com")));
    }
    // One seeded order and the new one, since list and detail are separate calls that must name
    // the creator alike.
    for (const Json& id : {Json("w0000001"), created["id"]}) {
        Json asked = Json::object();
        asked["id"] = id;
        const cloud::WorkorderView detail = cloud::WorkorderView::fromJson(ziv("QevWorkorder__getDetail", asked));
        ASSERT_TRUE(detail.creator) << id.dump();
        EXPECT_EQ(detail.creator->label(), QStringLiteral("Field Engineer"));
    }
}

// An assignee or collaborator added is listed among the detail's people of that
// role, as the department knows the user; removed, no longer.
TEST_F(SeededCloud, AddedPeopleAreListedByRole)
{
    cloud.user["userId"] = "u0000001";
    cloud.user["roles"] = Json::array({"qev-region-admin"});
    Json asked = Json::object();
    asked["id"] = "w0000001";
    // Applies one action and then reads the detail afresh, so the checks see what the cloud stored
    // and not the action's own reply.
    const auto act = [&](const char* op, const char* role) {
        Json action = Json::object();
        action["id"] = "w0000001";
        action["data"] = {{"op", op}, {"refRole", role}, {"entityType", "USER"}, {"entityId", "u0000002"}};
        (void)ziv("QevWorkorder__applyRefAction", action);
        return cloud::WorkorderView::fromJson(ziv("QevWorkorder__getDetail", asked));
    };
    cloud::WorkorderView detail = act("ADD", "ASSIGNEE");
    ASSERT_EQ(detail.assignees.size(), 1);
    EXPECT_EQ(detail.assignees[0].label(), QStringLiteral("Site Inspector"));
    EXPECT_TRUE(detail.collaborators.isEmpty());
    // The same user now holds both roles, as two separate refs.
    detail = act("ADD", "COLLABORATOR");
    ASSERT_EQ(detail.collaborators.size(), 1);
    EXPECT_EQ(detail.collaborators[0].userId, QStringLiteral("u0000002"));
    // Only the ref whose role matches goes: two refs become one and the collaborator stays.
    detail = act("REMOVE", "ASSIGNEE");
    EXPECT_TRUE(detail.assignees.isEmpty());
    EXPECT_EQ(detail.collaborators.size(), 1);
    EXPECT_EQ(detail.refs.size(), 1);
}

// A deleted asset takes its relations, from it and to it, with it.
TEST_F(SeededCloud, DeletingAnAssetDropsItsRelations)
{
    const std::string project = "a0000000-0000-4000-8000-000000000001";
    // Looks at both ends; a relation from an asset to itself would count once.
    const auto touches = [&](const std::string& id) {
        return std::count_if(cloud.relations().begin(), cloud.relations().end(), [&](const Json& r) {
            return r["from"].value("id", "") == id || r["to"].value("id", "") == id;
        });
    };
    const qsizetype before = cloud.relations().size();
    const auto held = touches(project);
    // With no relations to begin with, the checks after the delete would prove nothing.
    ASSERT_GT(held, 0);
    // A relation into the project as well.
    Json into = Json::object();
    into["from"] = support::fake_cloud::idObject(QStringLiteral("DEVICE"), QStringLiteral("d0000000-0000-4000-8000-000000000001"));
    into["to"] = support::fake_cloud::idObject(QStringLiteral("ASSET"), client::qs(project));
    into["type"] = "Manages";
    cloud.putRelation(into);
    (void)send("DELETE", QStringLiteral("/api/asset/") + client::qs(project));
    EXPECT_FALSE(cloud.asset(client::qs(project)));
    EXPECT_EQ(touches(project), 0);
    // The added relation cancels out: the total had grown to before + 1 and those touching the
    // project to held + 1, so (before + 1) - (held + 1) = before - held are left.
    EXPECT_EQ(cloud.relations().size(), before - held);
}

TEST(FakeCloudSeed, RefusesAMisshapenSeed)
{
    // In turn: a list at the top, alarms as an object, preferences as a list, and an attribute
    // with nothing but its entityType.
    const char* const rows[] = {R"([])", R"({"alarms": {}})", R"({"preferences": []})",
                                R"({"attributes": [{"entityType": "DEVICE"}]})"};
    for (const char* row : rows) {
        SCOPED_TRACE(row);
        // A new cloud for each row, so one refused seed cannot affect the next.
        FakeCloud cloud;
        EXPECT_FALSE(cloud.loadSeed(Json::parse(row)).isEmpty());
    }
}

}  // namespace
