/*
 * Checks the calls made through the ZIV service as the client sends them, and how replies and
 * failures come back. The table runs calls with no reply registered for them and compares the one
 * recorded request by path, exact body and two headers. The tests after it register a reply under
 * a method name and then call that name, covering plain data, a refusal inside a successful HTTP
 * reply, replies sent as text, an empty reply and an HTTP error.
 */
#include "ziv_fixture.h"

#include "cloud/service/change_password.h"

#include <functional>
#include <ostream>

namespace {

using namespace cloud;
using cloud_services_test::kAssetId;
using cloud_services_test::kDeviceId;
using cloud_services_test::ZivFixture;
using cloud_services_test::ZivServices;
using client::Json;
using support::await;
using support::FakeCloud;
using support::FakeResponse;
using support::failureOf;

// ---- what each call posts ------------------------------------------------------------

struct ZivRequestCase {
    const char* name;
    // Gets the whole set of services, so that one table can cover the direct call, the inbox, the
    // preferences and the password change, which needs the client itself.
    std::function<QCoro::Task<>(ZivServices&)> call;
    const char* path;
    const char* body;  // the exact text
};

void PrintTo(const ZivRequestCase& c, std::ostream* os) { *os << c.name; }

class PostsZivCall : public ZivFixture, public testing::WithParamInterface<ZivRequestCase> {};

TEST_P(PostsZivCall, PathAndBody)
{
    const auto& c = GetParam();
    // The log must start empty here, since a request from the client's login would break the
    // expectation of exactly one.
    cloud.http().clearRequests();
    try {
        support::await(c.call(zivServices));
    } catch (const ThingsboardError&) {
        // Nobody serves the method here; only the request matters.
    }
    const auto request = onlyRequest();
    EXPECT_EQ(request.method, QByteArray("POST"));
    EXPECT_EQ(request.path, QString::fromLatin1(c.path));
    EXPECT_EQ(request.body, QByteArray(c.body));
    // The headers are compared by their start, which leaves the token and any parameter after the
    // media type open.
    EXPECT_TRUE(request.header("X-Authorization").startsWith("Bearer "));
    EXPECT_TRUE(request.header("Content-Type").startsWith("application/json"));
}

QStringList twoIds() { return {kAssetId, kDeviceId}; }

// Exactly one leading slash is dropped from a method name: /QevThing__ping goes to
// /r/QevThing__ping, while //QevThing__ping keeps its second slash and goes to /r//QevThing__ping.
// Departments are asked for as one page of 500 from offset 0, and the inbox page has a limit of
// 10, neither of which is passed by the caller here.
const ZivRequestCase kZivRequests[] = {
    {"call_strips_one_leading_slash",
     [](ZivServices& s) -> QCoro::Task<> {
         (void)co_await s.ziv.call(QStringLiteral("/QevThing__ping"), Json::object());
     },
     "/r/QevThing__ping", "{}"},
    {"call_strips_only_one_slash",
     [](ZivServices& s) -> QCoro::Task<> {
         (void)co_await s.ziv.call(QStringLiteral("//QevThing__ping"), Json::object());
     },
     "/r//QevThing__ping", "{}"},
    {"departments_first_500", [](ZivServices& s) -> QCoro::Task<> { (void)co_await s.ziv.getDepartments(); },
     "/r/ZivAuthDept__findPage", R"({"query":{"offset":0,"limit":500}})"},
    {"assign_to_department",
     [](ZivServices& s) -> QCoro::Task<> {
         // The ids are posted in the given order under the one type passed in. The first id is the
         // asset's, yet the body still says DEVICE for both.
         co_await s.ziv.assignEntitiesToDepartment(twoIds(), EntityType::DEVICE, QStringLiteral("dept-7"));
     },
     "/r/QevTbResourceRef__batchAssignByTbEntityId",
     R"({"tbEntityType":"DEVICE","targetDeptId":"dept-7","tbEntityIds":["6f1c2a3e-1b2c-4d5e-8f90-0000000000a1",)"
     R"("6f1c2a3e-1b2c-4d5e-8f90-0000000000d1"]})"},
    {"inbox_page", [](ZivServices& s) -> QCoro::Task<> { (void)co_await s.inbox.getMyInbox(20, true); },
     "/r/QevUmsInbox__getMyInbox", R"({"offset":20,"limit":10,"unreadOnly":true})"},
    {"mark_read", [](ZivServices& s) -> QCoro::Task<> { (void)co_await s.inbox.markRead(QStringLiteral("in-1")); },
     "/r/QevUmsInbox__markRead", R"({"inboxId":"in-1"})"},
    {"mark_all_read", [](ZivServices& s) -> QCoro::Task<> { (void)co_await s.inbox.markAllRead(); },
     "/r/QevUmsInbox__markAllRead", "{}"},
    {"unread_count", [](ZivServices& s) -> QCoro::Task<> { (void)co_await s.inbox.getUnreadCount(); },
     "/r/QevUmsInbox__getInboxConnectInfo", "{}"},
    {"preferences", [](ZivServices& s) -> QCoro::Task<> { (void)co_await s.preferences.getMyPreferences(); },
     "/r/QevUserPreference__qev_getMyPreferences", "{}"},
    {"put_preference",
     [](ZivServices& s) -> QCoro::Task<> {
         // The member z stands before a both here and in the expected body, so the order of a
         // stored value has to survive parsing and posting. A JSON type that sorts its keys would
         // fail this row.
         const Json value = Json::parse(R"({"z":1,"a":[true]})");
         co_await s.preferences.putMyPreference(QStringLiteral("chart.range"), value);
     },
     "/r/QevUserPreference__qev_putMyPreference", R"({"key":"chart.range","value":{"z":1,"a":[true]}})"},
    {"delete_preference",
     [](ZivServices& s) -> QCoro::Task<> {
         (void)co_await s.preferences.deleteMyPreference(QStringLiteral("chart.range"));
     },
     "/r/QevUserPreference__qev_deleteMyPreference", R"({"key":"chart.range"})"},
    {"change_password",
     [](ZivServices& s) -> QCoro::Task<> {
         // A free function that works on the client and not on a service. The quotes in the old
         // password must arrive escaped, and both passwords sit one level down, under data.
         co_await changePassword(s.client, QStringLiteral("old \"pw\""), QStringLiteral("n3w"));
     },
     "/r/ZivAuthUser__qev_changeMyPassword", R"({"data":{"oldPassword":"old \"pw\"","newPassword":"n3w"}})"},
};

INSTANTIATE_TEST_SUITE_P(Calls, PostsZivCall, testing::ValuesIn(kZivRequests),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- call: replies through the client ----------------------------------------------------

TEST_F(ZivFixture, CallGivesTheDataOfTheReply)
{
    cloud.serveZiv(QStringLiteral("QevThing__get"), FakeCloud::zivOk(Json::parse(R"({"k":[1,2]})")));
    EXPECT_EQ(await(zivServices.ziv.call(QStringLiteral("QevThing__get"), Json::object())), Json::parse(R"({"k":[1,2]})"));
}

TEST_F(ZivFixture, RefusalInsideA200IsAThingsboardError)
{
    // The 500 is a status inside the reply body, yet it ends up in the error's status field. The
    // message is trimmed on the way, and the error code stays general.
    cloud.serveZiv(QStringLiteral("QevThing__get"), FakeCloud::zivRefusal(500, QStringLiteral(" No such thing ")));
    const auto failure = failureOf<ThingsboardError>(zivServices.ziv.call(QStringLiteral("QevThing__get"), Json::object()));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->message, QStringLiteral("No such thing"));
    EXPECT_EQ(failure->status, 500);
    EXPECT_EQ(failure->errorCode, ThingsBoardErrorCode::general);
}

TEST_F(ZivFixture, PlainTextRepliesAreDecodedAndBadTextFails)
{
    // The reply arrives as text, is decoded once and then unwrapped like an object, which leaves
    // the data "v".
    cloud.serveZiv(QStringLiteral("QevThing__text"), FakeResponse::text(R"({"status":0,"data":"v"})"));
    EXPECT_EQ(await(zivServices.ziv.call(QStringLiteral("QevThing__text"), Json::object())), Json("v"));

    // unwrapZivReply on its own raises a JsonError for this text. Through call it must come out as
    // a ThingsboardError, so that callers have one type to catch.
    cloud.serveZiv(QStringLiteral("QevThing__bad"), FakeResponse::text("<html>bad gateway</html>"));
    const auto failure = failureOf<ThingsboardError>(zivServices.ziv.call(QStringLiteral("QevThing__bad"), Json::object()));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->errorCode, ThingsBoardErrorCode::general);
}

TEST_F(ZivFixture, EmptyReplyIsNone)
{
    // An empty body counts as success with a null result, although an empty text is not valid JSON
    // and could not be decoded.
    cloud.serveZiv(QStringLiteral("QevThing__empty"), FakeCloud::emptyOk());
    EXPECT_TRUE(await(zivServices.ziv.call(QStringLiteral("QevThing__empty"), Json::object())).is_null());
}

TEST_F(ZivFixture, HttpFailureKeepsTheClientsError)
{
    // Here HTTP itself refuses, so the client's own mapping applies and gives permissionDenied. A
    // 403 inside a reply body would give the general code instead.
    cloud.serveZiv(QStringLiteral("QevThing__get"), FakeCloud::forbidden());
    const auto failure = failureOf<ThingsboardError>(zivServices.ziv.call(QStringLiteral("QevThing__get"), Json::object()));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->errorCode, ThingsBoardErrorCode::permissionDenied);
    EXPECT_EQ(failure->status, 403);
}

}  // namespace
