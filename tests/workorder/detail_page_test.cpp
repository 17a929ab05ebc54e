// The work-order detail over a FakeCloud: the row at once, then the newest load only;
// the displays of the related entities, fetched together with a fallback each; the
// rights on screen; the status change through its confirmation; the editor's draft.

#include "base/async.h"
#include "base/l10n/gen/app_l10n.h"
#include "model/workorder_vocabulary.h"
#include "ui/components/app_bar.h"
#include "ui/pages/workorder/workorder_detail_actions.h"
#include "ui/pages/workorder/workorder_detail_events.h"
#include "ui/pages/workorder/workorder_detail_page.h"
#include "ui/pages/workorder/workorder_detail_refs.h"
#include "ui/pages/workorder/workorder_info_grid.h"
#include "ui/shell/screen_factory.h"
#include "detail_fixture.h"

#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace workorder_test {
namespace {

using namespace detail_fixture;
using client::Json;
using client::WorkorderDetailPage;

TEST_F(DetailPage, ShowsTheRowAtOnceThenTheDetail)
{
    signInAs("u-creator");
    serve(record());
    // Does not wait, so the next checks see the page before any answer has been processed.
    open(false);
    EXPECT_EQ(page->titleLabel()->text(), QStringLiteral("Row title"));
    EXPECT_TRUE(page->isLoading());
    EXPECT_FALSE(page->progressLine()->isHidden());
    EXPECT_EQ(page->appBar()->title(), QStringLiteral("Work Order Detail"));
    ASSERT_TRUE(support::waitUntil([&] { return !page->isLoading(); }));
    EXPECT_EQ(page->titleLabel()->text(), QStringLiteral("Check the deck"));
    EXPECT_TRUE(page->progressLine()->isHidden());
    // The current user is loaded on its own and may come after the detail, hence a second wait.
    ASSERT_TRUE(support::waitUntil([&] { return page->currentUser().has_value(); }));
    support::processEvents();
    // Formatted with the application's own function, so the expectation holds whatever time zone
    // the machine is set to.
    const QString created = client::formatWorkorderDateTime(l10n::AppL10n::of(), *page->detail().workorder.createTime);
    EXPECT_EQ(page->infoEntries(), (QStringList{QStringLiteral("Created By: Creator"), QStringLiteral("Type: Device maintenance"),
                                                QStringLiteral("Created: ") + created, QStringLiteral("Status: Open")}));
    EXPECT_EQ(page->descriptionLabel()->text(), QStringLiteral("No details"));
}

TEST_F(DetailPage, OnlyTheNewestLoadApplies)
{
    signInAs("u-creator");
    // Outlives the handler that captures it by reference, since the page's requests are answered
    // within this test.
    int calls = 0;
    cloud.serveZiv(kDetail, [&calls](const Json&) {
        Json r = record();
        // The increment happens here, before the return statement reads calls: request one is
        // titled "First" and held, request two is titled "Second" and answered at once.
        r["workorder"]["title"] = ++calls == 1 ? "First" : "Second";
        return calls == 1 ? support::FakeCloud::zivOk(r).held() : support::FakeCloud::zivOk(r);
    });
    open(false);
    // The first request must have arrived before the second load starts, or the numbers in the
    // handler could fall to the wrong loads.
    ASSERT_TRUE(support::waitUntil([&] { return cloud.http().heldCount() == 1; }));
    client::launch(page->load(), QStringLiteral("reload"));
    ASSERT_TRUE(support::waitUntil([&] { return page->titleLabel()->text() == QStringLiteral("Second"); }));
    EXPECT_FALSE(page->isLoading());
    // Now the older answer arrives last. Applying it would put "First" back on the screen.
    cloud.http().releaseHeld();
    support::processEvents();
    // That something does not happen cannot be waited for, so the late answer gets 50 ms to show
    // an effect.
    support::spinFor(50);
    EXPECT_EQ(page->titleLabel()->text(), QStringLiteral("Second"));
    // An outdated load ends silently; it must not report a failure either.
    EXPECT_EQ(toastText(), QString());
}

TEST_F(DetailPage, ClosedWhileLoadingTouchesNothing)
{
    cloud.serveZiv(kDetail, support::FakeCloud::zivOk(record()).held());
    open(false);
    ASSERT_TRUE(support::waitUntil([&] { return cloud.http().heldCount() == 1; }));
    // Deleted with its request still open: the answer released below finds no page, and the load
    // must neither touch it nor show a toast.
    delete page;
    cloud.http().releaseHeld();
    support::spinFor(50);
    EXPECT_EQ(toastText(), QString());
}

TEST_F(DetailPage, AFailedLoadKeepsTheRowAndSaysSo)
{
    cloud.serveZiv(kDetail, support::FakeCloud::zivRefusal(500, QStringLiteral("boom")));
    // Opens without waiting, because open(true) also waits for the current user, which is not
    // needed to see the failure.
    open(false);
    ASSERT_TRUE(support::waitUntil([&] { return !page->isLoading(); }));
    EXPECT_EQ(toastText(), QStringLiteral("Failed to load work orders. Please retry."));
    // After a failed first load the row is all there is to show, so it must not be cleared.
    EXPECT_EQ(page->titleLabel()->text(), QStringLiteral("Row title"));
    EXPECT_TRUE(page->progressLine()->isHidden());
    EXPECT_TRUE(logs.contains(QStringLiteral("加载工单详情失败: ")));
}

TEST_F(DetailPage, SixtyRelatedDisplaysWithOneFailingAllArrive)
{
    signInAs("u-creator");
    Json r = record();
    Json alarms = Json::array();
    // 20 projects and 20 devices here, then 10 alarms and 10 tickets, make the 60 displays
    // expected below.
    for (int i = 1; i <= 20; ++i) {
        const QString project = seeded('b', i);
        Json asset = Json::object();
        asset["id"] = support::FakeCloud::entityId(QStringLiteral("ASSET"), project);
        asset["name"] = client::str(QStringLiteral("project-%1").arg(i));
        // Odd projects get a label, even ones a single blank, so "Project 1" comes from the label
        // and "project-2" from the name that stands in for a blank label.
        asset["label"] = client::str(i % 2 ? QStringLiteral("Project %1").arg(i) : QStringLiteral(" "));
        asset["type"] = "PROJECT";
        (void)cloud.putAsset(asset);
        r["refs"].push_back(ref("RELATED", "PROJECT", project));
        const QString device = seeded('c', i);
        Json d = Json::object();
        d["id"] = support::FakeCloud::entityId(QStringLiteral("DEVICE"), device);
        d["name"] = client::str(QStringLiteral("Device %1").arg(i));
        d["type"] = "M7";
        (void)cloud.putDevice(d);
        // The leading blank has to be trimmed both for the lookup and for the editor's draft.
        r["refs"].push_back(ref("RELATED", "DEVICE", QLatin1Char(' ') + device));
    }
    for (int i = 1; i <= 10; ++i) {
        const QString id = seeded('e', i);
        // Just the first five alarms are part of the record; the references 6 to 10 point at
        // alarms without details and fall back to their id.
        if (i <= 5)
            alarms.push_back(alarm(id));
        r["refs"].push_back(ref("RELATED", "ALARM", id));
    }
    for (int i = 1; i <= 10; ++i)
        r["refs"].push_back(ref("RELATED", "TICKET", QStringLiteral("t-%1").arg(i)));
    // Another role than RELATED: it must raise neither the number of displays nor the number of
    // references in the draft to 61.
    r["refs"].push_back(ref("ASSIGNEE", "USER", QStringLiteral("u-assignee")));
    r["relatedAlarms"] = alarms;
    // One refused fetch among many: project 3 is shown by its id, and the others must still
    // arrive.
    cloud.forbid(seeded('b', 3));
    serve(r);
    open();

    const client::WorkorderRefDisplays& displays = page->relatedRefDisplays();
    ASSERT_EQ(displays.size(), 60);
    const auto lookups = page->lookups();
    EXPECT_EQ(lookups.entityDisplayTitle("PROJECT", seeded('b', 1)), QStringLiteral("Project 1"));
    EXPECT_EQ(lookups.entityDisplayTitle("PROJECT", seeded('b', 2)), QStringLiteral("project-2")) << "blank label";
    EXPECT_EQ(lookups.entityDisplayTitle("PROJECT", seeded('b', 3)), seeded('b', 3)) << "its fetch was refused";
    EXPECT_EQ(lookups.entityDisplaySubtitle("PROJECT", seeded('b', 1)), seeded('b', 1));
    EXPECT_EQ(lookups.entityDisplayTitle("DEVICE", seeded('c', 4)), QStringLiteral("Device 4"));
    EXPECT_EQ(lookups.entityDisplaySubtitle("DEVICE", seeded('c', 4)), QStringLiteral("M7"));
    EXPECT_EQ(lookups.entityDisplayTitle("ALARM", seeded('e', 2)), QStringLiteral("Crack"));
    EXPECT_FALSE(lookups.entityDisplaySubtitle("ALARM", seeded('e', 2)).isEmpty());
    EXPECT_EQ(lookups.entityDisplayTitle("ALARM", seeded('e', 8)), seeded('e', 8)) << "not among the related alarms";
    EXPECT_EQ(lookups.entityDisplayTitle("TICKET", QStringLiteral("t-9")), QStringLiteral("t-9"));
    // The blank before the id shows that the lookup trims its argument as well; an unknown user
    // below is shown by the id.
    EXPECT_EQ(lookups.entityDisplayTitle("USER", QStringLiteral(" u-assignee")), QStringLiteral("Assignee"));
    EXPECT_EQ(lookups.entityDisplaySubtitle("USER", QStringLiteral("u-assignee")),
              QStringLiteral("u-assignee@example.com"));
    EXPECT_EQ(lookups.entityDisplayTitle("USER", QStringLiteral("u-nobody")), QStringLiteral("u-nobody"));
    // The log names type and id, so the one display that failed can be told from the others.
    EXPECT_TRUE(logs.contains(QStringLiteral("加载工单关联实体显示失败(PROJECT:%1): ").arg(seeded('b', 3))));

    // The editor gets every related reference by what the screen shows of it.
    screens.answers[QStringLiteral("workorder_editor")] = true;
    // The count is taken before the click, since an editor that answers true makes the page load
    // once more.
    const qsizetype before = loads();
    page->editButton()->click();
    ASSERT_TRUE(support::waitUntil([&] { return loads() == before + 1 && !page->isLoading(); }));
    ASSERT_EQ(screens.opened.size(), 1);
    const Json inputs = screens.opened[0].inputs;
    EXPECT_EQ(inputs["workorderId"], kId);
    // Read back with the draft's own parser, so the check covers the form in which the draft
    // reaches the editor.
    const auto draft = client::WorkorderSaveDraft::fromJson(inputs["draft"]);
    EXPECT_EQ(draft.title, QStringLiteral("Check the deck"));
    EXPECT_EQ(draft.workorderType, QStringLiteral("DEVICE_MAINTENANCE"));
    ASSERT_EQ(draft.refs.size(), 60);
    // Projects and devices were added in turn, so index 1 is the first device, stored with a
    // leading blank.
    EXPECT_EQ(draft.refs[1].id, seeded('c', 1)) << "trimmed";
    EXPECT_EQ(draft.refs[1].title, QStringLiteral("Device 1"));
    EXPECT_EQ(draft.refs[1].subtitle, QStringLiteral("M7"));
}

TEST_F(DetailPage, AnExpandedAlarmSurvivesAReloadOnlyWhileItIsThere)
{
    signInAs("u-creator");
    Json r = record();
    r["relatedAlarms"] = Json::array({alarm(seeded('e', 1))});
    serve(r);
    open();
    // Set with a leading blank, although the alarm's id has none, so keeping it after the reload
    // depends on comparing trimmed ids.
    page->setExpandedAlarmId(QLatin1Char(' ') + seeded('e', 1));
    client::launch(page->load(), QStringLiteral("reload"));
    ASSERT_TRUE(support::waitUntil([&] { return !page->isLoading(); }));
    EXPECT_TRUE(page->expandedAlarmId());
    // The same work order without the alarm: its id would now refer to nothing on screen, so the
    // reload has to drop it.
    r["relatedAlarms"] = Json::array();
    serve(r);
    client::launch(page->load(), QStringLiteral("reload"));
    ASSERT_TRUE(support::waitUntil([&] { return !page->isLoading() && !page->expandedAlarmId(); }));
}

// One viewer and one status with what the page then offers. In options a trailing "*" marks the
// entry that is checked, as in "Open*".
struct ScreenRightsRow {
    const char* name;
    const char* userId;  // null: logged out of the platform user (no id)
    QStringList roles;
    const char* status;
    bool edit;
    bool dropdown;
    QStringList options;  // of the dropdown
    bool actions;
};

// Takes the parameter through WithParamInterface, because DetailPage already derives from
// testing::Test and TestWithParam would bring in a second one.
class ScreenRights : public DetailPage, public testing::WithParamInterface<ScreenRightsRow> {};

TEST_P(ScreenRights, GateTheButtons)
{
    const ScreenRightsRow& p = GetParam();
    if (p.userId)
        signInAs(p.userId, p.roles);
    serve(record(p.status));
    open();
    support::processEvents();
    EXPECT_EQ(!page->editButton()->isHidden(), p.edit);
    EXPECT_EQ(!page->statusDropdown()->isHidden(), p.dropdown);
    // The status appears either as a plain label or as a dropdown, so exactly one of the two is
    // visible.
    EXPECT_EQ(page->statusLabel()->isHidden(), p.dropdown);
    EXPECT_EQ(!page->actionsCard()->isHidden(), p.actions);
    QStringList options;
    for (QAction* option : page->statusDropdown()->menu()->actions())
        options << option->text() + (option->isChecked() ? QStringLiteral("*") : QString());
    // For a hidden dropdown the content of the menu does not matter and is not compared.
    if (p.dropdown) {
        EXPECT_EQ(options, p.options);
    }
}

// The creator of an open order may edit and close it. The assignee of a closed one may move it
// back but not edit it. The manager has no user id and is recognised by the role alone, whose
// trailing blank must not get in the way.
INSTANTIATE_TEST_SUITE_P(
    Table, ScreenRights,
    testing::Values(
        ScreenRightsRow{"no_id_no_roles", "", {}, "OPEN", false, false, {}, false},
        ScreenRightsRow{"creator_of_open", "u-creator", {}, "OPEN", true, true, {"Open*", "Closed"}, true},
        ScreenRightsRow{"assignee_of_closed", "u-assignee", {}, "CLOSED", false, true,
                        {"Processing", "Awaiting Acceptance", "Closed*"}, true},
        ScreenRightsRow{"manager_without_id", "", {QStringLiteral("Qev-Region-Admin ")}, "PROCESSING", false, true,
                        {"Processing*", "Awaiting Acceptance"}, true}),
    [](const testing::TestParamInfo<ScreenRightsRow>& info) { return std::string(info.param.name); });

class StatusChange : public DetailPage {
protected:
    // Picks `label` in the dropdown and closes the menu, as a click on it does.
    void pick(const QString& label)
    {
        QMenu* menu = page->statusDropdown()->menu();
        // The menu is really open while the option is triggered and hidden afterwards, so the
        // page's handlers for both events run.
        menu->popup(page->statusDropdown()->mapToGlobal(QPoint(0, 0)));
        for (QAction* option : menu->actions()) {
            if (option->text() == label)
                option->trigger();
        }
        menu->hide();
        // Runs what the choice has queued, so a caller can inspect dialogs.confirms directly after
        // pick().
        support::processEvents();
    }
};

TEST_F(StatusChange, ConfirmedPutsTheReturnedWorkOrderInPlaceAndReloads)
{
    signInAs("u-creator");
    serve(record("OPEN"));
    open();
    // Has to be set before pick(), since the confirmation is answered while pick() runs.
    dialogs.confirmAnswer = true;
    pick(QStringLiteral("Closed"));
    ASSERT_TRUE(support::waitUntil([&] { return toastText() == QStringLiteral("successful"); }));
    ASSERT_EQ(dialogs.confirms.size(), 1);
    EXPECT_EQ(dialogs.confirms[0].title, QStringLiteral("Change status?"));
    EXPECT_EQ(dialogs.confirms[0].message, QStringLiteral("Change work order status from \"Open\" to \"Closed\"?"));
    EXPECT_EQ(dialogs.confirms[0].confirmText, QStringLiteral("Confirm"));
    ASSERT_EQ(cloud.zivCalls(kSetStatus).size(), 1);
    // Compares the full text of the request, so a superfluous field or another order of keys fails
    // too.
    EXPECT_EQ(client::json::dump(cloud.zivCalls(kSetStatus)[0]),
              QByteArray(R"({"id":"wo-7","data":{"targetStatus":"CLOSED"}})"));
    // Load one came from open(), load two follows the change. Waiting for both flags keeps the
    // checks below from reading a half-updated page.
    ASSERT_TRUE(support::waitUntil([&] { return loads() == 2 && !page->isLoading() && !page->isSubmittingStatus(); }));
    EXPECT_EQ(page->detail().workorder.status, QStringLiteral("CLOSED"));
    EXPECT_TRUE(page->detail().workorder.closedTime);
    // A closed work order gets one more entry, the closing time, placed last.
    EXPECT_TRUE(page->infoEntries().last().startsWith(QStringLiteral("Closed: ")));
}

TEST_F(StatusChange, CancelledOrNotPickedSendsNothing)
{
    signInAs("u-creator");
    serve(record("OPEN"));
    open();
    QMenu* menu = page->statusDropdown()->menu();
    menu->popup(page->statusDropdown()->mapToGlobal(QPoint(0, 0)));
    // Opened and dismissed without a choice: closing the menu alone must not ask for confirmation.
    menu->hide();
    support::processEvents();
    EXPECT_TRUE(dialogs.confirms.isEmpty());
    pick(QStringLiteral("Open"));
    EXPECT_TRUE(dialogs.confirms.isEmpty()) << "the current status is no change";

    // This time the dialog does appear and is declined, so exactly one confirmation is recorded
    // and no request goes out.
    dialogs.confirmAnswer = false;
    pick(QStringLiteral("Closed"));
    EXPECT_EQ(dialogs.confirms.size(), 1);
    support::processEvents();
    EXPECT_TRUE(cloud.zivCalls(kSetStatus).isEmpty());
    // The dropdown must go on showing the real status, not the one that was picked and then
    // declined.
    EXPECT_EQ(page->statusDropdown()->text(), QStringLiteral("Open"));
}

TEST_F(StatusChange, ARefusalShowsFailedAndReloadsNothing)
{
    signInAs("u-creator");
    serve(record("OPEN"));
    open();
    // The platform no longer counts this user as the creator.
    signInAs("u-stranger");
    // The page still holds the user it loaded, so it offers the change and the confirmation
    // passes; the refusal comes from the cloud.
    dialogs.confirmAnswer = true;
    pick(QStringLiteral("Closed"));
    ASSERT_TRUE(support::waitUntil([&] { return toastText() == QStringLiteral("failed"); }));
    // The toast may appear before the submitting state is cleared, hence a wait of its own.
    ASSERT_TRUE(support::waitUntil([&] { return !page->isSubmittingStatus(); }));
    // The one load is that of open(): nothing changed on the platform, so there is nothing to
    // fetch again.
    EXPECT_EQ(loads(), 1);
    EXPECT_EQ(page->detail().workorder.status, QStringLiteral("OPEN"));
    // Enabled again, so the user can retry without reopening the page.
    EXPECT_TRUE(page->statusDropdown()->isEnabled());
    EXPECT_TRUE(logs.contains(QStringLiteral("工单操作失败: ")));
}

// A window width and the number of entry groups that must then fit side by side.
struct GridRow {
    int windowWidth;
    int groups;
};

class InfoGridWidth : public DetailPage, public testing::WithParamInterface<GridRow> {};

TEST_P(InfoGridWidth, FlowsTheGroups)
{
    // A closed order with its closing time has one entry more than an open one, which gives the
    // grid more to arrange.
    Json r = record("CLOSED");
    r["workorder"]["closedTime"] = 1767006100000LL;
    serve(r);
    open();
    // Resized after the page is loaded, so the grid has to follow a change of width and not just
    // its first layout.
    window.resize(GetParam().windowWidth, 700);
    // The new width reaches the grid through the event loop, so the count is waited for; on a
    // timeout the message gives the real width and count.
    ASSERT_TRUE(support::waitUntil([&] { return page->infoGrid()->groupsPerRow() == GetParam().groups; }))
        << page->infoGrid()->width() << " wide, " << page->infoGrid()->groupsPerRow();
    // Ties the widget to the function that holds the rule, using the grid's own width, which is
    // smaller than the window's.
    EXPECT_EQ(page->infoGrid()->groupsPerRow(), client::workorderInfoGroupsPerRow(page->infoGrid()->width()));
}

// The grid is the window less the margins (and a scroll bar), at most 900 less them.
INSTANTIATE_TEST_SUITE_P(Table, InfoGridWidth,
                         testing::Values(GridRow{400, 1}, GridRow{700, 2}, GridRow{1100, 3}));

}  // namespace
}  // namespace workorder_test
