#pragma once

// What the monitoring point editor loads: the enabled monitoring metrics by device
// type, the project's devices a point can be bound to, a device's display label and
// its measurement targets, and a stored marker. Widget-free; UI thread only. The
// loaders never raise (but client::Cancelled): a failure is logged and degrades to
// nothing, as the editor shows it.

#include "cloud/model/entity_id.h"
#include "cloud/model/kv_entry.h"
#include "cloud/model/platform_device.h"
#include "model/target.h"
#include "services/sys_dictionaries.h"
#include "view_models/threshold/threshold_setting_controller.h"

#include <QList>
#include <QObject>
#include <QPointF>
#include <QString>

#include <qcoro/qcorotask.h>

#include <map>
#include <optional>

namespace cloud {
class ThingsboardClient;
}  // namespace cloud

namespace client {

inline constexpr const char* kMetricDictionary = "monitoring-metric";

struct EnabledMetrics {
    QList<ThresholdMetric> all;                          // each enabled code once, dictionary order
    std::map<QString, QList<ThresholdMetric>> byType;    // device type → its codes, dictionary order
};

// The enabled options of "monitoring-metric": trimmed codes, the first option of a
// code making its metric (label = code), each option's device types listing it once.
[[nodiscard]] EnabledMetrics loadEnabledMetrics(const SysDictionaries& dictionaries);

struct DevicePickerItem {
    cloud::PlatformDevice device;
    QString displayName;  // the label, else the trimmed platform name; never empty
    QString label;        // the device's `deviceName` attribute trimmed, possibly ""
};

// The `deviceName` attribute trimmed; "" without an id, without the attribute or on
// a failure (logged).
[[nodiscard]] QCoro::Task<QString> loadDeviceLabel(cloud::ThingsboardClient& client, cloud::PlatformDevice device);

// The targets a stored `targets` value holds: a list, its JSON text, or an object
// with the list as its "targets" member. Elements that do not read are logged and
// left out; the rest sorted by trimmed, lower-cased id compared as text.
[[nodiscard]] QList<Target> targetsFromValue(const cloud::KvValue& value, const QString& deviceName);
// The device's `targets` attribute read as above; empty on any failure (logged).
[[nodiscard]] QCoro::Task<QList<Target>> fetchTargets(cloud::ThingsboardClient& client, cloud::PlatformDevice device);

// The devices the project "Contains", read one after another, each once: those whose
// type has enabled metrics and that have a display name, sorted by lower-cased
// display name. A device that fails is logged and left out; a failed relation query
// gives none. Stops, keeping what it has, when `owner` is gone.
[[nodiscard]] QCoro::Task<QList<DevicePickerItem>> getDevicesList(
    cloud::ThingsboardClient& client, cloud::AssetId projectId,
    std::map<QString, QList<ThresholdMetric>> metricsByType, const QObject* owner);

// A stored `floorPlanMarker` (an object or its JSON text): x and y, 10 when missing,
// limited to 0–100 and rounded to hundredths. None for any other value (logged
// against `pointId`).
[[nodiscard]] std::optional<QPointF> markerFromValue(const cloud::KvValue& value, const QString& pointId);

}  // namespace client
