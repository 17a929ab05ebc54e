/*
 * Maps string keys to the code that opens an instrument's sub-pages and panels. Two constant
 * tables hold the rows; deviceSubPage() and devicePanel() return a row's function or null, and
 * openDevicePanel() also calls it. Sub-page functions return a new widget for the caller to show,
 * while panel functions show themselves over an anchor. buildMeasurementTab() uses the panel table
 * for its start action and passes navigation out to the caller's callback.
 */
#include "ui/device_home/device_home_registry.h"

#include "base/l10n/language_follower.h"
#include "base/log.h"
#include "model/device_capabilities.h"
#include "state/wy_device_bloc.h"
#include "ui/components/popup_wrap.h"
#include "ui/device_home/cloud_connection/cloud_connection_settings.h"
#include "ui/device_home/device_connection_set.h"
#include "ui/device_home/factory_config/setting_config.h"
#include "ui/device_home/home_app_bar.h"
#include "ui/device_home/measurement/measurement_start_panel.h"
#include "ui/device_home/measurement/measurement_stop.h"
#include "ui/device_home/measurement_tab/measurement_tab.h"
#include "ui/device_home/network/setting_network.h"
#include "ui/device_home/network/setting_wifi.h"
#include "ui/device_home/panels/setting_battery_management.h"
#include "ui/device_home/panels/setting_camera.h"
#include "ui/device_home/panels/setting_pwm.h"
#include "ui/device_home/pictures/view_image.h"
#include "ui/device_home/schedule/measurement_schedule_panel.h"
#include "ui/device_home/setting_params.h"
#include "ui/device_home/time_region/setting_time.h"
#include "ui/device_home/transfer/measurement_export.h"
#include "ui/device_home/transfer/measurement_sync.h"
#include "ui/pages/fusion/fusion_editor.h"
#include "ui/pages/fusion/fusion_manage_page.h"
#include "ui/pages/ota/ota_update_page.h"
#include "ui/target_manager/m7/m7_target_manage.h"
#include "ui/target_manager/m9/m9_target_manage.h"
#include "ui/target_manager/t8l/t8l_target_manage.h"
#include "ui/target_manager/target_manage.h"

#include <QPointer>
#include <QVBoxLayout>

#include <map>
#include <memory>

namespace client {
namespace {

namespace keys = device_home;

// Built on the first lookup and constant afterwards, so pointers to its rows stay valid until the
// program ends. The builders pass no parent, so whoever calls one takes the new page over.
const std::map<QString, SubPageBuilder>& subPages()
{
    // A key listed twice would keep its first row and silently drop the second, as map insertion
    // does.
    static const std::map<QString, SubPageBuilder> table{
        {keys::kTargetManage, [](DeviceScope scope) -> QWidget* { return new TargetManage(scope); }},
        {keys::kFusionManage,
         [](DeviceScope scope) -> QWidget* {
             // The page can call this opener long after the builder has returned, so it holds its
             // own copy of the scope.
             return new FusionManagePage(scope.services, scope.device,
                                         [scope](QWidget* from, std::optional<FusionSaveInitialData> data) {
                                             return openFusionEditor(from, scope, std::move(data));
                                         });
         }},
        {keys::kOtaUpdate, [](DeviceScope scope) -> QWidget* { return new OtaUpdatePage(scope.services, scope.device); }},
        {keys::kViewImage,
         [](DeviceScope scope) -> QWidget* {
             return new ViewImage(scope, [&services = scope.services](QWidget* anchor, int cameraId, AfterSave onSaved) {
                 showSettingCamera(anchor, services, cameraId, std::move(onSaved));
             });
         }},
        {keys::kM7TargetManage, [](DeviceScope scope) -> QWidget* { return new M7TargetManage(scope); }},
        {keys::kM9TargetManage, [](DeviceScope scope) -> QWidget* { return new M9TargetManage(scope); }},
        {keys::kT8LTargetManage, [](DeviceScope scope) -> QWidget* { return new T8LTargetManage(scope); }},
    };
    return table;
}

// The panel functions take the device, services and targets in differing orders, and
// showSettingWifi() takes no device at all. Each lambda adapts one of them to the common (anchor,
// scope) shape, so check the argument order against the called function when adding a row.
const std::map<QString, PanelOpener>& panels()
{
    static const std::map<QString, PanelOpener> table{
        {keys::kStartMeasure, [](QWidget* anchor, DeviceScope s) { startMeasure(anchor, s.device, s.services); }},
        {keys::kMeasurementSchedule,
         [](QWidget* anchor, DeviceScope s) { showMeasurementSchedulePanel(anchor, s.services, s.device); }},
        {keys::kStopMeasuring, [](QWidget* anchor, DeviceScope s) { stopMeasuring(anchor, s.device, s.services); }},
        {keys::kSettingParams, [](QWidget* anchor, DeviceScope s) { showSettingParams(anchor, s.device, s.services); }},
        {keys::kSettingPwm, [](QWidget* anchor, DeviceScope s) { showSettingPwm(anchor, s.device, s.services); }},
        {keys::kSettingBattery,
         [](QWidget* anchor, DeviceScope s) { showSettingBatteryManagement(anchor, s.device, s.services); }},
        {keys::kSettingNetwork, [](QWidget* anchor, DeviceScope s) { showSettingNetwork(anchor, s.device, s.services); }},
        {keys::kSettingWifi, [](QWidget* anchor, DeviceScope s) { showSettingWifi(anchor, s.services); }},
        {keys::kSettingTime, [](QWidget* anchor, DeviceScope s) { showSettingTime(anchor, s.device, s.services); }},
        {keys::kSettingConfig, [](QWidget* anchor, DeviceScope s) { showSettingConfig(anchor, s.device, s.services); }},
        {keys::kCloudConnection,
         [](QWidget* anchor, DeviceScope s) { showCloudConnectionSettingPopup(anchor, s.device, s.services); }},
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
    return found != table.end() ? &found->second : nullptr;
}

QStringList deviceSubPageKeys()
{
    QStringList keys;
    // Rows come in the map's key order, not the order written above: fusionManage, m7TargetManage,
    // m9TargetManage, otaUpdate, t8lTargetManage, targetManage, viewImage. t8lTargetManage
    // precedes targetManage because '8' sorts before 'a'.
    for (const auto& [key, build] : subPages())
        keys.append(key);
    return keys;
}

const PanelOpener* devicePanel(const QString& key)
{
    const auto& table = panels();
    const auto found = table.find(key);
    return found != table.end() ? &found->second : nullptr;
}

void openDevicePanel(const QString& key, QWidget* anchor, DeviceScope scope)
{
    if (const PanelOpener* open = devicePanel(key)) {
        (*open)(anchor, scope);
        return;
    }
    debugLog(QStringLiteral("No panel for the key ") + key);
}

// Needs a set whose isReady() is true: scope() and the constructor arguments below dereference the
// holders without a test. The tab is given no parent here, so the caller has to place it.
QWidget* buildMeasurementTab(DeviceConnectionSet& set, OnNavigate onNavigate)
{
    // The start panel opens over the tab, which exists only once it is made.
    auto anchor = std::make_shared<QPointer<QWidget>>();
    MeasurementTabActions actions;
    actions.onNavigate = std::move(onNavigate);
    // The actions are moved into the tab's constructor, before the tab pointer exists, so the
    // lambda shares a cell that is filled after construction. Until then, and again once the tab
    // is destroyed, the cell reads null and the action does nothing. The state argument is ignored
    // because the panel takes the device from the scope.
    actions.startMeasure = [anchor, scope = set.scope()](const WyDeviceState&) {
        if (*anchor)
            openDevicePanel(device_home::kStartMeasure, *anchor, scope);
    };
    auto* tab = new MeasurementTab(set.services(), *set.device(), *set.targets(), *set.chart(), std::move(actions));
    *anchor = tab;
    return tab;
}

}  // namespace client
