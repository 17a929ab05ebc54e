#pragma once

// The sub-pages and panels an instrument's home screen opens, by key: one table, so
// a screen built later takes its place by changing its row. Rows still waiting for
// their screen show a placeholder with the entry's title.
//
// A sub-page is built over the home screen's scope and pushed as a full page; a
// panel opens itself over `anchor` (as a centred pop-up) and returns at once.

#include "ui/device_home/device_scope.h"

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace client {

class DeviceConnectionSet;

namespace device_home {
// Sub-pages (the keys of the home screen's _toPath and of the target managers).
inline const QString kTargetManage = QStringLiteral("targetManage");
inline const QString kFusionManage = QStringLiteral("fusionManage");
inline const QString kOtaUpdate = QStringLiteral("otaUpdate");
inline const QString kViewImage = QStringLiteral("viewImage");
inline const QString kM7TargetManage = QStringLiteral("m7TargetManage");
inline const QString kM9TargetManage = QStringLiteral("m9TargetManage");
inline const QString kT8LTargetManage = QStringLiteral("t8lTargetManage");
// Panels.
inline const QString kStartMeasure = QStringLiteral("startMeasure");
inline const QString kMeasurementSchedule = QStringLiteral("measurementSchedule");
inline const QString kStopMeasuring = QStringLiteral("stopMeasuring");
inline const QString kSettingParams = QStringLiteral("settingParams");
inline const QString kSettingPwm = QStringLiteral("settingPwm");
inline const QString kSettingBattery = QStringLiteral("settingBattery");
inline const QString kSettingNetwork = QStringLiteral("settingNetwork");
inline const QString kSettingWifi = QStringLiteral("settingWifi");
inline const QString kSettingTime = QStringLiteral("settingTime");
inline const QString kSettingConfig = QStringLiteral("settingConfig");
inline const QString kCloudConnection = QStringLiteral("cloudConnection");
inline const QString kMeasurementExport = QStringLiteral("measurementExport");
inline const QString kMeasurementSync = QStringLiteral("measurementSync");
}  // namespace device_home

using SubPageBuilder = std::function<QWidget*(DeviceScope scope)>;
using PanelOpener = std::function<void(QWidget* anchor, DeviceScope scope)>;
// The home screen's callback that opens a sub-page by key.
using OnNavigate = std::function<void(const QString& key)>;

// Null for a key without a row.
[[nodiscard]] const SubPageBuilder* deviceSubPage(const QString& key);
// The keys of every sub-page row.
[[nodiscard]] QStringList deviceSubPageKeys();
[[nodiscard]] const PanelOpener* devicePanel(const QString& key);
// Opens the panel of `key`; a key without a row is logged and opens nothing.
void openDevicePanel(const QString& key, QWidget* anchor, DeviceScope scope);

// The Overview tab, given the whole connection set.
[[nodiscard]] QWidget* buildMeasurementTab(DeviceConnectionSet& set, OnNavigate onNavigate);

}  // namespace client
