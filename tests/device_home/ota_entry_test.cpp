// The way from an instrument's settings tab to the firmware page: "Firmware
// Upgrade", shown while logged in with a cloud id, pushes the page over the home
// screen, which reads the saved row for the cloud device.

#include "home_fixture.h"

#include "ui/components/app_bar.h"
#include "ui/pages/ota/ota_update_page.h"
#include "view_models/ota/ota_update_model.h"

#include <QLabel>
#include <QTabBar>

namespace hometest {
namespace {

TEST_F(HomeFixture, FirmwareUpgradeOpensTheFirmwarePage)
{
    saveRow();
    unreachable();
    open();
    ASSERT_TRUE(ready());
    page->tabBar()->setCurrentIndex(client::DeviceOverview::kSettingsTab);
    services.login.setValue(true);
    api().setDeviceUuid(QStringLiteral("cloud-1"));
    services.login.setValue(false);
    services.login.setValue(true);
    client::SettingTab& tab = *page->settingTab();
    ASSERT_TRUE(tab.entries().contains(client::SettingEntry::firmwareUpgrade));
    tab.activate(client::SettingEntry::firmwareUpgrade);

    auto* firmware = qobject_cast<client::OtaUpdatePage*>(router->currentPage());
    ASSERT_NE(firmware, nullptr);
    ASSERT_TRUE(support::waitUntil([&] { return !firmware->model().loading(); }));
    EXPECT_EQ(firmware->findChild<client::AppBar*>()->title(), QStringLiteral("OTA Upgrade"));
    // The saved row names no cloud device.
    EXPECT_EQ(firmware->findChild<QLabel*>(QStringLiteral("unavailableNote"))->text(),
              QStringLiteral("Cloud device ID not found. OTA is unavailable."));
    router->pop();
    EXPECT_EQ(router->currentPage(), page.data());
}

}  // namespace
}  // namespace hometest
