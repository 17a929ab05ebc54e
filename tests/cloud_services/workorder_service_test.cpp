/*
 * Checks the workorder service against a fake cloud from two sides: what its calls post and how
 * replies are read. The table cases run one service call, put up with the error of a method that
 * has no reply registered, and compare the single recorded request with an exact path and body
 * text. The later tests register a reply under a remote method name and then await the call, so
 * the registration has to come first. Both halves use the services and the fake cloud that the
 * shared fixture holds.
 */
#include "ziv_fixture.h"

#include <functional>
#include <ostream>

namespace {

using namespace cloud;
using cloud_services_test::kAlarmId;
using cloud_services_test::ZivFixture;
using cloud_services_test::ZivServices;
using client::Json;
using support::await;
using support::FakeCloud;
using support::failureOf;

// ---- what each method posts -------------------------------------------------------------

struct WorkorderRequestCase {
    const char* name;
    // Takes the service as a parameter because the table is a namespace-level constant, built
    // before a fixture object exists. The common Task<> type lets calls with different result
    // types share one column; the lambdas drop their results with a void cast where there is one.
    std::function<QCoro::Task<>(WorkorderService&)> call;
    const char* method;
    const char* body;  // the exact text
};

// GoogleTest finds this overload by argument-dependent lookup and prints the row's name. Without
// it a failing parameter would be shown as raw bytes.
void PrintTo(const WorkorderRequestCase& c, std::ostream* os) { *os << c.name; }

class PostsWorkorderCall : public ZivFixture, public testing::WithParamInterface<WorkorderRequestCase> {};

TEST_P(PostsWorkorderCall, MethodAndBody)
{
    const auto& c = GetParam();
    // Requests recorded while the fixture was set up would otherwise count, and the check below
    // expects exactly one.
    cloud.http().clearRequests();
    try {
        // Just ThingsboardError is swallowed. An exception of another type still escapes and fails
        // the test.
        support::await(c.call(zivServices.workorders));
    } catch (const ThingsboardError&) {
        // Nobody serves the method here; only the request matters.
    }
    const auto request = onlyRequest();
    EXPECT_EQ(request.method, QByteArray("POST"));
    EXPECT_EQ(request.path, QStringLiteral("/r/") + QString::fromLatin1(c.method));
    // Compared as bytes and not as parsed JSON, so member order and the choice between leaving a
    // member out and sending null are part of the expectation.
    EXPECT_EQ(request.body, QByteArray(c.body));
}

// The expected body turns this search into an "and" of two "or" groups: the text matched by
// contains against title, description and id, and one eq test for each of the three statuses. A
// workorder thus has to match the text in one of the fields and also be in one of the statuses.
WorkorderSearch notClosed()
{
    WorkorderSearch search;
    search.searchText = QStringLiteral("crack");
    search.statuses = QStringList{QStringLiteral("OPEN"), QStringLiteral("PROCESSING"), QStringLiteral("WAIT_ACCEPTANCE")};
    return search;
}

// Sets the optional parts of a creation except the description, which the expected body still
// carries as null.
WorkorderCreateRequest fullCreate()
{
    WorkorderCreateRequest r;
    r.workorderType = QStringLiteral("ALARM_PROCESSING");
    r.title = QStringLiteral("Check P3");
    // The explicit length covers the five bytes 0x89, P, N, G and 0xff; the first escape ends at P
    // because that is no hex digit. They encode to iVBOR/8=, so the row also pins the slash of the
    // standard Base64 alphabet and the padding.
    r.attachment = WorkorderAttachmentRequest{QStringLiteral("a.png"), QByteArray("\x89PNG\xff", 5).toBase64()};
    r.refs.append({QStringLiteral("RELATED"), QStringLiteral("ALARM"), kAlarmId});
    return r;
}

// An update sends what is set and nothing else: the expected data holds the title alone. Creation
// differs, since it posts an unset type or description as null. Sending null here as well would
// change the meaning of the body from "not mentioned" to an explicit value.
WorkorderUpdateRequest titleOnly()
{
    WorkorderUpdateRequest r;
    r.title = QStringLiteral("Renamed");
    return r;
}

// The rows also pin values the caller does not pass: a limit of 20, createTime descending for
// workorders, and page 1 of 20 for users. The keyword rows show the trimming: "  ada " is posted
// as ada, while a keyword of blanks gives the same body as no keyword, with the member left out.
// Long bodies are adjacent raw literals, which are joined with nothing in between, so a comma at a
// seam has to stand inside one of the pieces.
const WorkorderRequestCase kWorkorderRequests[] = {
    {"find_without_filter",
     [](WorkorderService& s) -> QCoro::Task<> {
         (void)co_await s.findWorkorders(WorkorderSearch(), 40);
     },
     "QevWorkorder__findPageWithUsers",
     R"({"query":{"offset":40,"limit":20,"orderBy":[{"name":"createTime","desc":true}]}})"},
    {"find_with_filter",
     [](WorkorderService& s) -> QCoro::Task<> { (void)co_await s.findWorkorders(notClosed(), 0); },
     "QevWorkorder__findPageWithUsers",
     R"({"query":{"offset":0,"limit":20,"filter":{"$type":"and","$body":[{"$type":"or","$body":[)"
     R"({"$type":"contains","name":"title","value":"crack"},{"$type":"contains","name":"description","value":"crack"},)"
     R"({"$type":"contains","name":"id","value":"crack"}]},{"$type":"or","$body":[)"
     R"({"$type":"eq","name":"status","value":"OPEN"},{"$type":"eq","name":"status","value":"PROCESSING"},)"
     R"({"$type":"eq","name":"status","value":"WAIT_ACCEPTANCE"}]}]},"orderBy":[{"name":"createTime","desc":true}]}})"},
    {"detail", [](WorkorderService& s) -> QCoro::Task<> { (void)co_await s.getWorkorderDetail(QStringLiteral("wo-1")); },
     "QevWorkorder__getDetail", R"({"id":"wo-1"})"},
    {"set_status",
     [](WorkorderService& s) -> QCoro::Task<> {
         // A named local lives in the coroutine frame until the awaited call is done, so the
         // request stays valid across the suspension even when it is taken by reference.
         const WorkorderStatusActionRequest request{QStringLiteral("CLOSED")};
         (void)co_await s.setStatus(QStringLiteral("wo-1"), request);
     },
     "QevWorkorder__setStatus", R"({"id":"wo-1","data":{"targetStatus":"CLOSED"}})"},
    {"apply_ref_action",
     [](WorkorderService& s) -> QCoro::Task<> {
         // The four values are positional and must follow the order op, refRole, entityType,
         // entityId seen in the expected body. They all have the same text type, so the compiler
         // would not notice two of them swapped.
         const WorkorderRefActionRequest request{QStringLiteral("ADD"), QStringLiteral("ASSIGNEE"),
                                                 QStringLiteral("USER"), QStringLiteral("u-9")};
         (void)co_await s.applyRefAction(QStringLiteral("wo-1"), request);
     },
     "QevWorkorder__applyRefAction",
     R"({"id":"wo-1","data":{"op":"ADD","refRole":"ASSIGNEE","entityType":"USER","entityId":"u-9"}})"},
    {"comment_without_text",
     [](WorkorderService& s) -> QCoro::Task<> {
         // The text stays unset, and the expected data then has no comment member at all, not a
         // null one. The two bytes of "hi" encode to aGk=.
         WorkorderCommentRequest request;
         request.attachment = WorkorderAttachmentRequest{QStringLiteral("log.txt"), QByteArray("hi").toBase64()};
         (void)co_await s.addComment(QStringLiteral("wo-1"), request);
     },
     "QevWorkorder__addComment", R"({"id":"wo-1","data":{"attachment":{"fileName":"log.txt","contentBase64":"aGk="}}})"},
    {"comment_text_only",
     [](WorkorderService& s) -> QCoro::Task<> {
         // The reverse of the row above: with a text and no attachment, it is the attachment
         // member that is left out.
         WorkorderCommentRequest request;
         request.comment = QStringLiteral("Done");
         (void)co_await s.addComment(QStringLiteral("wo-1"), request);
     },
     "QevWorkorder__addComment", R"({"id":"wo-1","data":{"comment":"Done"}})"},
    {"attachment_address",
     [](WorkorderService& s) -> QCoro::Task<> {
         (void)co_await s.getAttachmentDownloadUrl(QStringLiteral("wo-1"), QStringLiteral("ev-3"));
     },
     "QevWorkorder__getAttachmentDownloadUrl", R"({"id":"wo-1","eventId":"ev-3"})"},
    {"dept_users_keyword_trimmed",
     [](WorkorderService& s) -> QCoro::Task<> { (void)co_await s.findDeptUsers(QStringLiteral("  ada ")); },
     "QevWorkorder__findDeptUsers", R"({"pageNo":1,"pageSize":20,"keyword":"ada"})"},
    {"dept_users_blank_keyword",
     [](WorkorderService& s) -> QCoro::Task<> { (void)co_await s.findDeptUsers(QStringLiteral("   ")); },
     "QevWorkorder__findDeptUsers", R"({"pageNo":1,"pageSize":20})"},
    {"dept_users_no_keyword",
     [](WorkorderService& s) -> QCoro::Task<> { (void)co_await s.findDeptUsers(std::nullopt); },
     "QevWorkorder__findDeptUsers", R"({"pageNo":1,"pageSize":20})"},
    {"delete", [](WorkorderService& s) -> QCoro::Task<> { co_await s.deleteWorkorder(QStringLiteral("wo-1")); },
     "QevWorkorder__deleteWorkorder", R"({"id":"wo-1"})"},
    {"create_bare",
     [](WorkorderService& s) -> QCoro::Task<> {
         // With just a title set, workorderType and description go out as null, whereas attachment
         // and refs do not appear.
         WorkorderCreateRequest request;
         request.title = QStringLiteral("T");
         (void)co_await s.createWorkorder(request);
     },
     "QevWorkorder__createWorkorder", R"({"data":{"workorderType":null,"title":"T","description":null}})"},
    {"create_full",
     [](WorkorderService& s) -> QCoro::Task<> { (void)co_await s.createWorkorder(fullCreate()); },
     "QevWorkorder__createWorkorder",
     R"({"data":{"workorderType":"ALARM_PROCESSING","title":"Check P3","description":null,)"
     R"("attachment":{"fileName":"a.png","contentBase64":"iVBOR/8="},)"
     R"("refs":[{"refRole":"RELATED","entityType":"ALARM","entityId":"6f1c2a3e-1b2c-4d5e-8f90-0000000000e1"}]}})"},
    {"update_only_what_changed",
     [](WorkorderService& s) -> QCoro::Task<> { (void)co_await s.updateWorkorder(QStringLiteral("wo-1"), titleOnly()); },
     "QevWorkorder__updateWorkorder", R"({"id":"wo-1","data":{"title":"Renamed"}})"},
};

// The row's name becomes the last part of the test name, as in
// Methods/PostsWorkorderCall.MethodAndBody/detail. GoogleTest requires these names to be unique
// and made of letters, digits and underscores, so a new row must keep to that.
INSTANTIATE_TEST_SUITE_P(Methods, PostsWorkorderCall, testing::ValuesIn(kWorkorderRequests),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- replies ---------------------------------------------------------------------------------

TEST_F(ZivFixture, RecordRepliesMustBeObjects)
{
    // Four payloads that are valid JSON but no objects. The envelope around them reports success,
    // so the failure has to come from reading the record and not from the unwrapping.
    for (const char* data : {"null", "[]", R"("wo-1")", "true"}) {
        // Each round serves the same three methods again and relies on the newer reply taking the
        // place of the older one.
        cloud.serveZiv(QStringLiteral("QevWorkorder__getDetail"), FakeCloud::zivOk(Json::parse(data)));
        cloud.serveZiv(QStringLiteral("QevWorkorder__setStatus"), FakeCloud::zivOk(Json::parse(data)));
        cloud.serveZiv(QStringLiteral("QevWorkorder__findDeptUsers"), FakeCloud::zivOk(Json::parse(data)));
        auto& w = zivServices.workorders;
        const WorkorderStatusActionRequest close{QStringLiteral("CLOSED")};
        const auto detail = failureOf<ThingsboardError>(w.getWorkorderDetail(QStringLiteral("wo-1")));
        const auto status = failureOf<ThingsboardError>(w.setStatus(QStringLiteral("wo-1"), close));
        const auto users = failureOf<ThingsboardError>(w.findDeptUsers(std::nullopt));
        // Stops when one of the calls did not fail, because detail is dereferenced next. The
        // streamed text tells which payload was in use.
        ASSERT_TRUE(detail && status && users) << data;
        EXPECT_EQ(detail->errorCode, ThingsBoardErrorCode::general);
    }
}

TEST_F(ZivFixture, DeleteUsesNoReplyButRaisesARefusal)
{
    // A text as reply data would make the record readers above fail. Here the await must pass
    // without an exception, which shows that the content is not looked at.
    cloud.serveZiv(QStringLiteral("QevWorkorder__deleteWorkorder"), FakeCloud::zivOk(Json("gone")));
    await(zivServices.workorders.deleteWorkorder(QStringLiteral("wo-1")));
    // The same method now answers with a refusal, and its message has to reach the caller although
    // a success has no result to return.
    cloud.serveZiv(QStringLiteral("QevWorkorder__deleteWorkorder"), FakeCloud::zivRefusal(403, QStringLiteral("Not yours")));
    const auto failure = failureOf<ThingsboardError>(zivServices.workorders.deleteWorkorder(QStringLiteral("wo-1")));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->message, QStringLiteral("Not yours"));
}

TEST_F(ZivFixture, WorkorderPageReadsItsVariants)
{
    // Three entries: a workorder wrapped in a "workorder" member, a bare one, and the number 3.
    // The expected size of 2 means that both forms are read and the number is skipped.
    const Json views = Json::parse(R"([{"workorder":{"id":"wo-1","title":"A"}},{"id":"wo-2","title":"B"},3])");
    struct Case {
        const char* key;
        const char* totalMember;  // JSON text of {"<key>": total}
        qint64 total;
    };
    // Row by row: the text "41" is read as a number; totalElements wins over count, so 7 and not
    // 9; a count of 9.5 is cut to 9. Without any of these members the total is the number of
    // entries read, 2 and not the 3 in the list. A null total gives 2 as well, although count says
    // 9, so a member that is present but null ends the search.
    const Case cases[] = {
        {"items", R"({"total":"41"})", 41},
        {"data", R"({"totalElements":7,"count":9})", 7},
        {"list", R"({"count":9.5})", 9},
        {"items", "{}", 2},
        {"items", R"({"total":null,"count":9})", 2},
    };
    for (const auto& c : cases) {
        Json page = Json::parse(c.totalMember);
        // Puts the same entries under the row's key, so items, data and list are each tried as the
        // home of the list.
        page[c.key] = views;
        page["offset"] = 0;
        page["limit"] = 20;
        cloud.serveZiv(QStringLiteral("QevWorkorder__findPageWithUsers"), FakeCloud::zivOk(page));
        const auto found = await(zivServices.workorders.findWorkorders(WorkorderSearch(), 0));
        // Both entries are indexed next, so a wrong size must end the test here.
        ASSERT_EQ(found.items.size(), 2) << c.key;
        EXPECT_EQ(found.items[0].workorder.id, QStringLiteral("wo-1"));
        EXPECT_EQ(found.items[1].workorder.title, QStringLiteral("B"));
        EXPECT_EQ(found.total, c.total) << c.totalMember;
    }
}

TEST_F(ZivFixture, WorkorderPageTakesTheFirstListThatIsNotNull)
{
    // A null items member is passed over and data supplies the list. The two users under list are
    // not reached, and the total falls back to the one entry read.
    const Json page = Json::parse(R"({"items":null,"data":[{"userId":"u-1"}],"list":[{"userId":"u-2"},{"userId":"u-3"}]})");
    cloud.serveZiv(QStringLiteral("QevWorkorder__findDeptUsers"), FakeCloud::zivOk(page));
    const auto users = await(zivServices.workorders.findDeptUsers(std::nullopt));
    ASSERT_EQ(users.items.size(), 1);
    EXPECT_EQ(users.items[0].userId, QStringLiteral("u-1"));
    EXPECT_EQ(users.total, 1);

    // The reply is an object but its data member is no array. That gives an empty page, whereas a
    // reply that is no object at all is an error.
    cloud.serveZiv(QStringLiteral("QevWorkorder__findDeptUsers"), FakeCloud::zivOk(Json::parse(R"({"data":{"a":1}})")));
    EXPECT_TRUE(await(zivServices.workorders.findDeptUsers(std::nullopt)).items.isEmpty());
}

TEST_F(ZivFixture, StatusChangeAnswersTheWorkorder)
{
    // Serves a function instead of a fixed reply. It builds the workorder from the posted
    // arguments, so the id and status checked below show that both values arrived under the
    // expected members.
    cloud.serveZiv(QStringLiteral("QevWorkorder__setStatus"), [](const Json& arguments) {
        Json workorder = Json::object();
        workorder["id"] = arguments["id"];
        workorder["status"] = arguments["data"]["targetStatus"];
        return FakeCloud::zivOk(workorder);
    });
    const WorkorderStatusActionRequest close{QStringLiteral("CLOSED")};
    const Workorder closed = await(zivServices.workorders.setStatus(QStringLiteral("wo-5"), close));
    EXPECT_EQ(closed.id, QStringLiteral("wo-5"));
    EXPECT_EQ(closed.status, QStringLiteral("CLOSED"));
}

TEST_F(ZivFixture, AttachmentAddress)
{
    // The address has a blank at each end and must come back trimmed, with its query part
    // untouched.
    cloud.serveZiv(QStringLiteral("QevWorkorder__getAttachmentDownloadUrl"),
                   FakeCloud::zivOk(Json::parse(R"({"downloadUrl":" https://files.example/a?sig=1 ","contentType":"image/png",)"
                                                R"("expiresAt":1700000000000})")));
    const auto address = await(zivServices.workorders.getAttachmentDownloadUrl(QStringLiteral("wo-1"), QStringLiteral("ev-1")));
    EXPECT_EQ(address.downloadUrl, QStringLiteral("https://files.example/a?sig=1"));
    // The reply names no file, which is reported as an absent value and not as an empty text.
    EXPECT_EQ(address.fileName, std::nullopt);
}

}  // namespace
