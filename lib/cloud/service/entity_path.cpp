/*
 * Turns ids and other outside texts into path parts, throwing on a text that cannot be one
 * segment. The request builders rely on that throw to stop before sending.
 */
#include "cloud/service/entity_path.h"

#include "base/l10n/gen/app_l10n.h"
#include "base/safe_path.h"
#include "cloud/error/thingsboard_error.h"

namespace cloud {

QString pathSegment(const QString& text)
{
    if (auto segment = client::safePathSegment(text))
        return *segment;
    throw ThingsboardError(l10n::AppL10n::of().cloudIdUnusable(text), ThingsBoardErrorCode::invalidArguments);
}

QString telemetryPath(const EntityId& entityId)
{
    // Only the id goes through pathSegment; the type is written by its short name.
    return QStringLiteral("/api/plugins/telemetry/") + toShortString(entityId.entityType()) + QLatin1Char('/')
        + pathSegment(entityId.id());
}

}  // namespace cloud
