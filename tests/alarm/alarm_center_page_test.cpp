// The alarm center over a FakeCloud, driven through its menus, search field, list and
// cards: the exact query of every filter, the debounce, paging to the end, the drop of
// a page overtaken by a reload, the list's states, the contacts page and the capped
// pull-to-refresh.

#include "project_pages/pages_fixture.h"

#include "ui/components/app_bar.h"
#include "ui/components/paged_list_view.h"
#include "ui/components/pull_to_refresh.h"
#include "ui/pages/alarm/alarm_card.h"
#include "ui/pages/alarm/alarm_center_page.h"
#include "ui/pages/alarm/alarm_contacts_page.h"
#include "ui/pages/project/project_routes.h"
#include "ui/shell/screen_factory.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using client::AlarmCenterPage;
using client::Json;
using client::PagedListView;
using project_pages_test::uuid;
using support::FakeCloud;
using support::RecordedRequest;

// The path on which alarm pages are requested; counting, holding and failing them all go by it.
const QString kQueryPath = QStringLiteral("/api/alarmsQuery/find");

class AlarmCenter : public project_pages_test::PagesFixture {
protected:
    AlarmCenter() : projectId(project(1, QStringLiteral("North Works")))
    {
        // Both devices hang directly below the project by a "Contains" relation, which the query's
        // one-level search from the project follows. Without the relation, alarms stored for a
        // device would not be found for the project.
        for (int n : {1, 2}) {
            Json device = Json::object();
            device["id"] = FakeCloud::entityId(QStringLiteral("DEVICE"), uuid('d', n));
            device["name"] = client::str(QStringLiteral("WY010%1").arg(n));
            cloud.putDevice(device);
            Json relation = Json::object();
            relation["from"] = FakeCloud::entityId(QStringLiteral("ASSET"), projectId);
            relation["to"] = device["id"];
            relation["type"] = "Contains";
            cloud.putRelation(relation);
        }
        // The window owns this layout, to which open() adds the page so that the list gets a real
        // size to lay out and scroll in.
        new QVBoxLayout(&window);
    }

    // Alarm n (newest last) of the first device.
    void alarm(int n, const char* status, const char* severity = "MAJOR", const char* type = "Tilt over limit")
    {
        Json alarm = Json::object();
        alarm["id"] = FakeCloud::entityId(QStringLiteral("ALARM"), uuid('e', n));
        alarm["type"] = type;
        alarm["severity"] = severity;
        alarm["status"] = status;
        alarm["originator"] = FakeCloud::entityId(QStringLiteral("DEVICE"), uuid('d', 1));
        // Alarms lie one second apart: n = 1 gives 1767000001000 and n = 3 gives 1767000003000, so
        // newest first means highest n first. The LL suffix makes the type 64 bits wide whatever
        // the platform's long is.
        alarm["createdTime"] = 1767000000000LL + n * 1000;
        cloud.putAlarm(alarm);
    }

    // Numbers start at 1, so with 45 alarms the newest is number 45.
    void alarms(int count, const char* status = "ACTIVE_UNACK")
    {
        for (int n = 1; n <= count; ++n)
            alarm(n, status);
    }

    // Creates the page and by default waits for its first answer. Tests that hold the first query
    // back pass false, because the wait could not succeed for them.
    AlarmCenterPage& open(bool settle = true)
    {
        page = new AlarmCenterPage(*services, client::ProjectInfo{cloud::AssetId(projectId), QStringLiteral("North Works")},
                                   &window);
        window.layout()->addWidget(page);
        page->show();
        if (settle) {
            // EXPECT and not ASSERT: ASSERT returns from the function without a value, which
            // doesn't compile in one that returns a reference.
            EXPECT_TRUE(settled());
        }
        return *page;
    }

    // The list asked for a page and has its answer.
    bool settled()
    {
        // Not loading is also true before the first request goes out, so a loaded page key or an
        // error is required as well. An empty result still counts as settled, since its page has a
        // key.
        return support::waitUntil([this] {
            return !page->paging().isLoading() && (!page->paging().keys().isEmpty() || page->paging().hasError());
        });
    }

    // The bodies in the order they were received, so the index tells which reload or page a query
    // belongs to.
    [[nodiscard]] QList<Json> queries() const
    {
        QList<Json> bodies;
        for (const RecordedRequest& request : cloud.http().requestsTo(kQueryPath))
            bodies.append(request.json());
        return bodies;
    }

    // Triggers the menu's action directly, without opening the popup. Option 0 is "all" in both
    // menus; status 1 is the one chosen at the start.
    void choose(QToolButton* menu, int option)
    {
        menu->menu()->actions().at(option)->trigger();
        support::processEvents();
    }

    // Replaces the whole text in one step. setText() emits textChanged but not textEdited, so the
    // search has to listen to the former for this to work.
    void type(const char* text) { page->searchField()->setText(QString::fromUtf8(text)); }

    // Scrolls the list to its end, as a user reading on does.
    void scrollToEnd()
    {
        // Moving the bar is what makes the list ask for its next page. At the maximum already,
        // setValue() changes nothing and emits no signal; each loaded page raises the maximum, so
        // the next call moves the bar again.
        QScrollBar* bar = page->list()->list()->verticalScrollBar();
        bar->setValue(bar->maximum());
        support::processEvents();
    }

    // Read from the cards themselves, so it checks both the rows and their order on screen.
    [[nodiscard]] QStringList cardTypes() const
    {
        QStringList types;
        for (client::AlarmCard* card : page->cards())
            types << card->typeLabel()->text();
        return types;
    }

    // The whole query body for page `page` with the given page link members after "page".
    [[nodiscard]] Json body(int pageNumber, const char* linkTail) const
    {
        // The whole body is spelled out, so an extra or missing member anywhere fails the
        // comparison. linkTail is spliced in right after the page number and must therefore begin
        // with a comma. Member order is irrelevant once parsed, but the order within alarmFields
        // counts.
        const std::string text =
            R"({"entityFilter":{"type":"relationsQuery","rootEntity":{"id":")" + projectId.toStdString() +
            R"(","entityType":"ASSET"},"direction":"FROM","maxLevel":1,"fetchLastLevelOnly":false},"keyFilters":[],)"
            R"("pageLink":{"pageSize":20,"page":)" +
            std::to_string(pageNumber) + linkTail +
            R"(},"entityFields":[],"latestValues":[],"alarmFields":[{"type":"ALARM_FIELD","key":"severity"},)"
            R"({"type":"ALARM_FIELD","key":"status"},{"type":"ALARM_FIELD","key":"originator"},)"
            R"({"type":"ALARM_FIELD","key":"createdTime"},{"type":"ALARM_FIELD","key":"type"},)"
            R"({"type":"ALARM_FIELD","key":"details"}]})";
        return Json::parse(text);
    }

    QString projectId;
    // The window owns the page; this pointer turns null by itself if the page is deleted.
    QPointer<AlarmCenterPage> page;
};

// Starts with a comma, as body() requires, and ends without one so that a status list can follow.
constexpr const char* kNewestFirst =
    R"(,"sortOrder":{"key":{"type":"ALARM_FIELD","key":"createdTime"},"direction":"DESC"},"dynamic":false)";

TEST_F(AlarmCenter, OpensOnActiveUnacknowledgedAlarmsNewestFirst)
{
    alarm(1, "ACTIVE_UNACK", "MAJOR", "Older");
    // Stored but expected to be missing below, because it doesn't match the filter the page opens
    // with.
    alarm(2, "ACTIVE_ACK", "MAJOR", "Acknowledged");
    alarm(3, "ACTIVE_UNACK", "CRITICAL", "Newer");
    open();
    EXPECT_EQ(page->appBar()->title(), QStringLiteral("Alarm Center"));
    EXPECT_EQ(page->severityMenuButton()->text(), QStringLiteral("Severity"));
    EXPECT_EQ(page->statusMenuButton()->text(), QStringLiteral("Active - Unacknowledged"));
    EXPECT_EQ(page->searchField()->placeholderText(), QStringLiteral("Search"));
    EXPECT_EQ(page->contactsButton()->text(), QStringLiteral("Alarm Notification Config"));
    // Opening must cost a single query: setting up the menus and the search field must not set off
    // reloads of their own.
    ASSERT_EQ(queries().size(), 1);
    const std::string link = std::string(kNewestFirst) + R"(,"statusList":["ACTIVE","UNACK"])";
    EXPECT_EQ(queries()[0], body(0, link.c_str()));
    EXPECT_EQ(cardTypes(), (QStringList{QStringLiteral("Newer"), QStringLiteral("Older")}));
    ASSERT_EQ(page->cards().size(), 2);
    EXPECT_TRUE(page->cards()[0]->acknowledgeButton());
    EXPECT_TRUE(page->cards()[0]->createWorkorderButton());
    EXPECT_EQ(page->cards()[0]->deviceLabel()->text(), QStringLiteral("Device: WY0101"));
}

// One run of filter choices and typing, with the page link and the button texts expected at its
// end.
struct QueryRow {
    const char* name;
    // Menu options chosen in order: 's' + index for severity, 't' + index for status.
    const char* choices;
    const char* search;  // typed, then left for the debounce
    const char* link;    // the page link's members after "page"
    const char* severityText;
    const char* statusText;
};

class Queries : public AlarmCenter, public testing::WithParamInterface<QueryRow> {};

TEST_P(Queries, FollowTheFiltersAndTheSearch)
{
    open();
    // Reads the choices two characters at a time: "s4s0" chooses severity 4 and then severity 0.
    // One digit per option is enough, as the menus are indexed from 0 and the highest used is 5.
    for (const char* c = GetParam().choices; *c; c += 2)
        choose(c[0] == 's' ? page->severityMenuButton() : page->statusMenuButton(), c[1] - '0');
    if (*GetParam().search) {
        type(GetParam().search);
        // Reaching the delay exactly must already start the search; with an empty search text the
        // step is skipped and no debounce is pending.
        services.clock.advance(client::DebouncedSearch::kDelayMs);
    }
    ASSERT_TRUE(settled());
    // Only the last query is compared, since earlier choices in the same row send queries of their
    // own.
    EXPECT_EQ(queries().last(), body(0, GetParam().link));
    EXPECT_EQ(page->severityMenuButton()->text(), QString::fromUtf8(GetParam().severityText));
    EXPECT_EQ(page->statusMenuButton()->text(), QString::fromUtf8(GetParam().statusText));
}

// A macro because the compiler joins adjacent string literals, which it can't do with a constant
// pointer such as kNewestFirst. The text must match that constant; a row may put more members in
// front, as the search does.
#define LINK(tail) ",\"sortOrder\":{\"key\":{\"type\":\"ALARM_FIELD\",\"key\":\"createdTime\"},\"direction\":\"DESC\"}," \
                   "\"dynamic\":false" tail

// The two "all" options differ on the wire: any status is sent as ["ANY"], while any severity
// leaves severityList out, as it is again after "s4s0". A chosen option replaces the button's
// caption, and "all" brings back the plain "Severity" or "Status". The search text is trimmed but
// keeps its case: "  Tilt " is sent as "Tilt".
INSTANTIATE_TEST_SUITE_P(
    AlarmCenter, Queries,
    testing::Values(
        QueryRow{"statusAll", "t0", "", LINK(R"(,"statusList":["ANY"])"), "Severity", "Status"},
        QueryRow{"activeAck", "t2", "", LINK(R"(,"statusList":["ACTIVE","ACK"])"), "Severity",
                 "Active - Acknowledged"},
        QueryRow{"clearedUnack", "t3", "", LINK(R"(,"statusList":["CLEARED","UNACK"])"), "Severity",
                 "Cleared - Unacknowledged"},
        QueryRow{"clearedAck", "t4", "", LINK(R"(,"statusList":["CLEARED","ACK"])"), "Severity",
                 "Cleared - Acknowledged"},
        QueryRow{"critical", "s5", "", LINK(R"(,"statusList":["ACTIVE","UNACK"],"severityList":["CRITICAL"])"),
                 "Critical", "Active - Unacknowledged"},
        QueryRow{"indeterminateAnyStatus", "s1t0", "", LINK(R"(,"statusList":["ANY"],"severityList":["INDETERMINATE"])"),
                 "Info", "Status"},
        QueryRow{"severityBackToAll", "s4s0", "", LINK(R"(,"statusList":["ACTIVE","UNACK"])"), "Severity",
                 "Active - Unacknowledged"},
        QueryRow{"searchTrimmed", "s2", "  Tilt ",
                 ",\"textSearch\":\"Tilt\"" LINK(R"(,"statusList":["ACTIVE","UNACK"],"severityList":["WARNING"])"),
                 "Warning", "Active - Unacknowledged"}),
    [](const auto& info) { return std::string(info.param.name); });

#undef LINK

TEST_F(AlarmCenter, ChoosingTheChosenOptionReloadsNothing)
{
    alarms(2);
    open();
    choose(page->statusMenuButton(), 1);  // Active - Unacknowledged, as at the start
    choose(page->severityMenuButton(), 0);  // All, as at the start
    // Checked right after the choices, so a reload that had been started but not yet answered
    // would show here too.
    EXPECT_FALSE(page->paging().isLoading());
    EXPECT_EQ(queries().size(), 1);
    // Triggering an option that is already checked must not uncheck it.
    EXPECT_TRUE(page->statusMenuButton()->menu()->actions().at(1)->isChecked());
    EXPECT_TRUE(page->severityMenuButton()->menu()->actions().at(0)->isChecked());
}

TEST_F(AlarmCenter, TheSearchWaitsForTheLastKeystrokeAndIgnoresSpaces)
{
    alarm(1, "ACTIVE_UNACK", "MAJOR", "Tilt over limit");
    alarm(2, "ACTIVE_UNACK", "MAJOR", "Battery low");
    open();
    type(" tilt ");
    // Part of the delay passes before the second change, which must start the wait anew: kDelayMs
    // - 1 later nothing may have been sent, although 200 more than that has gone by since the
    // first change.
    services.clock.advance(200);
    type("tilt");
    services.clock.advance(client::DebouncedSearch::kDelayMs - 1);
    support::processEvents();
    EXPECT_EQ(queries().size(), 1);
    // The last missing millisecond completes the delay counted from the second change.
    services.clock.advance(1);
    ASSERT_TRUE(settled());
    ASSERT_EQ(queries().size(), 2);
    EXPECT_EQ(queries()[1]["pageLink"]["textSearch"], "tilt");
    EXPECT_EQ(cardTypes(), QStringList{QStringLiteral("Tilt over limit")});

    // Trims to the same "tilt" as the search in force, so the debounce ends without a new query.
    type("tilt  ");
    services.clock.advance(client::DebouncedSearch::kDelayMs);
    support::processEvents();
    EXPECT_EQ(queries().size(), 2) << "only spaces were added";

    page->searchField()->clear();
    services.clock.advance(client::DebouncedSearch::kDelayMs);
    ASSERT_TRUE(settled());
    ASSERT_EQ(queries().size(), 3);
    // A cleared search leaves the member out of the page link rather than sending it empty.
    EXPECT_FALSE(queries()[2]["pageLink"].contains("textSearch"));
    EXPECT_EQ(page->cards().size(), 2);
}

TEST_F(AlarmCenter, PagesToTheEndAndNoFurther)
{
    // With 20 to a page this makes pages of 20, 20 and 5, so the list grows from 20 to 40 to 45
    // cards.
    alarms(45);
    open();
    EXPECT_EQ(page->cards().size(), 20);
    EXPECT_TRUE(page->paging().hasNextPage());
    for (int shown : {40, 45}) {
        scrollToEnd();
        // Waiting for the count alone could pass while the list is still busy, and the next scroll
        // might then not start a page.
        ASSERT_TRUE(support::waitUntil([&] { return page->paging().itemCount() == shown && !page->paging().isLoading(); }));
    }
    EXPECT_FALSE(page->paging().hasNextPage());
    // At the end with no next page left, scrolling once more must send nothing, which the total of
    // three queries confirms.
    scrollToEnd();
    support::processEvents();
    const auto sent = queries();
    ASSERT_EQ(sent.size(), 3);
    // Page keys count up from 0 with no gap or repeat.
    for (int key = 0; key < 3; ++key)
        EXPECT_EQ(sent[key]["pageLink"]["page"], key);
    EXPECT_EQ(page->cards().size(), 45);
    EXPECT_EQ(page->cards().first()->typeLabel()->text(), QStringLiteral("Tilt over limit"));
}

TEST_F(AlarmCenter, ASlowFirstPageOvertakenByAFilterChangeIsDropped)
{
    alarm(1, "ACTIVE_UNACK", "MAJOR", "Unacknowledged");
    alarm(2, "CLEARED_ACK", "MAJOR", "Cleared");
    // Holds only queries with the opening filter. The one sent after choosing all statuses carries
    // ["ANY"] and passes, so the newer query is answered before the older one.
    cloud.holdWhen(kQueryPath, [](const RecordedRequest& request) {
        return request.json()["pageLink"]["statusList"] == Json::parse(R"(["ACTIVE","UNACK"])");
    });
    // Opened without settling, as the held first page would keep the wait from succeeding.
    open(false);
    ASSERT_TRUE(support::waitUntil([this] { return cloud.http().heldCount() == 1; }));
    EXPECT_EQ(page->list()->shown(), PagedListView::Shown::firstPageLoading);
    choose(page->statusMenuButton(), 0);
    ASSERT_TRUE(settled());
    EXPECT_EQ(cardTypes(), (QStringList{QStringLiteral("Cleared"), QStringLiteral("Unacknowledged")}));
    cloud.http().releaseHeld();
    // Whatever the late page could change, it has time to change it here.
    EXPECT_FALSE(support::waitUntil(
        [this] { return page->paging().itemCount() != 2 || page->paging().keys().size() != 1; }, 300));
    // Had the late page been taken in, its single alarm would have replaced the two shown or been
    // added as another key.
    EXPECT_EQ(page->paging().keys(), QList<int>{0});
    EXPECT_EQ(cardTypes(), (QStringList{QStringLiteral("Cleared"), QStringLiteral("Unacknowledged")}));
}

TEST_F(AlarmCenter, AFailedFirstPageShowsItsTextAndRetries)
{
    alarms(2);
    // Queued before the page opens so that it hits the first query. It applies once, so the retry
    // further down gets a normal answer.
    cloud.failNext("POST", kQueryPath, FakeCloud::errorReply(500, 2, QStringLiteral("boom")));
    open();
    EXPECT_EQ(page->list()->shown(), PagedListView::Shown::firstPageError);
    const auto texts = page->list()->findChildren<QLabel*>();
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](QLabel* label) {
        // The list may hold labels of states it isn't showing, so a matching text counts only if
        // the label is visible within its window.
        return label->isVisibleTo(label->window())
               && label->text() == QStringLiteral("Failed to load alarms. Pull down or tap to retry.");
    }));
    EXPECT_EQ(page->list()->firstPageRetry()->text(), QStringLiteral("Retry"));
    EXPECT_TRUE(logs.contains(QStringLiteral("加载告警失败: ")));
    QTest::mouseClick(page->list()->firstPageRetry(), Qt::LeftButton);
    ASSERT_TRUE(support::waitUntil([this] { return page->cards().size() == 2; }));
    EXPECT_EQ(page->list()->shown(), PagedListView::Shown::rows);
}

TEST_F(AlarmCenter, NoAlarmsSaysSo)
{
    // The cloud does have alarms for the project, but none that match the opening filter, so the
    // empty state has to come from a filtered answer.
    alarms(2, "CLEARED_ACK");
    open();
    EXPECT_EQ(page->list()->shown(), PagedListView::Shown::empty);
    const auto texts = page->list()->findChildren<QLabel*>();
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](QLabel* label) {
        return label->isVisibleTo(label->window()) && label->text() == QStringLiteral("No related alarms");
    }));
}

TEST_F(AlarmCenter, AFailedFurtherPageKeepsTheCardsAndRetries)
{
    alarms(25);
    open();
    // Queued after the first page has loaded, so it strikes the second one.
    cloud.failNext("POST", kQueryPath, FakeCloud::errorReply(503, 2, QStringLiteral("busy")));
    scrollToEnd();
    ASSERT_TRUE(support::waitUntil([this] { return page->paging().hasError(); }));
    // The error belongs to the further page alone; the 20 cards already loaded stay in place.
    EXPECT_EQ(page->cards().size(), 20);
    EXPECT_TRUE(page->list()->nextPageRetry()->isVisibleTo(page));
    EXPECT_EQ(page->list()->nextPageRetry()->text(), QStringLiteral("Failed to load more. Tap to retry."));
    QTest::mouseClick(page->list()->nextPageRetry(), Qt::LeftButton);
    // The retry asks for the failed page again and adds its 5 alarms to the 20 kept.
    ASSERT_TRUE(support::waitUntil([this] { return page->cards().size() == 25; }));
    EXPECT_FALSE(page->list()->nextPageRetry()->isVisibleTo(page));
}

TEST_F(AlarmCenter, AcknowledgingAnAlarmReloadsFromTheFirstPage)
{
    alarm(1, "ACTIVE_UNACK", "MAJOR", "First");
    alarm(2, "ACTIVE_UNACK", "MAJOR", "Second");
    open();
    ASSERT_EQ(cardTypes(), (QStringList{QStringLiteral("Second"), QStringLiteral("First")}));
    // The first card is the newer alarm, number 2, whose status is looked up in the cloud at the
    // end.
    QTest::mouseClick(page->cards()[0]->acknowledgeButton(), Qt::LeftButton);
    // The card's change report makes the page reload; the second query is awaited together with
    // its answer before the cards are read.
    ASSERT_TRUE(support::waitUntil([this] { return queries().size() == 2 && !page->paging().isLoading(); }));
    EXPECT_EQ(queries()[1]["pageLink"]["page"], 0);
    EXPECT_EQ(cardTypes(), QStringList{QStringLiteral("First")}) << "the acknowledged alarm left the filter";
    EXPECT_EQ(cloud.alarm(uuid('e', 2))->value("status", ""), "ACTIVE_ACK");
}

TEST_F(AlarmCenter, TheContactsPageOpensForTheProjectAndNothingReloadsAfter)
{
    alarms(1);
    open();
    QTest::mouseClick(page->contactsButton(), Qt::LeftButton);
    ASSERT_TRUE(support::waitUntil([this] { return !screens.opened.isEmpty(); }));
    EXPECT_EQ(screens.opened[0].name, QStringLiteral("alarm_contacts"));
    // The project travels as a context object, the form the Routes rows use when they give no
    // JSON.
    EXPECT_TRUE(screens.opened[0].hasContext);
    support::processEvents();
    // Coming back from the contacts changes no alarm, so the count stays at the one opening query.
    EXPECT_EQ(queries().size(), 1);
}

TEST_F(AlarmCenter, PullToRefreshWaitsTenSecondsAtMost)
{
    alarms(1);
    open();
    // Set after open(), so the first page is loaded and only the refresh gets stuck.
    cloud.holdWhen(kQueryPath, [](const RecordedRequest&) { return true; });
    page->pullToRefresh()->trigger();
    ASSERT_TRUE(support::waitUntil([this] { return cloud.http().heldCount() == 1; }));
    EXPECT_TRUE(page->pullToRefresh()->isRefreshing());
    // One millisecond short of the cap the indicator must still be showing; the next step reaches
    // the cap exactly.
    services.clock.advance(AlarmCenterPage::kRefreshCapMs - 1);
    support::processEvents();
    EXPECT_TRUE(page->pullToRefresh()->isRefreshing());
    services.clock.advance(1);
    ASSERT_TRUE(support::waitUntil([this] { return !page->pullToRefresh()->isRefreshing(); }));
    EXPECT_TRUE(page->paging().isLoading()) << "the list goes on loading";
    // The cap ends the indicator, not the request: the late answer is still taken in and the list
    // settles normally.
    cloud.http().releaseHeld();
    ASSERT_TRUE(settled());
    EXPECT_EQ(page->cards().size(), 1);
    EXPECT_EQ(toastText(), QString()) << "closed without a word";
}

// ---- the screens registered for the project area ----------------------------------------

struct RouteRow {
    // One way of asking for a screen by name, with the page it must produce or none.
    const char* name;
    const char* screen;
    const char* inputs;  // nullptr: the ProjectInfo as context
    const char* made;    // "center", "contacts" or nullptr for none
};

class Routes : public AlarmCenter, public testing::WithParamInterface<RouteRow> {};

TEST_P(Routes, MakeTheirPage)
{
    // Builds the screens straight from the route table, without navigating, so a row tests only
    // how names and inputs are turned into a page.
    const shell::RegisteredScreens registered(client::projectRoutes(*services).screens);
    shell::ScreenInputs inputs;
    if (GetParam().inputs)
        inputs.json = Json::parse(GetParam().inputs);
    else
        inputs.context = client::ProjectInfo{cloud::AssetId(projectId), QStringLiteral("North Works")};
    // The caller owns what build() returns, and a null pointer stands for inputs that were
    // refused.
    std::unique_ptr<QWidget> made(registered.build(QString::fromLatin1(GetParam().screen), inputs));
    // Null is tested first; "other" makes a page of an unexpected type fail with a readable word.
    const std::string kind = !made                                                  ? "none"
                             : qobject_cast<AlarmCenterPage*>(made.get())            ? "center"
                             : qobject_cast<client::AlarmConfigurePage*>(made.get()) ? "contacts"
                                                                                     : "other";
    EXPECT_EQ(kind, GetParam().made ? GetParam().made : "none");
}

// Each page answers to its short name and to its class name. From JSON, a project id that is a
// non-empty text is enough and the name may be missing, but an empty id, a numeric id or a name
// that isn't text yields no page.
INSTANTIATE_TEST_SUITE_P(
    AlarmCenter, Routes,
    testing::Values(RouteRow{"centerByContext", "alarm_center", nullptr, "center"},
                    RouteRow{"centerByClassName", "AlarmCenterPage", R"({"projectId":"a1","name":"North"})", "center"},
                    RouteRow{"centerWithoutName", "AlarmCenterPage", R"({"projectId":"a1"})", "center"},
                    RouteRow{"centerEmptyId", "alarm_center", R"({"projectId":""})", nullptr},
                    RouteRow{"centerIdNotText", "alarm_center", R"({"projectId":7})", nullptr},
                    RouteRow{"centerNameNotText", "alarm_center", R"({"projectId":"a1","name":3})", nullptr},
                    RouteRow{"contactsByContext", "alarm_contacts", nullptr, "contacts"},
                    RouteRow{"contactsByClassName", "AlarmConfigurePage", R"({"projectId":"a1"})", "contacts"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
