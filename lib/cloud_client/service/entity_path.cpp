/*
 * Builds the parts of request paths that carry an id. An id that client::safePathSegment turns
 * down ends in a ThingsboardError with invalidArguments, so callers get a segment or an exception.
 */
#include "cloud_client/service/entity_path.h"

#include "client/common/safe_path.h"
#include "cloud_client/error/thingsboard_error.h"
#include "src/l10n/gen/app_l10n.h"

namespace cloud {

QString pathSegment(const QString& text)
{
    if (auto segment = client::safePathSegment(text))
        return *segment;
    throw ThingsboardError(l10n::AppL10n::of().cloudIdUnusable(text), ThingsBoardErrorCode::invalidArguments);
}

QString telemetryPath(const EntityId& entityId)
{
    return QStringLiteral("/api/plugins/telemetry/") + toShortString(entityId.entityType()) + QLatin1Char('/')
        + pathSegment(entityId.id());
}

}  // namespace cloud
