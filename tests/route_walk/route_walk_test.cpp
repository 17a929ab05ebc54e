// Every route of the table, the instrument's home screen with its tabs and the
// pop-ups and pages its settings tiles open, the add-instrument page and the M7
// target manager: each one stays open while the language and the theme change under
// it, and must show no text of another language and no large area of the other
// theme's background afterwards.

#include "instrument/rpc/wy_api_client.h"
#include "state/wy_device_bloc.h"
#include "support/screen_probe.h"
#include "ui/components/modal_overlay.h"
#include "ui/components/popup_wrap.h"
#include "ui/device_home/device_overview.h"
#include "ui/device_home/measurement_tab/measurement_tab.h"
#include "ui/device_home/setting_tab.h"
#include "ui/discovery/device_discovery_page.h"
#include "ui/discovery/device_item.h"
#include "ui/shell/app_routes.h"
#include "ui/target_manager/m7/m7_target_manage.h"
#include "view_models/setting_options.h"
#include "walk_fixture.h"

#include <QTabBar>
#include <QTest>
#include <QToolButton>

namespace {

using walk::WalkFixture;

void collectPaths(const shell::Route& route, const QString& prefix, QStringList& out)
{
    const QString path = route.segment.isEmpty() ? prefix : prefix + QLatin1Char('/') + route.segment;
    if (route.page)
        out << path;
    for (const shell::Route& child : route.children)
        collectPaths(child, path, out);
}

// Every location of the route table but the splash, which shows before the
// configuration (and so its language and theme) is known and never stays open.
QStringList everyLocation()
{
    support::TestServices services;
    shell::StartPages pages;
    pages.splash = [] { return nullptr; };
    pages.agreement = [] { return nullptr; };
    QStringList out;
    collectPaths(shell::buildAppRoutes(*services, std::move(pages)).root, QString(), out);
    out.removeAll(QStringLiteral("/splash"));
    return out;
}

// Pages whose look the theme does not set, checked for their texts only: the about
// and contact pages stay light, the video page shows its picture on black, and the
// manual's first screen is mostly a light screenshot of the app.
const QStringList kOneLook = {QStringLiteral("/about_app"), QStringLiteral("/about_me"),
                              QStringLiteral("/wy_device_video"), QStringLiteral("/manual")};

class EveryRoute : public WalkFixture, public testing::WithParamInterface<QString> {};

TEST_P(EveryRoute, FollowsTheLanguageAndTheThemeWhileOpen)
{
    router().go(GetParam());
    settle();
    ASSERT_EQ(router().location(), GetParam()) << "the route did not open";
    follows(GetParam(), !kOneLook.contains(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Table, EveryRoute, testing::ValuesIn(everyLocation().toList()),
                         [](const testing::TestParamInfo<QString>& info) {
                             QString name = info.param;
                             name.replace(QLatin1Char('/'), QLatin1Char('_'));
                             return "at" + name.toStdString();
                         });

class InstrumentScreens : public WalkFixture {
protected:
    client::DeviceDiscoveryPage* list()
    {
        router().go(QStringLiteral("/wy_home"));
        settle();
        return qobject_cast<client::DeviceDiscoveryPage*>(router().currentPage());
    }

    // As a user opens it: the saved instrument's card.
    client::DeviceOverview* openHome()
    {
        client::DeviceDiscoveryPage* page = list();
        EXPECT_NE(page, nullptr);
        if (!page)
            return nullptr;
        EXPECT_TRUE(support::waitUntil([&] { return page->card(walk::kDeviceId) != nullptr; }));
        client::DeviceItem* card = page->card(walk::kDeviceId);
        if (!card)
            return nullptr;
        QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(20, 120));
        EXPECT_TRUE(support::waitUntil([&] { return qobject_cast<client::DeviceOverview*>(router().currentPage()); }));
        auto* home = qobject_cast<client::DeviceOverview*>(router().currentPage());
        if (!home)
            return nullptr;
        EXPECT_TRUE(support::waitUntil([&] { return home->appBar() != nullptr; })) << "the tabs never showed";
        EXPECT_TRUE(support::waitUntil([&] { return services->instrument().baseUrl() == instrument.baseUrl(); }));
        EXPECT_TRUE(support::waitUntil([&] {
            return home->connectionSet().device()->state().deviceAttribute.has_value();
        }));
        settle();
        return home;
    }

    void clickTab(QTabBar* bar, int index)
    {
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
        settle();
    }
};

TEST_F(InstrumentScreens, TheAddInstrumentPage)
{
    client::DeviceDiscoveryPage* page = list();
    ASSERT_NE(page, nullptr);
    page->addDevice();
    settle();
    follows(QStringLiteral("the add-instrument page"));
}

TEST_F(InstrumentScreens, TheHomeScreenAndItsTabs)
{
    client::DeviceOverview* home = openHome();
    ASSERT_NE(home, nullptr);
    follows(QStringLiteral("the home screen"));
    for (int i = 0; i < home->tabBar()->count(); ++i) {
        clickTab(home->tabBar(), i);
        follows(QStringLiteral("home tab %1").arg(i));
    }
}

struct PanelRow {
    const char* name;
    client::SettingEntry entry;
};

void PrintTo(const PanelRow& row, std::ostream* os) { *os << row.name; }

class HomePanels : public InstrumentScreens, public testing::WithParamInterface<PanelRow> {};

// The tile's pop-up or page, switched under while open.
TEST_P(HomePanels, FollowWhileOpen)
{
    client::DeviceOverview* home = openHome();
    ASSERT_NE(home, nullptr);
    clickTab(home->tabBar(), client::DeviceOverview::kSettingsTab);
    QToolButton* tile = home->settingTab()->tile(GetParam().entry);
    ASSERT_NE(tile, nullptr) << "no tile for " << GetParam().name;
    QWidget* before = router().currentPage();
    tile->click();
    ASSERT_TRUE(support::waitUntil([&] { return support::overlayContent(*root) || router().currentPage() != before; }))
        << GetParam().name << " opened nothing";
    settle();
    follows(QString::fromLatin1(GetParam().name));
}

INSTANTIATE_TEST_SUITE_P(
    Tiles, HomePanels,
    testing::Values(PanelRow{"deviceInfo", client::SettingEntry::deviceInfo},
                    PanelRow{"targetManagement", client::SettingEntry::targetManagement},
                    PanelRow{"parameterConfig", client::SettingEntry::parameterConfig},
                    PanelRow{"fillLight", client::SettingEntry::fillLight},
                    PanelRow{"batteryManagement", client::SettingEntry::batteryManagement},
                    PanelRow{"image", client::SettingEntry::image},
                    PanelRow{"measurement", client::SettingEntry::measurement},
                    PanelRow{"timed", client::SettingEntry::timed},
                    PanelRow{"stop", client::SettingEntry::stop},
                    PanelRow{"restart", client::SettingEntry::restart},
                    PanelRow{"shutdown", client::SettingEntry::shutdown},
                    PanelRow{"ethernetConfig", client::SettingEntry::ethernetConfig},
                    PanelRow{"timeAndRegion", client::SettingEntry::timeAndRegion},
                    PanelRow{"cloudConnection", client::SettingEntry::cloudConnection},
                    PanelRow{"factoryConfig", client::SettingEntry::factoryConfig}),
    [](const testing::TestParamInfo<PanelRow>& info) { return std::string(info.param.name); });

TEST_F(InstrumentScreens, TheM7ManagerAndItsTabs)
{
    client::DeviceOverview* home = openHome();
    ASSERT_NE(home, nullptr);
    clickTab(home->tabBar(), client::DeviceOverview::kSettingsTab);
    QToolButton* tile = home->settingTab()->tile(client::SettingEntry::targetManagement);
    ASSERT_NE(tile, nullptr);
    tile->click();
    client::M7TargetManage* manager = nullptr;
    ASSERT_TRUE(support::waitUntil([&] {
        manager = root->findChild<client::M7TargetManage*>();
        return manager && manager->isVisible();
    }));
    settle();
    for (int i = 0; i < manager->tabBar()->count(); ++i) {
        clickTab(manager->tabBar(), i);
        follows(QStringLiteral("M7 tab %1").arg(i));
    }
}

}  // namespace
