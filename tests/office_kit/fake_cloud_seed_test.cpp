// The fake cloud's seed file, read through the platform's own paths: the office
// screens can be tried against it by hand.

#include "support/await.h"
#include "support/fake_cloud.h"
#include "support/fake_clock.h"

#include "base/net/http_transport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using client::Json;
using support::FakeCloud;

class SeededCloud : public testing::Test {
protected:
    SeededCloud() { refused = cloud.loadSeedFile(QStringLiteral(QUORVANE_TESTS_DIR "/support/fake_cloud_seed.json")); }

    Json post(const QString& path, const Json& body)
    {
        client::OutgoingRequest request;
        request.method = "POST";
        request.url = cloud.baseUrl().resolved(QUrl(path));
        request.headers = {{"Content-Type", "application/json"},
                           {"X-Authorization", "Bearer " + token.toUtf8()}};
        request.body = QByteArray::fromStdString(body.dump());
        client::HttpPolicy policy;
        policy.useProxy = false;
        policy.maxBodyBytes = client::kCloudReplyCap;
        const client::HttpReply reply = support::await(transport.send(std::move(request), policy));
        return client::json::tryParse(reply.rawBody).value_or(Json());
    }
    Json ziv(const char* method, const Json& arguments) { return post(QStringLiteral("/r/") + method, arguments)["data"]; }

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
    ASSERT_EQ(page["items"].size(), 2u);
    EXPECT_EQ(page["hasMore"], false);

    Json mark = Json::object();
    mark["inboxId"] = "m0000001";
    EXPECT_EQ(ziv("QevUmsInbox__markRead", mark), true);
    EXPECT_EQ(ziv("QevUmsInbox__getMyInbox", query)["items"].size(), 1u);
    EXPECT_EQ(ziv("QevUmsInbox__markAllRead", Json::object()), 1);
    EXPECT_EQ(ziv("QevUmsInbox__getInboxConnectInfo", Json::object())["unreadCount"], 0);
    query["unreadOnly"] = false;
    query["limit"] = 2;
    page = ziv("QevUmsInbox__getMyInbox", query);
    EXPECT_EQ(page["items"].size(), 2u);
    EXPECT_EQ(page["hasMore"], true);
}

TEST_F(SeededCloud, WorkOrdersAndPreferences)
{
    Json find = Json::object();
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
    EXPECT_EQ(ziv("QevUserPreference__qev_getMyPreferences", Json::object()),
              Json::parse(R"({"favouriteProject": "a0000000-0000-4000-8000-000000000001", "language": "ru"})"));
}

TEST(FakeCloudSeed, RefusesAMisshapenSeed)
{
    const char* const rows[] = {R"([])", R"({"alarms": {}})", R"({"preferences": []})",
                                R"({"attributes": [{"entityType": "DEVICE"}]})"};
    for (const char* row : rows) {
        SCOPED_TRACE(row);
        FakeCloud cloud;
        EXPECT_FALSE(cloud.loadSeed(Json::parse(row)).isEmpty());
    }
}

}  // namespace
