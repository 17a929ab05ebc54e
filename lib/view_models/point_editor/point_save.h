#pragma once

// The one writer of a monitoring point: its asset, the project's "Contains" relation
// (new points only), its SERVER_SCOPE attributes and the "Measures" relation from the
// bound device. Widget-free; the editor checks its form first and reports the end.
//
// Order of the writes: asset, "Contains", attributes, the new "Measures" relation,
// and only then, when the point was rebound, the old device's "Measures" relation is
// deleted, so a failure part-way never leaves the point without a binding. A new
// point's asset and "Contains" relation are kept in the PointSaveProgress the editor
// hands to every attempt, so a retry after a failure writes no second asset.

#include "base/json.h"
#include "cloud/model/asset.h"
#include "cloud/model/entity_id.h"
#include "cloud/model/platform_device.h"
#include "services/project/measures_binding.h"

#include <QPointF>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <stdexcept>

namespace cloud {
class ThingsboardClient;
}  // namespace cloud

namespace client {

class Clock;

struct PointSaveInputs {
    cloud::AssetId projectId{QString()};
    std::optional<cloud::AssetId> pointId;  // none: a new point
    QString label;                          // the trimmed name
    cloud::PlatformDevice device;
    QString deviceLabel;                    // "" is read again before the write
    QString targetId;                       // trimmed; "" for a device that is no camera instrument
    std::optional<QString> previousDeviceId;
    QStringList codes;                      // in the order of the device type's metrics
    QPointF marker;                         // percent
    CoordinateSystem system = CoordinateSystem::local;
    Json thresholds = Json::object();       // the changed threshold attributes
};

// What earlier attempts of one new point's save already stored.
struct PointSaveProgress {
    std::optional<cloud::Asset> asset;
    bool containsSaved = false;
};

// A failure the save raises itself; the toast shows its text.
class PointSaveFailure final : public std::runtime_error {
public:
    explicit PointSaveFailure(const QString& text) : std::runtime_error(text.toStdString()) {}
};

// The point's attributes in their stored order; threshold keys last.
[[nodiscard]] Json pointAttributes(const PointSaveInputs& inputs, const QString& deviceLabel);

// Raises the platform's error or a PointSaveFailure: "Exception: " + the text for a
// missing device id, an asset that came back without id and a point that is gone; a
// refused attribute write with its own text. `progress` outlives the page.
[[nodiscard]] QCoro::Task<> savePoint(cloud::ThingsboardClient& client, PointSaveInputs inputs,
                                      std::shared_ptr<PointSaveProgress> progress, const Clock& clock);

}  // namespace client
