/*
 * Checks how work-order records are read from JSON of uneven shape and how requests are written
 * back. Reading is lenient: a missing, blank or wrongly typed member leads to a default, another
 * source or no value, and an unusable list element is skipped while the rest of the record is
 * kept. A view is read from the parts the other tests cover singly, such as work order, users and
 * events. Writing is checked as exact text, because null, empty and absent members mean different
 * things there.
 */
#include "cloud/model/workorder_requests.h"
#include "cloud/model/workorder_view.h"

#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <QDateTime>

namespace {

using namespace cloud;
using client::Json;

TEST(WorkorderModel, DefaultsAndTimes)
{
    // An empty object is still a valid record; status falls back to OPEN while type and time stay
    // unset.
    const Workorder bare = Workorder::fromJson(Json::object());
    EXPECT_EQ(bare.id, QString());
    EXPECT_EQ(bare.title, QString());
    EXPECT_EQ(bare.status, QStringLiteral("OPEN"));
    EXPECT_FALSE(bare.workorderType);
    EXPECT_FALSE(bare.createTime);

    // Times come as a number of milliseconds or as ISO text, and createdBy may be a nested entity
    // id, of which only the inner "u-7" is kept.
    const Workorder w = Workorder::fromJson(Json::parse(
        R"({"id":" wo-1 ","status":"CLOSED","workorderType":"GENERAL","createTime":1700000000123,)"
        R"("closedTime":"2024-03-05T08:30:00Z","createdBy":{"id":{"entityType":"USER","id":"u-7"}},"deptId":"d"})"));
    EXPECT_EQ(w.id, QStringLiteral("wo-1"));
    EXPECT_EQ(w.status, QStringLiteral("CLOSED"));
    EXPECT_EQ(w.createdBy, QStringLiteral("u-7"));
    ASSERT_TRUE(w.createTime && w.closedTime);
    EXPECT_EQ(w.createTime->toMSecsSinceEpoch(), 1700000000123LL);
    EXPECT_EQ(w.createTime->timeSpec(), Qt::LocalTime);
    // Compares instants, not displayed times, so the result does not depend on the zone of the
    // machine.
    EXPECT_EQ(w.closedTime->toMSecsSinceEpoch(), QDateTime(QDate(2024, 3, 5), QTime(8, 30), Qt::UTC).toMSecsSinceEpoch());

    // Blank status counts as missing, and neither "soon" nor true is a time. The number 42 becomes
    // text, and a createdBy object without an id is kept as its JSON text.
    const Workorder odd = Workorder::fromJson(
        Json::parse(R"({"status":"  ","createTime":"soon","closedTime":true,"title":42,"createdBy":{"name":"x"}})"));
    EXPECT_EQ(odd.status, QStringLiteral("OPEN"));
    EXPECT_FALSE(odd.createTime);
    EXPECT_FALSE(odd.closedTime);
    EXPECT_EQ(odd.title, QStringLiteral("42"));
    EXPECT_EQ(odd.createdBy, QStringLiteral(R"({"name":"x"})"));
}

struct LabelCase {
    const char* user;
    const char* label;
    const char* phone;  // nullptr: none
};

TEST(WorkorderUserInfoModel, FallbacksAndLabel)
{
    // The label takes the first usable value: displayName goes before userName, a blank
    // displayName gives way to name, and a phone number goes before the id. Of the two numbers,
    // phone is preferred to mobile, so the fourth row gives 1.
    const LabelCase cases[] = {
        {R"({"mobile":" 555-1 "})", "555-1", "555-1"},
        {"{}", "", nullptr},
        {R"({"userId":"u-1","email":"a@b","displayName":"  ","name":"ada"})", "ada", nullptr},
        {R"({"id":{"id":"u-2"},"phone":"1","mobile":"2"})", "1", "1"},
        {R"({"userId":null,"id":"u-3"})", "u-3", nullptr},
        {R"({"displayName":"Ada F.","userName":"ada"})", "Ada F.", nullptr},
    };
    for (const auto& c : cases) {
        const auto u = WorkorderUserInfo::fromJson(Json::parse(c.user));
        EXPECT_EQ(u.label(), QString::fromUtf8(c.label)) << c.user;
        EXPECT_EQ(u.phone, c.phone ? std::optional<QString>(QString::fromUtf8(c.phone)) : std::nullopt) << c.user;
    }
    // Only a missing or null userId falls back to id; an empty one stays empty.
    EXPECT_EQ(WorkorderUserInfo::fromJson(Json::parse(R"({"userId":"","id":"u-4"})")).userId, QString());
}

TEST(WorkorderEventModel, FlatEventWithDetails)
{
    // Members absent or null at the top are taken from detailJson: comment is absent there and
    // updateTitle is null, so both come from the detail.
    const auto e = WorkorderEvent::fromJson(Json::parse(R"({
        "id":"ev-1","eventType":"COMMENT","createTime":1700000000000,"actorUserId":"u-1",
        "detailJson":{"comment":"From detail","targetUser":{"userId":"u-2","displayName":"Bo"},
                      "attachment":{"attachmentId":"","fileName":"a.png"},"updateTitle":"T2"},
        "updateTitle":null, "workorderId":"wo-1","refRole":"ASSIGNEE"})"));
    EXPECT_EQ(e.id, QStringLiteral("ev-1"));
    EXPECT_EQ(e.eventType, QStringLiteral("COMMENT"));
    EXPECT_EQ(e.comment, QStringLiteral("From detail"));
    EXPECT_EQ(e.updateTitle, QStringLiteral("T2"));
    ASSERT_TRUE(e.targetUser);
    EXPECT_EQ(e.targetUser->label(), QStringLiteral("Bo"));
    // The attachmentId is empty here, so a file name alone is enough to count as an attachment.
    EXPECT_TRUE(e.hasAttachment());
    EXPECT_EQ(e.actorUserId, QStringLiteral("u-1"));
    // An actorUserId on its own does not produce an actor object.
    EXPECT_FALSE(e.actor);
    ASSERT_TRUE(e.createTime);
    EXPECT_EQ(e.createTime->toMSecsSinceEpoch(), 1700000000000LL);
}

TEST(WorkorderEventModel, WrappedEventTakesOuterMembersFirst)
{
    // Both levels name an actor, and the outer one is used. Only the inner event has a direct
    // targetUser, which goes before the one in its detail.
    const auto e = WorkorderEvent::fromJson(Json::parse(R"({
        "event":{"id":"ev-2","eventType":"ASSIGN","comment":"","actor":{"userId":"inner"},
                 "targetUser":{"userId":"inner-target"},"detailJson":{"comment":"ignored","targetUser":{"userId":"d"}}},
        "actor":{"userId":"outer"},
        "detailJson":{"attachment":{"attachmentId":"att-1"}}})"));
    EXPECT_EQ(e.id, QStringLiteral("ev-2"));
    // A present but empty comment is none and does not fall back to the detail.
    EXPECT_FALSE(e.comment);
    ASSERT_TRUE(e.actor && e.targetUser);
    EXPECT_EQ(e.actor->userId, QStringLiteral("outer"));
    EXPECT_EQ(e.targetUser->userId, QStringLiteral("inner-target"));
    // The outer record's detail wins over the event's.
    EXPECT_TRUE(e.hasAttachment());
    EXPECT_EQ(e.attachment->attachmentId, QStringLiteral("att-1"));
}

TEST(WorkorderEventModel, NoAttachmentCases)
{
    // Blank id and blank name together are no attachment. A plain string is not accepted as an
    // attachment or user object, and a detailJson that is itself a string is not parsed again.
    for (const char* record :
         {R"({"id":"e"})", R"({"detailJson":{"attachment":{"attachmentId":" ","fileName":""}}})",
          R"({"detailJson":{"attachment":"a.png"}})", R"({"detailJson":"{\"attachment\":{\"fileName\":\"a\"}}"})",
          R"({"event":"not an object","detailJson":{"targetUser":"u-1"}})"}) {
        const auto e = WorkorderEvent::fromJson(Json::parse(record));
        EXPECT_FALSE(e.hasAttachment()) << record;
        EXPECT_FALSE(e.targetUser) << record;
    }
}

// A complete alarm, which the view tests below put next to elements that cannot be read.
const char kAlarm[] = R"({"id":{"entityType":"ALARM","id":"6f1c2a3e-1b2c-4d5e-8f90-0000000000e1"},"type":"Crack",)"
                      R"("originator":{"entityType":"DEVICE","id":"6f1c2a3e-1b2c-4d5e-8f90-0000000000d1"},)"
                      R"("severity":"MAJOR","status":"ACTIVE_UNACK","acknowledged":false,"cleared":false})";

TEST(WorkorderViewModel, NestedOrTopLevelAndLists)
{
    // The lists mix good and bad elements: "u-3" is not an object and is skipped, which moves u-4
    // to index 1, and the null event is skipped likewise. The collaborators are a single object
    // and not an array, so that list stays empty.
    Json record = Json::parse(R"({
        "workorder":{"id":"wo-1","title":"Nested"},
        "creator":{"userId":"u-1"},
        "assignees":[{"userId":"u-2"},"u-3",{"userId":"u-4"}],
        "collaborators":{"userId":"u-5"},
        "refs":[{"refRole":"RELATED","entityType":"POINT","entityId":{"id":"p-1"},"workorderId":"wo-1"}],
        "events":[{"id":"ev-1"},null,{"event":{"id":"ev-2"}}]})");
    record["relatedAlarms"] = Json::array({Json::parse(kAlarm), 5});
    const auto v = WorkorderView::fromJson(record);
    EXPECT_EQ(v.workorder.title, QStringLiteral("Nested"));
    ASSERT_TRUE(v.creator);
    EXPECT_EQ(v.creator->userId, QStringLiteral("u-1"));
    ASSERT_EQ(v.assignees.size(), 2);
    EXPECT_EQ(v.assignees[1].userId, QStringLiteral("u-4"));
    EXPECT_TRUE(v.collaborators.isEmpty());
    ASSERT_EQ(v.refs.size(), 1);
    EXPECT_EQ(v.refs[0].entityId, QStringLiteral("p-1"));
    ASSERT_EQ(v.relatedAlarms.size(), 1);
    EXPECT_EQ(v.relatedAlarms[0].type, QStringLiteral("Crack"));
    ASSERT_EQ(v.events.size(), 2);
    EXPECT_EQ(v.events[1].id, QStringLiteral("ev-2"));

    // Here workorder is a string, so the work order is read from the top level and gets wo-2, not
    // wo-x.
    const auto flat = WorkorderView::fromJson(Json::parse(R"({"id":"wo-2","title":"Flat","workorder":"wo-x","creator":"u"})"));
    EXPECT_EQ(flat.workorder.id, QStringLiteral("wo-2"));
    EXPECT_EQ(flat.workorder.title, QStringLiteral("Flat"));
    EXPECT_FALSE(flat.creator);
    EXPECT_TRUE(flat.assignees.isEmpty() && flat.events.isEmpty() && flat.relatedAlarms.isEmpty());
}

TEST(WorkorderViewModel, AnUnreadableAlarmIsSkippedWithAWarning)
{
    // Has to exist before the record is read, since the warning is written during reading.
    support::LogCapture logs;
    Json record = Json::parse(R"({"id":"wo-1","title":"Still opens"})");
    // The first alarm has nothing but a type. Both alarms share that type, so it is the list size
    // that shows one was skipped.
    record["relatedAlarms"] = Json::array({Json::parse(R"({"type":"Crack"})"), Json::parse(kAlarm)});
    const auto v = WorkorderView::fromJson(record);
    EXPECT_EQ(v.workorder.title, QStringLiteral("Still opens"));
    ASSERT_EQ(v.relatedAlarms.size(), 1);
    EXPECT_EQ(v.relatedAlarms[0].type, QStringLiteral("Crack"));
    EXPECT_TRUE(logs.contains(QStringLiteral("skipped an unreadable related alarm of work order wo-1")));
}

TEST(WorkorderRequestModels, Json)
{
    // A create request writes unset members as null, whereas an update leaves them out, so an
    // update names only what is to change.
    const WorkorderCreateRequest bare;
    EXPECT_EQ(client::json::dump(bare.toJson()), QByteArray(R"({"workorderType":null,"title":null,"description":null})"));
    EXPECT_EQ(client::json::dump(WorkorderUpdateRequest().toJson()), QByteArray("{}"));
    WorkorderUpdateRequest update;
    // Assigning an empty text counts as setting the member, so it is written as "" and not left
    // out. The output order is fixed: workorderType comes first although it is assigned second.
    update.description = QString();
    update.workorderType = QStringLiteral("GENERAL");
    EXPECT_EQ(client::json::dump(update.toJson()), QByteArray(R"({"workorderType":"GENERAL","description":""})"));
    EXPECT_EQ(client::json::dump(WorkorderCommentRequest().toJson()), QByteArray("{}"));
    // A file of zero bytes still gets its contentBase64 member, with empty text.
    const WorkorderAttachmentRequest empty{QStringLiteral("e.bin"), QByteArray()};
    EXPECT_EQ(client::json::dump(empty.toJson()), QByteArray(R"({"fileName":"e.bin","contentBase64":""})"));
}

}  // namespace
