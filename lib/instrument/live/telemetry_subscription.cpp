/*
 * Finds one key's values in an update; the static empty list keeps the returned reference valid
 * otherwise.
 */
#include "instrument/live/telemetry_subscription.h"

namespace client {

const QList<cloud::TsValue>& TelemetryUpdate::values(const QString& key) const
{
    static const QList<cloud::TsValue> none;
    for (const auto& entry : data) {
        if (entry.key == key)
            return entry.values;
    }
    return none;
}

}  // namespace client
