/*
 * Builds the settings list by walking one fixed table and keeping the entries whose condition
 * holds for the given model, cloud state and mode. Label and sub-page key are looked up per entry
 * in separate switches. A new entry therefore needs a place in the table, a label and, if it opens
 * a sub-page, a key. No state is kept between calls.
 */
#include "view_models/setting_options.h"

#include "base/l10n/gen/app_l10n.h"

#include <array>

namespace client {
namespace {

// The order here is the order of the resulting list. An enumerator left out of this table never
// shows, whatever shows() would answer.
constexpr std::array kAllEntries{
    SettingEntry::deviceInfo,     SettingEntry::targetManagement, SettingEntry::parameterConfig,
    SettingEntry::fillLight,      SettingEntry::batteryManagement, SettingEntry::image,
    SettingEntry::measurement,    SettingEntry::timed,             SettingEntry::stop,
    SettingEntry::restart,        SettingEntry::shutdown,          SettingEntry::ethernetConfig,
    SettingEntry::wifiSettings,   SettingEntry::timeAndRegion,     SettingEntry::firmwareUpgrade,
    SettingEntry::fusion,         SettingEntry::cloudConnection,   SettingEntry::factoryConfig,
};

// Case is ignored but the whole name must match: "t8d-mini" counts, a longer name that merely
// starts with "T8D" does not. An empty model gives false, which hides the Wi-Fi entry.
bool hasOwnWifi(const QString& model)
{
    const QString upper = model.toUpper();
    return upper == QLatin1String("T8D") || upper == QLatin1String("T8DN") || upper == QLatin1String("T8D-MINI");
}

bool shows(SettingEntry entry, const SettingConditions& c)
{
    switch (entry) {
    case SettingEntry::wifiSettings:
        return hasOwnWifi(c.model);
    case SettingEntry::firmwareUpgrade:
    case SettingEntry::fusion:
        // Both are required; a login without the instrument's cloud id still hides the two
        // entries.
        return c.hasCloudId && c.loggedIn;
    case SettingEntry::factoryConfig:
        return c.advancedMode;
    // Everything else is unconditional, so a new table entry is visible at once unless it gets a
    // case above.
    default:
        return true;
    }
}

}  // namespace

QList<SettingEntry> visibleSettingEntries(const SettingConditions& conditions)
{
    QList<SettingEntry> out;
    for (SettingEntry entry : kAllEntries) {
        if (shows(entry, conditions))
            out << entry;
    }
    return out;
}

QString settingEntryLabel(SettingEntry entry)
{
    const auto& t = l10n::AppL10n::of();
    switch (entry) {
    case SettingEntry::deviceInfo: return t.settingDeviceInfo();
    case SettingEntry::targetManagement: return t.settingTargetManagement();
    case SettingEntry::parameterConfig: return t.settingParameterConfig();
    case SettingEntry::fillLight: return t.settingFillLight();
    case SettingEntry::batteryManagement: return t.settingBatteryManagement();
    case SettingEntry::image: return t.settingImage();
    case SettingEntry::measurement: return t.settingMeasurement();
    case SettingEntry::timed: return t.settingTimed();
    case SettingEntry::stop: return t.settingStop();
    case SettingEntry::restart: return t.settingRestart();
    case SettingEntry::shutdown: return t.settingShutdown();
    case SettingEntry::ethernetConfig: return t.settingEthernet();
    case SettingEntry::wifiSettings: return t.settingWifi();
    case SettingEntry::timeAndRegion: return t.settingTimeRegion();
    case SettingEntry::firmwareUpgrade: return t.settingFirmwareUpgrade();
    case SettingEntry::fusion: return t.settingFusion();
    case SettingEntry::cloudConnection: return t.settingCloudConnection();
    case SettingEntry::factoryConfig: return t.settingFactoryConfig();
    }
    return {};
}

// The keys are not the enumerator names: targetManagement gives "targetManage" and image gives
// "viewImage". Code that compares keys has to use these exact texts.
std::optional<QString> settingEntryKey(SettingEntry entry)
{
    switch (entry) {
    case SettingEntry::targetManagement: return QStringLiteral("targetManage");
    case SettingEntry::image: return QStringLiteral("viewImage");
    case SettingEntry::firmwareUpgrade: return QStringLiteral("otaUpdate");
    case SettingEntry::fusion: return QStringLiteral("fusionManage");
    default: return std::nullopt;
    }
}

}  // namespace client
