#pragma once

// A monitoring point: a named place of a project whose readings come from one
// instrument. On the platform it is an asset of type "MonitoringPoint" (its name a
// generated "pt-…" id, its label the name users see) with SERVER_SCOPE attributes,
// a "Contains" relation from its project and a "Measures" relation from the device
// that feeds it (whose additional information measures_binding.h writes).
//
// The loaders reach the platform through the login state's client and run on the UI
// thread. Readers are strict per item and lenient per list: a point or binding that
// cannot be read is logged and left out, and a load fails only when its relation
// query does.

#include "cloud/model/entity_id.h"
#include "cloud/model/kv_entry.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

namespace cloud {
class ThingsboardClient;
}  // namespace cloud

namespace client {

inline constexpr const char* kPointAssetType = "MonitoringPoint";
inline constexpr const char* kContainsRelation = "Contains";
inline constexpr const char* kMeasuresRelation = "Measures";

// One device bound to a point, read from a "Measures" relation.
struct MonitoringPointDeviceBinding {
    cloud::DeviceId deviceId;  // the relation's source
    QString key;               // the channel key (the target id); "" for a whole-device binding
    QStringList fields;        // the metric codes, each once, in stored order
};

struct MonitoringPoint {
    cloud::AssetId id;
    QString name;   // the asset's name (the generated id)
    QString label;  // the asset's label trimmed; the name when that is blank
    // The bound device's display name: `deviceLabel`, `deviceName`, the device that
    // `boundDeviceId` names, then the source of the first "Measures" relation.
    std::optional<QString> deviceName;
    QStringList fields;     // the metric codes (attribute `fields`)
    qint64 createdTime = 0; // ms since the epoch

    // None when the id is no "MonitoringPoint" asset (no attribute is read then) or a
    // read fails (logged "Error loading monitoring point <id>: <error>"). Never raises
    // but client::Cancelled.
    [[nodiscard]] static QCoro::Task<std::optional<MonitoringPoint>> loadPoint(cloud::EntityId id,
                                                                               cloud::ThingsboardClient& client);
    // The project's points (its "Contains" relations to assets, loaded at once), those
    // that do not load left out, ordered by lower-cased label. The relation query's
    // failure is raised.
    [[nodiscard]] static QCoro::Task<QList<MonitoringPoint>> loadPointsForProject(cloud::AssetId projectId,
                                                                                  cloud::ThingsboardClient& client);
    // The point's bindings in the platform's relation order; a malformed one is logged
    // and skipped. The relation query's failure is raised.
    [[nodiscard]] static QCoro::Task<QList<MonitoringPointDeviceBinding>> loadDevicesFormMonitoringPoint(
        cloud::AssetId pointId, cloud::ThingsboardClient& client);
};

// The metric codes of a point's stored `fields` value: a JSON array's elements, a
// plain text as its one code (trimmed), nothing for "" or another kind.
[[nodiscard]] QStringList pointFieldsFrom(const std::optional<cloud::KvValue>& value);

// The id a stored `boundDeviceId` names: a plain id, a JSON object's "id" member, or
// the JSON text of such an object; trimmed, none when empty.
[[nodiscard]] std::optional<QString> boundDeviceIdFrom(const QString& text);

}  // namespace client
