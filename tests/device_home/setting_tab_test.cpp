// The settings tab: its entries as the conditions change, and restart, shutdown and
// the entries that need attributes or the local link.

#include "home_fixture.h"

#include "base/config/app_config_bloc.h"
#include "ui/device_home/device_info.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QToolButton>

namespace hometest {
namespace {

using client::SettingEntry;

// Works the settings tab of an opened home screen: which entries it offers, and which popup, page,
// toast or RPC follows when one is activated. openTab() prepares the row and the link, opens the
// page and selects the tab; the tests then change attributes, login, cloud id or advanced mode and
// look at the tab again. Confirmed dialogs are checked from both ends, by the toast on screen and
// by the calls the fake recorded.
class Settings : public HomeFixture {
protected:
    // The drops must be in place before open(), or the first check could still get through.
    // linked() is skipped when unreachable, as it would wait for an address that never gets set. A
    // failed ASSERT here returns from this helper only, not from the calling test.
    void openTab(bool reachable = true)
    {
        saveRow();
        if (!reachable)
            unreachable();
        open();
        ASSERT_TRUE(ready());
        if (reachable)
            ASSERT_TRUE(linked());
        page->tabBar()->setCurrentIndex(client::DeviceOverview::kSettingsTab);
    }
    [[nodiscard]] client::SettingTab& tab() { return *page->settingTab(); }
    // Null both when nothing is open and when the top overlay is some other widget.
    [[nodiscard]] client::PopupWrap* popup() const { return qobject_cast<client::PopupWrap*>(topPopup()); }
};

TEST_F(Settings, EntriesFollowModelLoginCloudIdAndAdvancedMode)
{
    openTab(false);
    // Asks the tab again at each call, so one lambda serves before and after every change.
    const auto has = [this](SettingEntry e) { return tab().entries().contains(e); };
    EXPECT_FALSE(has(SettingEntry::wifiSettings));
    EXPECT_FALSE(has(SettingEntry::firmwareUpgrade));

    client::WyDeviceAttribute attribute;
    attribute.model = QStringLiteral("t8d-mini");
    set().device()->add(client::UpdateDeviceAttributes{attribute});
    // The attributes pass through the holder's event handling, hence a wait here, while the login
    // and cloud id changes below are checked directly.
    EXPECT_TRUE(support::waitUntil([&] { return has(SettingEntry::wifiSettings); }));

    services.login.setValue(true);
    EXPECT_FALSE(has(SettingEntry::firmwareUpgrade)) << "logged in, but no cloud id";
    // The cloud may name the instrument after the tab shows: its tiles follow at once.
    api().setDeviceUuid(QStringLiteral("cloud-1"));
    ASSERT_TRUE(has(SettingEntry::firmwareUpgrade));
    const auto entries = tab().entries();
    const auto at = entries.indexOf(SettingEntry::firmwareUpgrade);
    // Pins the neighbours too: timeAndRegion, firmwareUpgrade, fusion, cloudConnection. The
    // assertion above rules out an index of -1.
    EXPECT_EQ(entries.at(at - 1), SettingEntry::timeAndRegion);
    EXPECT_EQ(entries.at(at + 1), SettingEntry::fusion);
    EXPECT_EQ(entries.at(at + 2), SettingEntry::cloudConnection);

    services->config().switchAdvancedMode(true);
    EXPECT_EQ(tab().entries().last(), SettingEntry::factoryConfig);
    ASSERT_NE(tab().tile(SettingEntry::factoryConfig), nullptr);
    EXPECT_EQ(tab().tile(SettingEntry::factoryConfig)->toolTip(), QStringLiteral("Factory Config"));
    services->config().switchAdvancedMode(false);
    // Leaving advanced mode removes the tile itself, so a pointer to it must not be kept across
    // the switch.
    EXPECT_EQ(tab().tile(SettingEntry::factoryConfig), nullptr);
}

TEST_F(Settings, HeaderShowsTheStatusAndUnfoldsTheInformationCard)
{
    openTab();
    // The card's model row is filled from the attributes, so they must have arrived before it is
    // unfolded.
    ASSERT_TRUE(support::waitUntil([&] { return set().device()->state().deviceAttribute.has_value(); }));
    EXPECT_EQ(tab().headerText(), QStringLiteral("Device Status：Idle"));
    // The card exists only while unfolded; folding it again brings back null.
    EXPECT_EQ(tab().deviceInfo(), nullptr);
    tab().toggleHeader();
    ASSERT_NE(tab().deviceInfo(), nullptr);
    EXPECT_TRUE(tab().deviceInfo()->rowTexts().contains(QStringLiteral("Device Model：M7")));
    tab().toggleHeader();
    EXPECT_EQ(tab().deviceInfo(), nullptr);
}

TEST_F(Settings, EntriesNeedingAttributesOrTheLocalLinkRefuseWithTheLinkToast)
{
    openTab(false);
    // factoryConfig is listed only in advanced mode, so the mode is switched on before the loop
    // activates it.
    services->config().switchAdvancedMode(true);
    const QString linkToast = QStringLiteral("Please connect to the device Wi-Fi before using this feature");
    for (SettingEntry entry : {SettingEntry::parameterConfig, SettingEntry::batteryManagement,
                               SettingEntry::factoryConfig}) {
        // Without this, the toast of the previous entry, which has the same text, could satisfy
        // the check for the next one.
        dismissToast();
        tab().activate(entry);
        EXPECT_EQ(toast(), linkToast) << client::settingEntryLabel(entry).toStdString();
        EXPECT_EQ(topPopup(), nullptr);
    }
    // An attribute object with no field set is enough: parameterConfig opens once a value is
    // present, even though the instrument is still unreachable.
    client::WyDeviceAttribute attribute;
    set().device()->add(client::UpdateDeviceAttributes{attribute});
    ASSERT_TRUE(support::waitUntil([&] { return set().device()->state().deviceAttribute.has_value(); }));
    tab().activate(SettingEntry::parameterConfig);
    ASSERT_NE(popup(), nullptr);
    EXPECT_EQ(popup()->titleLabel()->text(), QStringLiteral("Parameter Settings"));
}

TEST_F(Settings, SubPageEntriesOpenTheirPageAboveTheHomeScreen)
{
    openTab(false);
    tab().activate(SettingEntry::image);
    QWidget* shown = router->currentPage();
    // Compared with the home page first, because that page has an app bar of its own.
    ASSERT_NE(shown, page.data());
    const auto* bar = shown->findChild<client::HomeAppBar*>();
    ASSERT_NE(bar, nullptr) << "the sub-page shows the instrument's app bar";
    EXPECT_EQ(bar->title(), QStringLiteral("Image"));
    router->pop();
    EXPECT_EQ(router->currentPage(), page.data());
}

// An empty duration means that no shutdown request may be sent at all.
struct ShutdownCase {
    const char* name;
    const char* minutes;  // nullptr: the text as the dialog opens
    std::optional<int> duration;
    const char* toast;
};

class Shutdown : public Settings, public testing::WithParamInterface<ShutdownCase> {};

TEST_P(Shutdown, SendsTheMinutesInSeconds)
{
    openTab();
    tab().activate(SettingEntry::shutdown);
    ASSERT_NE(popup(), nullptr);
    auto* input = popup()->findChild<QLineEdit*>(QStringLiteral("shutdownMinutes"));
    ASSERT_NE(input, nullptr);
    // The preset of 20 minutes is what the "default" case confirms untouched, giving 20 * 60 =
    // 1200 seconds.
    EXPECT_EQ(input->text(), QStringLiteral("20"));
    if (GetParam().minutes)
        input->setText(QString::fromLatin1(GetParam().minutes));
    popup()->confirmButton()->click();
    // The dialog closes for refused input as well, so this wait holds for every case and the toast
    // tells them apart.
    ASSERT_TRUE(support::waitUntil([&] { return topPopup() == nullptr; }));
    EXPECT_EQ(toast(), QString::fromLatin1(GetParam().toast));
    const auto sent = instrument.rpcCalls(QStringLiteral("shutdown"));
    if (!GetParam().duration) {
        EXPECT_TRUE(sent.isEmpty());
        return;
    }
    ASSERT_EQ(sent.size(), 1);
    // Compares the whole parameter object, so an extra field would fail too. For "5" it is a
    // duration of 300.
    EXPECT_EQ(sent.first().params, (client::Json{{"duration", *GetParam().duration}}));
}

// Zero is a valid delay and is sent as 0, whereas text, fractions and negative numbers are refused
// before any request.
INSTANTIATE_TEST_SUITE_P(Minutes, Shutdown,
                         testing::Values(ShutdownCase{"default", nullptr, 1200, "successful"},
                                         ShutdownCase{"zero", "0", 0, "successful"},
                                         ShutdownCase{"five", "5", 300, "successful"},
                                         ShutdownCase{"notANumber", "soon", std::nullopt, "failed"},
                                         ShutdownCase{"fraction", "1.5", std::nullopt, "failed"},
                                         ShutdownCase{"negative", "-5", std::nullopt, "failed"}),
                         [](const testing::TestParamInfo<ShutdownCase>& info) { return std::string(info.param.name); });

// answered chooses between the fake's usual reply and a dropped request; the dialog closes either
// way and only the toast differs.
struct RestartCase {
    const char* name;
    bool answered;
    const char* toast;
};

class Restart : public Settings, public testing::WithParamInterface<RestartCase> {};

TEST_P(Restart, ToastsWhetherTheRequestWentThroughThenCloses)
{
    openTab();
    if (!GetParam().answered)
        instrument.onRpc(QStringLiteral("reboot"), support::FakeResponse::drop());
    tab().activate(SettingEntry::restart);
    ASSERT_NE(popup(), nullptr);
    EXPECT_EQ(popup()->titleLabel()->text(), QStringLiteral("Restart"));
    EXPECT_EQ(popup()->findChild<QLabel*>(QStringLiteral("confirmText"))->text(),
              QStringLiteral("Are you sure to restart?"));
    popup()->confirmButton()->click();
    ASSERT_TRUE(support::waitUntil([&] { return topPopup() == nullptr; }));
    EXPECT_EQ(toast(), QString::fromLatin1(GetParam().toast));
    // At least one, because a dropped request may be sent again.
    EXPECT_GE(calls("reboot"), 1);
}

INSTANTIATE_TEST_SUITE_P(Answers, Restart,
                         testing::Values(RestartCase{"answered", true, "successful"},
                                         RestartCase{"dropped", false, "failed"}),
                         [](const testing::TestParamInfo<RestartCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace hometest
