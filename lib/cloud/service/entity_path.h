#pragma once

// Texts from outside (ids, scopes) placed into request paths. Each becomes one
// percent-encoded segment, so no id can change the path or the host of a request.

#include "cloud/model/entity_id.h"

#include <QString>

namespace cloud {

// One segment; "", "." and ".." fail with a ThingsboardError (invalidArguments).
[[nodiscard]] QString pathSegment(const QString& text);

// "/api/plugins/telemetry/<entity type>/<id>"
[[nodiscard]] QString telemetryPath(const EntityId& entityId);

}  // namespace cloud
