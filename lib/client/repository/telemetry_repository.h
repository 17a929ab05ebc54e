#pragma once

// Displacement history of each instrument, read from "telemetry.db" in its folder.
// The native data library writes the rows through its own connection while the app
// reads; the app creates the tables when a file lacks them and reads only
// "displacement". Aggregation, ranking and the row limit run inside SQLite.
//
// Result rows: {"targetId", "ts", "sigmaX", "sigmaY", "x", "y", "r"}, newest first.
// Windows are closed at both ends; buckets are whole multiples of the bucket length
// from the Unix epoch (a one-day bucket starts at midnight UTC). UI thread only.

#include "client/common/app_paths.h"
#include "client/model/measurement_query.h"
#include "client/repository/device_databases.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace client {

class TelemetryRepository final {
public:
    explicit TelemetryRepository(AppPaths paths);

    // Without a target id, or with FilterMethod::none, the readings themselves; a
    // failure throws. Otherwise one row per bucket of the target (average, max, min:
    // labelled by the bucket start; first, last: the reading itself); a failure is
    // logged and the rows read so far are returned.
    [[nodiscard]] QList<QVariantMap> queryTargetDisplacement(const QString& deviceId, qint64 endTs,
                                                             FilterMethod filterMethod, qint64 bucketMs, qint64 limit,
                                                             qint64 startTs,
                                                             const std::optional<QString>& targetId = std::nullopt);

    void closeDeviceDatabase(const QString& deviceId) { _databases.close(deviceId); }

    // The connection for the instrument, opened (and given its tables) on first use.
    [[nodiscard]] SqliteDatabase& database(const QString& deviceId) { return _databases.open(deviceId); }

private:
    DeviceDatabases _databases;
};

}  // namespace client
