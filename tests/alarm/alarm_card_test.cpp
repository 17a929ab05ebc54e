// The alarm card: what it says for an alarm's fields in two time zones, which buttons
// it shows, and its two actions against a FakeCloud (the acknowledgement awaited,
// the work-order editor opened with the alarm as its draft).

#include "project_pages/pages_fixture.h"

#include "base/l10n/gen/app_l10n.h"
#include "ui/pages/alarm/alarm_card.h"
#include "view_models/alarm/alarm_card_view.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimeZone>
#include <QToolButton>

#include <memory>

namespace {

using client::AlarmCard;
using client::AlarmCardView;
using client::AlarmStatusTone;
using client::Json;

// The id under which the Card constructor stores its alarm; ackPath(), forbid() and the final
// status lookup rely on the same one.
const char* const kAlarmId = "e0000000-0000-4000-8000-000000000009";

// Builds an alarm from a fixed base with the given members laid over it. The base has no id, no
// originatorName and no times, so "{}" yields an unknown device and unset times, while its
// ACTIVE_UNACK status still gives an acknowledge button.
cloud::AlarmInfo alarmOf(const char* fields)
{
    Json alarm = Json::parse(R"({"type":"Tilt over limit","severity":"MAJOR","status":"ACTIVE_UNACK",)"
                             R"("originator":{"entityType":"DEVICE","id":"d1"},"acknowledged":false,"cleared":false})");
    // The merge is shallow: a given member replaces the base's whole value. A row that sets the
    // status to ACTIVE_ACK therefore keeps "acknowledged":false, and the expected looks follow the
    // status, not that flag.
    alarm.update(Json::parse(fields));
    return cloud::AlarmInfo::fromJson(alarm);
}

// ---- texts ------------------------------------------------------------------------------

struct TextRow {
    const char* name;
    // An IANA zone name, looked up in the zone database of the machine running the test.
    const char* zone;
    const char* fields;  // over a MAJOR ACTIVE_UNACK "Tilt over limit" without times
    const char* device;
    const char* details;  // nullptr: no line
    const char* start;
    const char* end;
    const char* ack;
    const char* clear;
    const char* alarmTime;
};

// No fixture is needed here: the view is computed from the alarm, the texts and the zone, without
// a widget or a cloud.
class CardTexts : public testing::TestWithParam<TextRow> {};

TEST_P(CardTexts, Read)
{
    const QTimeZone zone(QByteArray(GetParam().zone));
    // Stops with a clear message if the machine lacks the zone, rather than going on to compare
    // times computed with an invalid one.
    ASSERT_TRUE(zone.isValid()) << "the zone database lacks " << GetParam().zone;
    const auto view = AlarmCardView::of(alarmOf(GetParam().fields), l10n::AppL10n::of(), zone);
    EXPECT_EQ(view.device, QString::fromUtf8(GetParam().device));
    // The null pointer is mapped to nullopt by hand, because QString::fromUtf8(nullptr) would give
    // an empty string, and a line without text is not the same as no line.
    EXPECT_EQ(view.details, GetParam().details ? std::optional<QString>(QString::fromUtf8(GetParam().details))
                                               : std::nullopt);
    EXPECT_EQ(view.startTime, QString::fromUtf8(GetParam().start));
    EXPECT_EQ(view.endTime, QString::fromUtf8(GetParam().end));
    EXPECT_EQ(view.ackTime, QString::fromUtf8(GetParam().ack));
    EXPECT_EQ(view.clearTime, QString::fromUtf8(GetParam().clear));
    EXPECT_EQ(view.alarmTime, QString::fromUtf8(GetParam().alarmTime));
}

// One zone whole hours ahead of UTC, the other behind it by a half-hour offset and with summer
// time, so a wrong sign or an offset cut to full hours shows in the texts.
constexpr const char* kSh = "Asia/Shanghai";
constexpr const char* kNl = "America/St_Johns";

// Start, end, acknowledged and cleared times count as unset up to and including one day after the
// epoch: 86400000 gives "-", while 86400001 gives 1970-01-02 08:00:00 in Shanghai, eight hours
// ahead. The alarm time follows another rule: a createdTime of 0 is shown as 1970-01-01 08:00:00,
// and only a missing one is Unknown. A details line needs an object with a "data" member that is
// not null; 12.5 and plain text both pass, an array around such an object does not.
INSTANTIATE_TEST_SUITE_P(
    Alarms, CardTexts,
    testing::Values(
        TextRow{"nothingSet", kSh, "{}", "Device: Unknown", nullptr, "Start Time: -", "End Time: -",
                "Acknowledged Time: Unacknowledged", "Cleared Time: Not Cleared", "Alarm Time: Unknown"},
        TextRow{"oneDayIsNoTimeYet", kSh,
                R"({"originatorName":"WY0101","startTs":86400000,"endTs":86400001,"ackTs":0,"clearTs":0,)"
                R"("createdTime":0})",
                "Device: WY0101", nullptr, "Start Time: -", "End Time: 1970-01-02 08:00:00",
                "Acknowledged Time: Unacknowledged", "Cleared Time: Not Cleared", "Alarm Time: 1970-01-01 08:00:00"},
        TextRow{"halfHourZoneAtTheEpoch", kNl, R"({"endTs":86400001,"createdTime":0})", "Device: Unknown", nullptr,
                "Start Time: -", "End Time: 1970-01-01 20:30:00", "Acknowledged Time: Unacknowledged",
                "Cleared Time: Not Cleared", "Alarm Time: 1969-12-31 20:30:00"},
        // 2026-07-01 12:00:00 UTC, then 5 and 10 minutes on: summer time in St. John's (UTC-2:30).
        TextRow{"summerTime", kNl,
                R"({"startTs":1782907200000,"ackTs":1782907500000,"clearTs":1782907800000,)"
                R"("createdTime":1782907200000,"details":{"data":12.5}})",
                "Device: Unknown", "12.5", "Start Time: 2026-07-01 09:30:00", "End Time: -",
                "Acknowledged Time: 2026-07-01 09:35:00", "Cleared Time: 2026-07-01 09:40:00",
                "Alarm Time: 2026-07-01 09:30:00"},
        TextRow{"sameMomentInShanghai", kSh, R"({"startTs":1782907200000,"details":{"data":"over 5 mm"}})",
                "Device: Unknown", "over 5 mm", "Start Time: 2026-07-01 20:00:00", "End Time: -",
                "Acknowledged Time: Unacknowledged", "Cleared Time: Not Cleared", "Alarm Time: Unknown"},
        TextRow{"dataNull", kSh, R"({"details":{"data":null}})", "Device: Unknown", nullptr, "Start Time: -",
                "End Time: -", "Acknowledged Time: Unacknowledged", "Cleared Time: Not Cleared", "Alarm Time: Unknown"},
        TextRow{"noData", kSh, R"({"details":{"value":3}})", "Device: Unknown", nullptr, "Start Time: -",
                "End Time: -", "Acknowledged Time: Unacknowledged", "Cleared Time: Not Cleared", "Alarm Time: Unknown"},
        TextRow{"detailsNotAnObject", kSh, R"({"details":[{"data":1}]})", "Device: Unknown", nullptr,
                "Start Time: -", "End Time: -", "Acknowledged Time: Unacknowledged", "Cleared Time: Not Cleared",
                "Alarm Time: Unknown"}),
    [](const auto& info) { return std::string(info.param.name); });

struct LookRow {
    // Also serves as the test's name, so a severity may occur only once in the list.
    const char* severity;
    const char* status;
    const char* badge;
    // Written as 0xAARRGGBB. QColor::rgb() reports full opacity, so the expected values need FF in
    // front and the comparison says nothing about transparency.
    QRgb badgeColor;
    const char* statusText;
    AlarmStatusTone tone;
    bool acknowledge;
};

class CardLooks : public testing::TestWithParam<LookRow> {};

TEST_P(CardLooks, BySeverityAndStatus)
{
    // Joins the two values into one object, for example
    // {"severity":"MAJOR","status":"ACTIVE_ACK"}, which alarmOf() lays over its base.
    const std::string fields = std::string(R"({"severity":")") + GetParam().severity + R"(","status":")" +
                               GetParam().status + "\"}";
    // No zone is passed; the result doesn't depend on the machine's zone because no time is
    // compared here.
    const auto view = AlarmCardView::of(alarmOf(fields.c_str()), l10n::AppL10n::of());
    EXPECT_EQ(view.badge, QString::fromLatin1(GetParam().badge));
    EXPECT_EQ(view.badgeColor.rgb(), GetParam().badgeColor);
    EXPECT_EQ(view.status, QString::fromLatin1(GetParam().statusText));
    EXPECT_EQ(view.statusTone, GetParam().tone);
    EXPECT_EQ(view.showsAcknowledge, GetParam().acknowledge);
}

// Badge text and color go with the severity, status text and tone with the status: both
// ACTIVE_UNACK rows have the error tone under different badges. CLEARED_UNACK expects no
// acknowledge action although it is unacknowledged, since the alarm is no longer active.
INSTANTIATE_TEST_SUITE_P(
    Alarms, CardLooks,
    testing::Values(
        LookRow{"CRITICAL", "ACTIVE_UNACK", "Critical", 0xFFF44336, "Active - Unacknowledged", AlarmStatusTone::error,
                true},
        LookRow{"MAJOR", "ACTIVE_ACK", "Major", 0xFFFF6E40, "Active - Acknowledged", AlarmStatusTone::brand, false},
        LookRow{"MINOR", "CLEARED_UNACK", "Minor", 0xFFFFD740, "Cleared - Unacknowledged", AlarmStatusTone::orange,
                false},
        LookRow{"WARNING", "CLEARED_ACK", "Warning", 0xFFFFC107, "Cleared - Acknowledged", AlarmStatusTone::success,
                false},
        LookRow{"INDETERMINATE", "ACTIVE_UNACK", "Info", 0xFF2196F3, "Active - Unacknowledged",
                AlarmStatusTone::error, true}),
    [](const auto& info) { return std::string(info.param.severity); });

// ---- the card on screen -------------------------------------------------------------------

class Card : public project_pages_test::PagesFixture {
protected:
    // Stores the alarm that acknowledgements act on in the cloud. The card on screen is built
    // separately by show(), so the two are linked only when a test passes the same id in its
    // fields.
    Card()
    {
        Json alarm = Json::parse(R"({"type":"Tilt over limit","severity":"CRITICAL","status":"ACTIVE_UNACK",)"
                                 R"("originator":{"entityType":"DEVICE","id":"d1"},"originatorName":"WY0101"})");
        alarm["id"] = support::FakeCloud::entityId(QStringLiteral("ALARM"), QString::fromLatin1(kAlarmId));
        cloud.putAlarm(alarm);
    }

    // Shows a card for alarmOf(fields), replacing the one before, and counts its change reports in
    // `changed`. Without an id in the fields the card has nothing to acknowledge.
    AlarmCard& show(const char* fields, bool showActions = true)
    {
        AlarmCard::Options options;
        options.showActions = showActions;
        options.onChanged = [this] { ++changed; };
        card = std::make_unique<AlarmCard>(*services, alarmOf(fields), std::move(options), &window);
        card->show();
        return *card;
    }

    [[nodiscard]] QString ackPath() const { return QStringLiteral("/api/alarm/%1/ack").arg(QLatin1String(kAlarmId)); }
    // Counts the acknowledgement requests that reached the cloud, answered or not, which is how a
    // click without effect is told from a repeated one.
    [[nodiscard]] qsizetype acks() const { return cloud.http().requestsTo(ackPath()).size(); }

    // Owned here although the window is its parent. Members of this class are destroyed before
    // those of the base fixture, so the card goes first and takes itself off the window, which
    // then doesn't delete it a second time.
    std::unique_ptr<AlarmCard> card;
    int changed = 0;
};

struct ButtonRow {
    const char* status;
    bool showActions;
    bool acknowledge;
    bool createWorkorder;
};

class CardButtons : public Card, public testing::WithParamInterface<ButtonRow> {};

TEST_P(CardButtons, FollowTheStatusAndShowActions)
{
    const std::string fields = std::string(R"({"status":")") + GetParam().status + "\"}";
    show(fields.c_str(), GetParam().showActions);
    // An action that doesn't apply has no button at all: the accessor gives null, not a hidden or
    // disabled widget.
    EXPECT_EQ(card->acknowledgeButton() != nullptr, GetParam().acknowledge);
    EXPECT_EQ(card->createWorkorderButton() != nullptr, GetParam().createWorkorder);
}

// The work-order button follows showActions alone, whatever the status; the acknowledge button
// needs showActions and ACTIVE_UNACK together.
INSTANTIATE_TEST_SUITE_P(Alarms, CardButtons,
                         testing::Values(ButtonRow{"ACTIVE_UNACK", true, true, true},
                                         ButtonRow{"ACTIVE_ACK", true, false, true},
                                         ButtonRow{"CLEARED_UNACK", true, false, true},
                                         ButtonRow{"CLEARED_ACK", true, false, true},
                                         ButtonRow{"ACTIVE_UNACK", false, false, false},
                                         ButtonRow{"CLEARED_ACK", false, false, false}),
                         [](const auto& info) {
                             // ACTIVE_UNACK and CLEARED_ACK each occur with and without actions,
                             // so the status alone would give duplicate test names, which
                             // GoogleTest rejects.
                             return std::string(info.param.status) + (info.param.showActions ? "_actions" : "_plain");
                         });

TEST_F(Card, DetailsOpensAndClosesTheTimes)
{
    show(R"({"details":{"data":12.5}})");
    ASSERT_TRUE(card->detailsLabel());
    EXPECT_EQ(card->detailsLabel()->text(), QStringLiteral("12.5"));
    EXPECT_FALSE(card->timesBlock()->isVisible());
    // Measured while closed, so the later comparison proves that opening asks the layout for more
    // height and doesn't just make the block visible.
    const int closed = card->sizeHint().height();
    QTest::mouseClick(card->toggleButton(), Qt::LeftButton);
    EXPECT_TRUE(card->isExpanded());
    EXPECT_TRUE(card->timesBlock()->isVisible());
    EXPECT_GT(card->sizeHint().height(), closed);
    QTest::mouseClick(card->toggleButton(), Qt::LeftButton);
    EXPECT_FALSE(card->timesBlock()->isVisible());
}

TEST_F(Card, AcknowledgeIsAwaitedThenReportsTheChange)
{
    // Gives {"id":{"entityType":"ALARM","id":"..."}} with kAlarmId inside, the nested form of an
    // entity id.
    const std::string fields = std::string(R"({"id":{"entityType":"ALARM","id":")") + kAlarmId + "\"}}";
    show(fields.c_str());
    // Holding the answer back freezes the card between click and reply, so the states in between
    // can be checked without a race.
    cloud.holdWhen(ackPath(), [](const support::RecordedRequest&) { return true; });
    QTest::mouseClick(card->acknowledgeButton(), Qt::LeftButton);
    ASSERT_TRUE(support::waitUntil([this] { return cloud.http().heldCount() == 1; }));
    EXPECT_TRUE(card->isAcknowledging());
    EXPECT_FALSE(card->acknowledgeButton()->isEnabled());
    // Qt doesn't deliver mouse clicks to a disabled button; the request count further down
    // confirms that this one sent nothing.
    QTest::mouseClick(card->acknowledgeButton(), Qt::LeftButton);
    EXPECT_EQ(changed, 0) << "not before the platform answered";
    cloud.http().releaseHeld();
    ASSERT_TRUE(support::waitUntil([this] { return changed == 1; }));
    EXPECT_EQ(acks(), 1) << "the second click sent nothing";
    EXPECT_EQ(cloud.alarm(QString::fromLatin1(kAlarmId))->value("status", ""), "ACTIVE_ACK");
    // Success is silent: the change report is the only sign, and no toast appears.
    EXPECT_EQ(toastText(), QString());
}

TEST_F(Card, ARefusedAcknowledgementSaysSoAndChangesNothing)
{
    const std::string fields = std::string(R"({"id":{"entityType":"ALARM","id":")") + kAlarmId + "\"}}";
    show(fields.c_str());
    // The cloud refuses this one alarm, so the request is sent and answered, but with a permission
    // error.
    cloud.forbid(QString::fromLatin1(kAlarmId));
    QTest::mouseClick(card->acknowledgeButton(), Qt::LeftButton);
    // This relies on the click having marked the card as busy before it returned; otherwise the
    // wait would end before the refusal arrived.
    ASSERT_TRUE(support::waitUntil([this] { return !card->isAcknowledging(); }));
    EXPECT_EQ(toastText(),
              QStringLiteral("Failed to acknowledge alarm: You don't have permission to perform this operation!"));
    EXPECT_EQ(changed, 0);
    EXPECT_TRUE(card->acknowledgeButton()->isEnabled()) << "it may be tried again";
    EXPECT_TRUE(logs.contains(QStringLiteral("确认告警失败: ")));
}

TEST_F(Card, AcknowledgeHangingLeavesTheButtonOff)
{
    const std::string fields = std::string(R"({"id":{"entityType":"ALARM","id":")") + kAlarmId + "\"}}";
    show(fields.c_str());
    // Puts the answer off beyond the end of the test, so the card has to hold its busy state with
    // no reply at all.
    cloud.slowDown(ackPath(), 60'000);
    QTest::mouseClick(card->acknowledgeButton(), Qt::LeftButton);
    ASSERT_TRUE(support::waitUntil([this] { return acks() == 1; }));
    QTest::mouseClick(card->acknowledgeButton(), Qt::LeftButton);
    support::processEvents();
    EXPECT_EQ(acks(), 1);
    EXPECT_FALSE(card->acknowledgeButton()->isEnabled());
    EXPECT_EQ(changed, 0);
}

TEST_F(Card, AcknowledgeWithoutAnIdDoesNothing)
{
    // The status from the base still brings up the button, so what is tested is the click on an
    // alarm without an id, not a missing button.
    show("{}");
    QTest::mouseClick(card->acknowledgeButton(), Qt::LeftButton);
    support::processEvents();
    EXPECT_EQ(acks(), 0);
    EXPECT_EQ(changed, 0);
    EXPECT_TRUE(card->acknowledgeButton()->isEnabled());
}

struct DraftRow {
    const char* name;
    const char* fields;
    const char* inputs;  // what "workorder_editor" is opened with
};

class CardDrafts : public Card, public testing::WithParamInterface<DraftRow> {};

TEST_P(CardDrafts, CreateWorkOrderOpensTheEditorInCreateMode)
{
    show(GetParam().fields);
    screens.answers[QStringLiteral("workorder_editor")] = QVariant(true);
    // Forgets requests made so far, so that the zero at the end covers just the click and what
    // follows it.
    cloud.http().clearRequests();
    QTest::mouseClick(card->createWorkorderButton(), Qt::LeftButton);
    ASSERT_TRUE(support::waitUntil([this] { return !screens.opened.isEmpty(); }));
    ASSERT_EQ(screens.opened.size(), 1);
    EXPECT_EQ(screens.opened[0].name, QStringLiteral("workorder_editor"));
    // Compared as parsed JSON: the order of members doesn't matter, but a missing member differs
    // from one set to null.
    EXPECT_EQ(screens.opened[0].inputs, Json::parse(GetParam().inputs));
    support::processEvents();
    EXPECT_EQ(changed, 0) << "its result is not used";
    EXPECT_EQ(cloud.http().requests().size(), 0);
}

// The draft takes its title from the alarm type. With an id it has one reference to the alarm,
// without one an empty list, never a reference with an empty id. A missing originator name leaves
// "subtitle" out altogether instead of sending it empty.
INSTANTIATE_TEST_SUITE_P(
    Alarms, CardDrafts,
    testing::Values(
        DraftRow{"withId",
                 R"({"id":{"entityType":"ALARM","id":"e0000000-0000-4000-8000-000000000009"},"originatorName":"WY0101"})",
                 R"({"workorderId":null,"draft":{"title":"Tilt over limit","description":"",)"
                 R"("workorderType":"ALARM_PROCESSING","refs":[{"entityType":"ALARM",)"
                 R"("id":"e0000000-0000-4000-8000-000000000009","title":"Tilt over limit","subtitle":"WY0101"}]}})"},
        DraftRow{"withoutId", R"({"originatorName":"WY0101"})",
                 R"({"workorderId":null,"draft":{"title":"Tilt over limit","description":"",)"
                 R"("workorderType":"ALARM_PROCESSING","refs":[]}})"},
        DraftRow{"withoutOriginatorName", R"({"id":{"entityType":"ALARM","id":"e9"}})",
                 R"({"workorderId":null,"draft":{"title":"Tilt over limit","description":"",)"
                 R"("workorderType":"ALARM_PROCESSING","refs":[{"entityType":"ALARM","id":"e9",)"
                 R"("title":"Tilt over limit"}]}})"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
