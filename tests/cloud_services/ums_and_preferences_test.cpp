/*
 * Checks how inbox, preference and password calls turn loosely typed replies into results. A test
 * sets the reply for a named call with serveZiv, awaits the service method and compares the
 * outcome, so the tables record which JSON values count as true, as a number or as nothing. The
 * password tests also capture log and console output around the call and search it for both
 * passwords.
 */
#include "ziv_fixture.h"

#include "cloud/service/change_password.h"

#include "support/log_capture.h"

#include <QDateTime>

#include <functional>
#include <ostream>

namespace {

using namespace cloud;
using cloud_services_test::ZivFixture;
using client::Json;
using support::await;
using support::FakeCloud;
using support::FakeResponse;
using support::failureOf;

// ---- the inbox ------------------------------------------------------------------------------

TEST_F(ZivFixture, InboxItemsAndTheirFallbacks)
{
    // A date text without a zone is read as local time, so the expected value is built from local
    // time too and holds in whichever zone the tests run.
    const QString localText = QStringLiteral("2024-03-05 08:30:00");
    const qint64 localMs = QDateTime(QDate(2024, 3, 5), QTime(8, 30), Qt::LocalTime).toMSecsSinceEpoch();
    // Eight elements go in and four come out. An inboxId is trimmed and preferred over id, and a
    // null one gives way to id. Dropped are the entry with only a title, the one with a blank
    // inboxId, the string and the number.
    Json items = Json::parse(R"([
        {"inboxId":" in-1 ","id":"ignored","title":" Alarm ","content":"Crack","level":3,"createdAt":1700000000000,
         "readFlag":1,"bizType":"ALARM"},
        {"inboxId":null,"id":"in-2","createdAt":"1700000000123","readFlag":"TRUE"},
        {"id":"in-3","createdTime":"","readFlag":"maybe"},
        {"id":"in-4","createdAt":null,"createdTime":"next Tuesday","readFlag":false},
        {"title":"no id"},
        {"inboxId":"   "},
        "not an object",
        17
    ])");
    // Fills the empty createdTime of in-3, which has no createdAt, so this item shows the one
    // standing in for the other.
    items[2]["createdTime"] = client::str(localText);
    Json data = Json::object();
    data["items"] = items;
    data["hasMore"] = "true";
    data["total"] = 9;
    data["unreadCount"] = 4;
    cloud.serveZiv(QStringLiteral("QevUmsInbox__getMyInbox"), FakeCloud::zivOk(data));

    const auto page = await(zivServices.inbox.getMyInbox(0, false));
    EXPECT_TRUE(page.hasMore);
    ASSERT_EQ(page.items.size(), 4);
    EXPECT_EQ(page.received, 8) << "the left-out elements still moved the platform's offset";
    const auto& first = page.items[0];
    EXPECT_EQ(first.id, QStringLiteral("in-1"));
    EXPECT_EQ(first.title, QStringLiteral("Alarm"));
    EXPECT_EQ(first.content, QStringLiteral("Crack"));
    EXPECT_EQ(first.level, QStringLiteral("3"));
    EXPECT_EQ(first.createdAt, 1700000000000LL);
    EXPECT_TRUE(first.readFlag);
    EXPECT_EQ(page.items[1].id, QStringLiteral("in-2"));
    EXPECT_EQ(page.items[1].createdAt, 1700000000123LL);
    EXPECT_TRUE(page.items[1].readFlag);
    EXPECT_EQ(page.items[2].createdAt, localMs);
    EXPECT_FALSE(page.items[2].readFlag);
    // A null createdAt and a text that is no date give 0; the item itself is kept.
    EXPECT_EQ(page.items[3].createdAt, 0);
    EXPECT_EQ(page.items[3].title, QString());
}

TEST_F(ZivFixture, InboxRepliesThatAreNoPage)
{
    // None of these holds an items array, and "later" is no truth value, so the result is an empty
    // page with nothing to follow, not a failure.
    for (const char* data : {"null", "[1,2]", R"({"items":{"id":"x"},"hasMore":"later"})", R"("page")"}) {
        cloud.serveZiv(QStringLiteral("QevUmsInbox__getMyInbox"), FakeCloud::zivOk(Json::parse(data)));
        const auto page = await(zivServices.inbox.getMyInbox(10, true));
        EXPECT_TRUE(page.items.isEmpty()) << data;
        EXPECT_FALSE(page.hasMore) << data;
    }
}

// One reply value read three ways: as a truth value, as a count, and as a count nested in an
// object.
struct ReadCase {
    const char* reply;  // the "data" of the reply
    bool markRead;
    qint64 markAll;
    qint64 unread;  // for {"unreadCount": reply}
};

TEST_F(ZivFixture, InboxCountsAndTruthValues)
{
    // Truth and count follow separate rules: true is a truth but counts 0, the text "12" counts 12
    // but is not true, and the number 7.9 is true and is cut to 7.
    const ReadCase cases[] = {
        {"1", true, 1, 1},          {R"("1")", true, 1, 1},       {"true", true, 0, 0},
        {R"("yes")", false, 0, 0},  {"0", false, 0, 0},           {"null", false, 0, 0},
        {R"(" TRUE ")", true, 0, 0}, {"7.9", true, 7, 7},         {R"("12")", false, 12, 12},
        {"{}", false, 0, 0},
    };
    for (const auto& c : cases) {
        const Json value = Json::parse(c.reply);
        Json info = Json::object();
        info["unreadCount"] = value;
        info["wsUrl"] = "ignored";
        cloud.serveZiv(QStringLiteral("QevUmsInbox__markRead"), FakeCloud::zivOk(value));
        cloud.serveZiv(QStringLiteral("QevUmsInbox__markAllRead"), FakeCloud::zivOk(value));
        cloud.serveZiv(QStringLiteral("QevUmsInbox__getInboxConnectInfo"), FakeCloud::zivOk(info));
        EXPECT_EQ(await(zivServices.inbox.markRead(QStringLiteral("in-1"))), c.markRead) << c.reply;
        EXPECT_EQ(await(zivServices.inbox.markAllRead()), c.markAll) << c.reply;
        EXPECT_EQ(await(zivServices.inbox.getUnreadCount()), c.unread) << c.reply;
    }
}

TEST_F(ZivFixture, UnreadCountMissingIsZero)
{
    // The first reply is an object without the count; the other two are no objects at all.
    for (const char* data : {R"({"wsUrl":"x"})", "5", "null"}) {
        cloud.serveZiv(QStringLiteral("QevUmsInbox__getInboxConnectInfo"), FakeCloud::zivOk(Json::parse(data)));
        EXPECT_EQ(await(zivServices.inbox.getUnreadCount()), 0) << data;
    }
}

// ---- preferences --------------------------------------------------------------------------

TEST_F(ZivFixture, PreferencesAreTheReplyObject)
{
    cloud.serveZiv(QStringLiteral("QevUserPreference__qev_getMyPreferences"),
                   FakeCloud::zivOk(Json::parse(R"({"b":{"x":1},"a":"2"})")));
    const Json preferences = await(zivServices.preferences.getMyPreferences());
    // Comparing the dumped text also fixes the member order: b stays ahead of a, as it arrived.
    EXPECT_EQ(client::json::dump(preferences), QByteArray(R"({"b":{"x":1},"a":"2"})"));

    // A reply that is no object becomes an empty object and is not reported as an error.
    for (const char* data : {"null", "[]", R"("prefs")"}) {
        cloud.serveZiv(QStringLiteral("QevUserPreference__qev_getMyPreferences"), FakeCloud::zivOk(Json::parse(data)));
        EXPECT_EQ(await(zivServices.preferences.getMyPreferences()), Json::object()) << data;
    }
}

TEST_F(ZivFixture, DeletedPreferenceTruth)
{
    // Stricter than markRead, where 7.9 counts as true: here the text, trimmed and in either case,
    // must be true or 1. An object is not searched for a deleted member.
    struct Case {
        const char* reply;
        bool deleted;
    };
    // Numbers count by their text here: 1 is true, 2 and 1.0 are not.
    const Case cases[] = {{"true", true},   {"false", false},  {R"("TRUE")", true}, {R"(" 1 ")", true},
                          {"1", true},      {"2", false},      {"1.0", false},      {"null", false},
                          {R"("yes")", false}, {R"({"deleted":true})", false}};
    for (const auto& c : cases) {
        cloud.serveZiv(QStringLiteral("QevUserPreference__qev_deleteMyPreference"), FakeCloud::zivOk(Json::parse(c.reply)));
        EXPECT_EQ(await(zivServices.preferences.deleteMyPreference(QStringLiteral("k"))), c.deleted) << c.reply;
    }
}

// ---- password change ----------------------------------------------------------------------

const QString kChangePassword = QStringLiteral("ZivAuthUser__qev_changeMyPassword");
// Distinctive texts, so that a match in captured output points to the password and not to ordinary
// wording.
const QString kOld = QStringLiteral("Old-Secret-4711");
const QString kNew = QStringLiteral("New-Secret-0815");

struct PasswordCase {
    const char* name;
    // A function, so the reply is built when the test runs and not while the static table is
    // initialized.
    std::function<FakeResponse()> reply;
    const char* message;  // nullptr: the change succeeds
};

// GoogleTest finds this by argument-dependent lookup and prints the case name where it would
// otherwise dump the bytes of the struct.
void PrintTo(const PasswordCase& c, std::ostream* os) { *os << c.name; }

class ChangesPassword : public ZivFixture, public testing::WithParamInterface<PasswordCase> {};

TEST_P(ChangesPassword, OutcomeAndNoPasswordInAnyLog)
{
    const auto& c = GetParam();
    cloud.serveZiv(kChangePassword, c.reply());
    // Both captures have to exist before the call, or output written during it would be missed.
    support::LogCapture logs;
    support::ConsoleCapture console;
    if (!c.message) {
        await(changePassword(*client, kOld, kNew));
    } else {
        const auto failure = failureOf<ThingsboardError>(changePassword(*client, kOld, kNew));
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->message, QString::fromUtf8(c.message));
        // The error text is checked as well, since whoever receives the error may print it.
        EXPECT_FALSE(failure->toString().contains(kOld));
        EXPECT_FALSE(failure->toString().contains(kNew));
    }
    const QString printed = console.take();
    for (const QString& secret : {kOld, kNew}) {
        EXPECT_FALSE(logs.contains(secret)) << logs.joined().toStdString();
        EXPECT_FALSE(printed.contains(secret)) << printed.toStdString();
    }
    // Proves that the old password went out in the request, in the failing cases too, so its
    // absence from the logs does not come from its never having been used.
    EXPECT_EQ(onlyCall(kChangePassword)["data"]["oldPassword"], client::str(kOld));
}

// A message in the reply is passed on, whether it came with a refusal or an HTTP error. A reply
// with only a code has none, so a fixed text takes its place.
const PasswordCase kPasswordCases[] = {
    {"accepted", [] { return FakeCloud::zivOk(Json()); }, nullptr},
    {"refused_inside_a_200", [] { return FakeCloud::zivRefusal(400, QStringLiteral("Old password is wrong")); },
     "Old password is wrong"},
    {"refused_by_code_only", [] { return FakeResponse::json(Json::parse(R"({"code":"PWD_WEAK"})")); },
     "Ziv request failed"},
    {"http_error", [] { return FakeCloud::errorReply(500, 2, QStringLiteral("Internal error")); }, "Internal error"},
};

// GoogleTest accepts only letters, digits and underscores in these names and needs them to be
// unique, so the case names must keep to that.
INSTANTIATE_TEST_SUITE_P(Replies, ChangesPassword, testing::ValuesIn(kPasswordCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
