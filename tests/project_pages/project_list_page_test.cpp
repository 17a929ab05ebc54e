// The project list driven as a user does: it loads when shown, searches, refreshes,
// deletes after asking, and shows a failed load as such.

#include "project_pages/pages_fixture.h"

#include "base/async.h"

#include "ui/pages/project/floor_plan_picture.h"
#include "ui/pages/project/project_card.h"
#include "ui/pages/project/project_list_page.h"
#include "ui/components/pull_to_refresh.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

using client::ProjectListPage;
using project_pages_test::uuid;

// Opens the list over the projects stored so far and reads it back through its cards. Tests that
// need a slow or failing cloud set that up before opening the page.
class ProjectList : public project_pages_test::PagesFixture {
protected:
    ProjectListPage& open()
    {
        // The window owns the page and deletes it; the pointer kept here is only for access.
        page = new ProjectListPage(*services, &window);
        page->resize(window.size());
        page->show();
        settle();
        return *page;
    }

    // Waits for the end of the load whether it succeeded or failed, so a test still has to check
    // which one it was.
    void settle() { EXPECT_TRUE(support::waitUntil([this] { return !page->isLoading(); })); }

    // Reads the names from the cards themselves, in the order shown.
    QStringList names() const
    {
        QStringList out;
        for (const auto* card : page->cards())
            out << card->nameLabel()->text();
        return out;
    }

    ProjectListPage* page = nullptr;
};

TEST_F(ProjectList, ShowsTheProjectsAndSearchesThem)
{
    project(1, QStringLiteral("North Works"), "BRIDGE");
    project(2, QStringLiteral("Harbour"), "桥梁");
    project(3, QStringLiteral("Deep pit"), "FOUNDATION_PIT", "Bridge Street");
    project(4, QStringLiteral("Old mine"), "MINING");
    open();
    EXPECT_EQ(names().size(), 4);
    // "bridge" finds three projects in three ways: the first by its type, the second by its type
    // written in Chinese, and the third by its street, all regardless of case. "mining" finds the
    // fourth by type. Blank text counts as no search and shows all four.
    const std::pair<const char*, int> searches[] = {{"bridge", 3}, {"  ", 4}, {"mining", 1}, {"zzz", 0}, {"", 4}};
    for (const auto& [text, count] : searches) {
        page->searchField()->setText(QString::fromUtf8(text));
        // Checked without a wait, so the filter has to work at once on the projects already
        // loaded.
        EXPECT_EQ(names().size(), count) << text;
        EXPECT_EQ(page->emptyLabel()->isVisible(), count == 0) << text;
    }
    EXPECT_EQ(page->emptyLabel()->text(), QStringLiteral("No related projects"));
}

TEST_F(ProjectList, ACardWithoutAPlanLinkShowsNoImage)
{
    const QString id = project(1, QStringLiteral("P"));
    // The first plan has no link but the second has one. The card has to stay empty, which shows
    // that it looks at the first plan only and does not search on for a picture.
    attribute(id, "floorPlans", client::Json::parse(R"([{"name":"first"},{"publicLink":"/api/images/public/x"}])"));
    open();
    ASSERT_EQ(page->cards().size(), 1);
    EXPECT_EQ(page->cards().first()->picture()->state(), client::FloorPlanPicture::State::empty);
}

TEST_F(ProjectList, DeletesOnlyAfterAYes)
{
    const QString id = project(1, QStringLiteral("North Works"));
    project(2, QStringLiteral("Harbour"));
    open();
    const auto deleteFirst = [this] {
        QTest::mouseClick(page->cards().first()->deleteButton(), Qt::LeftButton);
        // Lets the question and whatever follows the answer run, so that an unwanted deletion
        // would show in the checks after a cancel.
        support::processEvents();
    };
    dialogs.confirmAnswer = false;  // Cancel and a click beside the dialog answer alike
    deleteFirst();
    ASSERT_EQ(dialogs.confirms.size(), 1);
    EXPECT_EQ(dialogs.confirms.first().title, QStringLiteral("Delete this project?"));
    EXPECT_EQ(dialogs.confirms.first().message, QStringLiteral("This action cannot be undone. Delete \"North Works\"?"));
    EXPECT_TRUE(cloud.asset(id));
    EXPECT_EQ(names().size(), 2);

    dialogs.confirmAnswer = true;
    deleteFirst();
    EXPECT_TRUE(support::waitUntil([&] { return !cloud.asset(id); }));
    // The project leaves the cloud before the list follows, so the two are awaited one after the
    // other.
    EXPECT_TRUE(support::waitUntil([&] { return names() == QStringList{QStringLiteral("Harbour")}; }));
    EXPECT_EQ(toastText(), QStringLiteral("Project North Works deleted successfully"));

    // Harbour is now the first card, so the refusal is set for its id. The card has to stay,
    // because the project still exists.
    cloud.failNext("DELETE", QStringLiteral("/api/asset/") + uuid('a', 2), support::FakeCloud::forbidden());
    deleteFirst();
    EXPECT_TRUE(support::waitUntil([&] { return toastText() == QStringLiteral("Failed to delete project"); }));
    EXPECT_EQ(names().size(), 1);
}

TEST_F(ProjectList, ARefreshDuringASlowLoadShowsEachProjectOnce)
{
    for (int n = 1; n <= 3; ++n)
        project(n, QStringLiteral("Project %1").arg(n));
    // The delay of 150 ms keeps the load begun by show() under way when the refresh starts, so two
    // loads overlap.
    cloud.slowDown(QStringLiteral("/api/entitiesQuery/find"), 150);
    page = new ProjectListPage(*services, &window);
    page->show();
    // Launched rather than awaited, so the refresh runs beside the first load while the test goes
    // on.
    client::launch(page->handleRefresh(), QStringLiteral("test"));
    EXPECT_TRUE(support::waitUntil([this] { return toastText() == QStringLiteral("Project list refreshed"); }));
    settle();
    // Twice the delay, so a late reply from the first load would have arrived and added its rows a
    // second time before the names are compared.
    support::spinFor(300);
    EXPECT_EQ(names(), (QStringList{QStringLiteral("Project 1"), QStringLiteral("Project 2"), QStringLiteral("Project 3")}));
}

TEST_F(ProjectList, AFailedFirstPageShowsTheErrorAndRetryNeverTheEmptyText)
{
    project(1, QStringLiteral("North Works"));
    // Only the next query fails, so the retry below reaches the stored project without further
    // setup.
    cloud.failNext("POST", QStringLiteral("/api/entitiesQuery/find"), support::FakeCloud::errorReply(500, 2, QStringLiteral("x")));
    open();
    EXPECT_TRUE(page->errorView()->isVisible());
    EXPECT_EQ(page->retryButton()->text(), QStringLiteral("Retry"));
    // With no cards on screen the empty text would claim that there are no projects, although the
    // load failed and nothing is known about them.
    EXPECT_FALSE(page->emptyLabel()->isVisible());

    QTest::mouseClick(page->retryButton(), Qt::LeftButton);
    settle();
    EXPECT_FALSE(page->errorView()->isVisible());
    EXPECT_EQ(names(), QStringList{QStringLiteral("North Works")});
}

// Rows received before the failure stay visible together with the error, so a user can tell that
// the list is incomplete.
TEST_F(ProjectList, AFailureOnTheSecondPageKeepsTheFirstPageAndShowsTheError)
{
    // Page 0 full (20 rows), page 1 refused.
    cloud.serve("POST", QStringLiteral("/api/entitiesQuery/find"), [](const support::RecordedRequest& request) {
        const auto query = client::json::tryParse(request.body).value_or(client::Json());
        // Answers by page number, so the first page succeeds however often it is asked for and
        // later ones are refused.
        if (query["pageLink"].value("page", 0) != 0)
            return support::FakeCloud::errorReply(500, 2, QStringLiteral("x"));
        client::Json rows = client::Json::array();
        for (int n = 1; n <= 20; ++n) {
            client::Json row = client::Json::object();
            row["entityId"] = support::FakeCloud::entityId(QStringLiteral("ASSET"), uuid('a', n));
            row["latest"]["ENTITY_FIELD"]["label"] = {{"ts", 0}, {"value", client::str(QStringLiteral("P%1").arg(n))}};
            rows.push_back(row);
        }
        // A second page and 25 projects are announced, which makes the list go on after the first
        // 20 rows and run into the refusal.
        client::Json page = {{"data", rows}, {"totalPages", 2}, {"totalElements", 25}, {"hasNext", true}};
        return support::FakeResponse::json(page);
    });
    open();
    EXPECT_EQ(names().size(), 20);
    EXPECT_TRUE(page->errorView()->isVisible());
    EXPECT_FALSE(page->emptyLabel()->isVisible());
}

TEST_F(ProjectList, TheEditorsTrueReloadsAndCardsOpenTheirScreens)
{
    project(1, QStringLiteral("North Works"));
    open();
    screens.answers[QStringLiteral("project_editor")] = true;
    // Stored while the list is already open, in place of what a real editor would save. It can
    // appear only if the editor's answer of true leads to a reload.
    project(2, QStringLiteral("Harbour"));
    QTest::mouseClick(page->addButton(), Qt::LeftButton);
    EXPECT_TRUE(support::waitUntil([this] { return names().size() == 2; }));
    ASSERT_EQ(screens.opened.size(), 1);
    // A null id tells the editor to create a project; the edit button below passes the id of its
    // card.
    EXPECT_TRUE(screens.opened.first().inputs["projectId"].is_null());

    // Without an answer the editor reports no save on the next opening.
    screens.answers.remove(QStringLiteral("project_editor"));
    QTest::mouseClick(page->cards().first()->editButton(), Qt::LeftButton);
    support::processEvents();
    EXPECT_EQ(screens.opened.last().inputs["projectId"], client::str(uuid('a', 1)));

    QTest::mouseClick(page->cards().first()->alarmButton(), Qt::LeftButton);
    QTest::mouseClick(page->cards().first(), Qt::LeftButton, {}, QPoint(100, 200));
    support::processEvents();
    // The add and edit screens are entries 0 and 1, so the alarm button and the card itself
    // account for entries 2 and 3.
    ASSERT_EQ(screens.opened.size(), 4);
    EXPECT_EQ(screens.opened[2].name, QStringLiteral("project_alarm_config"));
    EXPECT_EQ(screens.opened[3].name, QStringLiteral("project_detail"));
    EXPECT_TRUE(screens.opened[3].hasContext);
}

}  // namespace
