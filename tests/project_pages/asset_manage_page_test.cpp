// The asset management page as a user meets it: its title and switch, the search
// that filters both tabs without a request, tab switches that reload nothing, and
// the create button whose true result reloads only its own tab. Also its routes.

#include "project_pages/asset_fixture.h"

#include "services/app_services.h"
#include "ui/components/app_bar.h"
#include "ui/pages/project/asset_manage_list.h"
#include "ui/pages/project/asset_manage_page.h"
#include "ui/pages/project/device_manage_tab.h"
#include "ui/pages/project/point_manage_tab.h"
#include "ui/pages/project/project_routes.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

using client::AssetManagePage;
using client::Json;

// Opens the real page over the fixture's cloud. Data has to be stored before open is called,
// because both tabs load as soon as the page is built.
class AssetManaging : public project_pages_test::AssetFixture {
protected:
    AssetManagePage& open()
    {
        page = new AssetManagePage(*services, info, &window);
        page->resize(window.size());
        page->show();
        // Waiting for both tabs gives each test a settled start, with load counts at 1 and no
        // first request still on its way. This is EXPECT and not ASSERT because ASSERT can only be
        // used in a function that returns void.
        EXPECT_TRUE(support::waitUntil(
            [this] { return !page->deviceTab()->isLoading() && !page->pointTab()->isLoading(); }));
        support::processEvents();
        return *page;
    }

    // Counts requests of whatever kind, so comparing it before and after an action shows that the
    // action sent nothing at all.
    [[nodiscard]] qsizetype requestCount() const { return cloud.http().requests().size(); }

    // Not owned here: the page is a child of window, which deletes it. Null until open has run.
    AssetManagePage* page = nullptr;
};

TEST_F(AssetManaging, BothTabsLoadAtOnceAndSwitchingReloadsNothing)
{
    device(1, "M9L", Json{{"deviceId", "WY01"}});
    point(1, "Pier", 1);
    open();
    EXPECT_EQ(page->appBar()->title(), QStringLiteral("North - Asset Management"));
    EXPECT_EQ(page->devicesSegment()->text(), QStringLiteral("Devices"));
    EXPECT_EQ(page->pointsSegment()->text(), QStringLiteral("Monitoring Points"));
    EXPECT_EQ(page->searchField()->placeholderText(), QStringLiteral("Search"));
    EXPECT_EQ(page->currentTab(), AssetManagePage::Tab::device);
    EXPECT_EQ(page->createButton()->text(), QStringLiteral("Bound Device"));
    EXPECT_FALSE(page->devicesSegment()->isEnabled()) << "the current segment cannot be tapped";
    EXPECT_EQ(page->deviceTab()->rows().size(), 1);
    EXPECT_EQ(page->pointTab()->rows().size(), 1) << "the hidden tab loaded too";

    // Taken after the first loads, so only requests caused by the tab switches could change the
    // number.
    const qsizetype before = requestCount();
    QTest::mouseClick(page->pointsSegment(), Qt::LeftButton);
    EXPECT_EQ(page->currentTab(), AssetManagePage::Tab::monitoringPoint);
    EXPECT_EQ(page->createButton()->text(), QStringLiteral("Add Monitoring Point"));
    EXPECT_TRUE(page->pointTab()->isVisible());
    EXPECT_FALSE(page->deviceTab()->isVisible());
    EXPECT_EQ(page->pointTab()->list()->cards().size(), 1) << "shown at once";
    QTest::mouseClick(page->devicesSegment(), Qt::LeftButton);
    EXPECT_EQ(page->createButton()->text(), QStringLiteral("Bound Device"));
    // Gives a request that a switch might have queued the chance to go out before the count is
    // compared; without it the check could pass too early.
    support::processEvents();
    EXPECT_EQ(requestCount(), before);
    EXPECT_EQ(page->deviceTab()->loadCount(), 1);
    EXPECT_EQ(page->pointTab()->loadCount(), 1);
}

TEST_F(AssetManaging, TheSearchFiltersBothTabsWithoutARequest)
{
    // The deviceId attribute is what the row shows as its serial, and the search matches on that,
    // not on the record's name "plat-1".
    device(1, "M9L", Json{{"deviceId", "ABC-1"}});
    device(2, "T8L", Json{{"deviceId", "WY02"}});
    point(1, "abc pier", 2);
    point(2, "Deck", 1);
    open();
    const qsizetype before = requestCount();
    // The blanks and capitals are typed on purpose: the keyword becomes "abc", which leaves one
    // row in each tab, while the field keeps the text exactly as entered.
    QTest::keyClicks(page->searchField(), QStringLiteral("  ABC "));
    EXPECT_EQ(page->keyword(), QStringLiteral("abc"));
    ASSERT_EQ(page->deviceTab()->filtered().size(), 1);
    EXPECT_EQ(page->deviceTab()->filtered()[0].serial, QStringLiteral("ABC-1"));
    ASSERT_EQ(page->pointTab()->filtered().size(), 1);
    EXPECT_EQ(page->pointTab()->filtered()[0].point.label, QStringLiteral("abc pier"));
    EXPECT_EQ(page->deviceTab()->list()->cards().size(), 1);

    QTest::mouseClick(page->pointsSegment(), Qt::LeftButton);
    EXPECT_EQ(page->searchField()->text(), QStringLiteral("  ABC ")) << "kept across the switch";
    EXPECT_EQ(page->pointTab()->list()->cards().size(), 1);
    support::processEvents();
    EXPECT_EQ(requestCount(), before);
}

// The load counts include the first load on opening, so 2 means one reload and 1 means none.
struct CreateCase {
    const char* name;
    AssetManagePage::Tab tab;
    std::optional<bool> answer;  // none: the user went back
    const char* screen;
    int deviceLoads;
    int pointLoads;
};

// AssetManaging is already a test fixture, so only the parameter interface is added; TestWithParam
// would bring in a second testing::Test base.
class CreateResults : public AssetManaging, public testing::WithParamInterface<CreateCase> {};

TEST_P(CreateResults, ReloadOnlyTheTabThatCreated)
{
    const CreateCase& row = GetParam();
    open();
    // The answer has to be in place before the click that opens the screen. With no entry the
    // screen closes without a result, as when the user goes back.
    if (row.answer)
        screens.answers[QString::fromLatin1(row.screen)] = *row.answer;
    page->selectTab(row.tab);
    QTest::mouseClick(page->createButton(), Qt::LeftButton);
    // Opening the screen is not immediate, and the checks below read the first entry, so the test
    // must stop if none appears.
    ASSERT_TRUE(support::waitUntil([this] { return !screens.opened.isEmpty(); }));
    support::waitUntil([this] { return !page->deviceTab()->isLoading() && !page->pointTab()->isLoading(); });
    support::processEvents();
    EXPECT_EQ(screens.opened[0].name, QString::fromLatin1(row.screen));
    EXPECT_TRUE(screens.opened[0].hasContext);
    EXPECT_EQ(page->deviceTab()->loadCount(), row.deviceLoads);
    EXPECT_EQ(page->pointTab()->loadCount(), row.pointLoads);
    // The page keeps its own reload counters, which leave out the first load and so are one lower
    // than the tab's count.
    EXPECT_EQ(page->deviceReloadCount(), row.deviceLoads - 1);
    EXPECT_EQ(page->pointReloadCount(), row.pointLoads - 1);
}

// Only an answer of true reloads, and only the tab that was current: a false answer and no answer
// both leave the counts at 1 and 1.
INSTANTIATE_TEST_SUITE_P(
    Tabs, CreateResults,
    testing::Values(CreateCase{"BoundDevice", AssetManagePage::Tab::device, true, "device_bind", 2, 1},
                    CreateCase{"BindingLeft", AssetManagePage::Tab::device, std::nullopt, "device_bind", 1, 1},
                    CreateCase{"BindingFalse", AssetManagePage::Tab::device, false, "device_bind", 1, 1},
                    CreateCase{"PointCreated", AssetManagePage::Tab::monitoringPoint, true, "monitoring_point_editor",
                               1, 2},
                    CreateCase{"EditorLeft", AssetManagePage::Tab::monitoringPoint, std::nullopt,
                               "monitoring_point_editor", 1, 1}),
    [](const testing::TestParamInfo<CreateCase>& info) { return std::string(info.param.name); });

TEST_F(AssetManaging, TheRoutesBuildThePageFromTheProjectOnly)
{
    const shell::RegisteredScreens registered(client::projectRoutes(*services).screens);
    // Both names must lead to the same page, so each is built and checked in turn.
    for (const char* name : {"asset_manage", "AssetManagePage"}) {
        shell::ScreenInputs inputs;
        // The project is the only input supplied; the title shows that it reached the page.
        inputs.context = info;
        std::unique_ptr<QWidget> built(registered.build(QString::fromLatin1(name), inputs));
        // Gives null both when nothing was built and when another widget came back, so the one
        // assertion covers both.
        auto* opened = dynamic_cast<AssetManagePage*>(built.get());
        ASSERT_TRUE(opened) << name;
        EXPECT_EQ(opened->appBar()->title(), QStringLiteral("North - Asset Management"));
        // Without a project there is nothing to manage, so the route must give no widget rather
        // than an empty page.
        EXPECT_FALSE(registered.build(QString::fromLatin1(name), shell::ScreenInputs{})) << name;
        // Let the tabs' first loads end before the page goes.
        EXPECT_TRUE(support::waitUntil(
            [&] { return !opened->deviceTab()->isLoading() && !opened->pointTab()->isLoading(); }));
    }
}

}  // namespace
