/*
 * Maps string keys to the sub pages and panels of an open instrument. Two tables, built on first
 * use, hold a builder or an opener per key; some entries make real screens and the others make
 * placeholders from a title. The lookups return a pointer into a table, or null for an unknown
 * key, and opening a panel goes through the same lookup.
 */
#include "client/view/device_home/device_home_registry.h"

#include "client/common/log.h"
#include "client/view/components/placeholder_page.h"
#include "client/view/components/popup_wrap.h"
#include "client/view/device_home/device_connection_set.h"
#include "client/view/device_home/home_app_bar.h"
#include "client/view/device_home/transfer/measurement_export.h"
#include "client/view/device_home/transfer/measurement_sync.h"
#include "client/view/target_manager/target_manage.h"

#include <QVBoxLayout>

#include <map>

namespace client {
namespace {

using Title = PlaceholderPage::Title;
namespace keys = device_home;

// A full page with the instrument's app bar over the note that it is not built yet.
SubPageBuilder placeholderPage(Title title)
{
    // The lambda keeps a pointer to the title's member function, not its text. The text is fetched
    // when the page is built, so making the table early does not fix the wording.
    return [title](DeviceScope scope) -> QWidget* {
        auto* page = new QWidget;
        auto* column = new QVBoxLayout(page);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(new HomeAppBar(scope, (l10n::AppL10n::of().*title)()));
        column->addWidget(new PlaceholderPage(title), 1);
        return page;
    };
}

PanelOpener placeholderPanel(Title title)
{
    // The title is resolved on opening, as for the pages. The scope goes unnamed because a
    // placeholder shows nothing of the instrument.
    return [title](QWidget* anchor, DeviceScope) {
        showPopup(anchor, new PopupWrap((l10n::AppL10n::of().*title)(), new PlaceholderPage(title), 450));
    };
}

const std::map<QString, SubPageBuilder>& subPages()
{
    using T = l10n::AppL10n;
    // A key listed twice would leave one entry and raise no error, so keep the keys distinct.
    static const std::map<QString, SubPageBuilder> table{
        {keys::kTargetManage, [](DeviceScope scope) -> QWidget* { return new TargetManage(scope); }},
        {keys::kFusionManage, placeholderPage(&T::settingFusion)},
        {keys::kOtaUpdate, placeholderPage(&T::settingFirmwareUpgrade)},
        {keys::kViewImage, placeholderPage(&T::settingImage)},
        {keys::kM7TargetManage, placeholderPage(&T::settingTargetManagement)},
        {keys::kM9TargetManage, placeholderPage(&T::settingTargetManagement)},
        {keys::kT8LTargetManage, placeholderPage(&T::settingTargetManagement)},
    };
    return table;
}

const std::map<QString, PanelOpener>& panels()
{
    using T = l10n::AppL10n;
    // The last two entries open real panels and pass the scope's services, device and targets on
    // by reference; the scope itself is just a copy for the call.
    static const std::map<QString, PanelOpener> table{
        {keys::kStartMeasure, placeholderPanel(&T::measurementPanelTitle)},
        {keys::kMeasurementSchedule, placeholderPanel(&T::settingTimed)},
        {keys::kStopMeasuring, placeholderPanel(&T::settingStop)},
        {keys::kSettingParams, placeholderPanel(&T::settingParameterConfig)},
        {keys::kSettingPwm, placeholderPanel(&T::settingFillLight)},
        {keys::kSettingBattery, placeholderPanel(&T::settingBatteryManagement)},
        {keys::kSettingNetwork, placeholderPanel(&T::settingEthernet)},
        {keys::kSettingWifi, placeholderPanel(&T::settingWifi)},
        {keys::kSettingTime, placeholderPanel(&T::settingTimeRegion)},
        {keys::kSettingConfig, placeholderPanel(&T::settingFactoryConfig)},
        {keys::kCloudConnection, placeholderPanel(&T::settingCloudConnection)},
        {keys::kMeasurementExport,
         [](QWidget* anchor, DeviceScope s) { showMeasurementExport(anchor, s.services, s.device, s.targets); }},
        {keys::kMeasurementSync,
         [](QWidget* anchor, DeviceScope s) { openMeasurementSyncIfLocal(anchor, s.services, s.device, s.targets); }},
    };
    return table;
}

}  // namespace

const SubPageBuilder* deviceSubPage(const QString& key)
{
    const auto& table = subPages();
    const auto found = table.find(key);
    // The entry belongs to a static table that does not change after it is built, so the pointer
    // stays good and the caller must not delete it.
    return found != table.end() ? &found->second : nullptr;
}

const PanelOpener* devicePanel(const QString& key)
{
    const auto& table = panels();
    const auto found = table.find(key);
    return found != table.end() ? &found->second : nullptr;
}

void openDevicePanel(const QString& key, QWidget* anchor, DeviceScope scope)
{
    // The opener is called while the table still owns it; nothing is copied.
    if (const PanelOpener* open = devicePanel(key)) {
        (*open)(anchor, scope);
        return;
    }
    // An unknown key opens nothing, and the log line is the one sign of it.
    debugLog(QStringLiteral("No panel for the key ") + key);
}

QWidget* buildMeasurementTab(DeviceConnectionSet&, OnNavigate)
{
    // The connection set and the navigation callback are both unused by this placeholder.
    return new PlaceholderPage(&l10n::AppL10n::homeTabOverview);
}

}  // namespace client
