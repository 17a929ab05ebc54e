#pragma once

// The marks of a project's floor plan: every entity the project "Contains" that
// carries a `floorPlanMarker` attribute ({"x", "y"}, percent of the picture), with
// what the mark stands for. Read strictly one entity after another, in the
// platform's relation order, so a plan always loads in the same order: per entity
// one attribute read, then one device read for a device, or for a point an asset
// read, a "Measures" listing and up to two reads of the feeding device.
//
// A single entity that cannot be read is logged and left out; only the listing of
// the relations fails the load. UI thread; the client outlives the call.

#include "cloud/model/entity_id.h"
#include "model/wy_device_status.h"

#include <QList>
#include <QPointF>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>
#include <variant>

namespace cloud {
class ThingsboardClient;
}  // namespace cloud

namespace client {

struct FloorPlanMarker {
    cloud::EntityId id;  // a DEVICE or an ASSET in practice
    double x = 0;        // percent of the picture's width, from its left edge
    double y = 0;        // percent of its height, from its top edge

    [[nodiscard]] QPointF percent() const { return {x, y}; }
};

struct DeviceMarkInfo {
    bool active = false;
    QString deviceName;
    QString deviceId;  // the instrument's serial
    QString cloudId;   // the platform device id
    QString model;
    WyDeviceStatus wyDeviceStatus;
};

struct PointMarkInfo {
    QString label;
    std::optional<QString> deviceName;  // the feeding device's display name
    std::optional<QString> key;         // the binding's channel key (a target id)
};

// Empty (monostate) for an entity that is neither a device nor an asset.
using MarkInfo = std::variant<std::monostate, DeviceMarkInfo, PointMarkInfo>;

struct FloorPlanMarkerWithInfo {
    FloorPlanMarker marker;
    MarkInfo info;

    [[nodiscard]] bool hasInfo() const { return !std::holds_alternative<std::monostate>(info); }
    // The point's label or the device's name; "" without info.
    [[nodiscard]] QString label() const;
};

// The attributes one entity is read with, in the order they are asked for.
[[nodiscard]] const QStringList& markAttributeKeys();

// The project's marks. Raises what the "Contains" listing raises; each entity's own
// failure is written to the debug log ("加载点位 <id> 失败: <error>") and skips it.
[[nodiscard]] QCoro::Task<QList<FloorPlanMarkerWithInfo>> loadFloorPlanMarks(cloud::ThingsboardClient& client,
                                                                             cloud::AssetId projectId);

// Distance between two positions in displayed pixels of a picture `width` × `height`.
[[nodiscard]] double displayedDistance(QPointF from, QPointF to, double width, double height);
// A drag that moved at least this far (or whose distance is no number) is written.
inline constexpr double kMarkerCommitDistance = 3;
[[nodiscard]] bool dragMovedEnough(double distance);

// Only instruments and points keep a position on the platform.
[[nodiscard]] bool isStoredMarkerKind(const cloud::EntityId& id);

}  // namespace client
