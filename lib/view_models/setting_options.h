#pragma once

// The entries of an open instrument's settings tab, in their order, and which of
// them show: some only for a model, some only with a cloud login and the
// instrument's cloud id, one only in advanced mode. Evaluated at every rebuild.

#include <QList>
#include <QString>

#include <optional>

namespace client {

enum class SettingEntry {
    deviceInfo,
    targetManagement,
    parameterConfig,
    fillLight,
    batteryManagement,
    image,
    measurement,
    timed,
    stop,
    restart,
    shutdown,
    ethernetConfig,
    wifiSettings,
    timeAndRegion,
    firmwareUpgrade,
    fusion,
    cloudConnection,
    factoryConfig,
};

struct SettingConditions final {
    QString model;            // the attribute set's, "" without attributes
    bool hasCloudId = false;  // the RPC client holds the instrument's cloud id
    bool loggedIn = false;
    bool advancedMode = false;
};

[[nodiscard]] QList<SettingEntry> visibleSettingEntries(const SettingConditions& conditions);

[[nodiscard]] QString settingEntryLabel(SettingEntry entry);

// The sub-page an entry opens; none for the entries that run an action.
[[nodiscard]] std::optional<QString> settingEntryKey(SettingEntry entry);

}  // namespace client
