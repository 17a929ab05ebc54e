#pragma once

// Environment and device-status readings of each instrument, in "envstatus.db" in
// its folder: one row per live reading (its JSON kept whole), read back for the
// history charts with the twelve reading keys extracted.
//
// Result rows: {"ts": integer, each reading key: a real, or null when the reading
// lacks it}, newest first. Windows are closed at both ends; buckets are whole
// multiples of the bucket length from the Unix epoch. Queries never throw: a failure
// is logged and the rows read so far are returned. UI thread only.

#include "client/common/app_paths.h"
#include "client/common/json.h"
#include "client/model/measurement_query.h"
#include "client/repository/device_databases.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace client {

class EnvstatusRepository final {
public:
    explicit EnvstatusRepository(AppPaths paths);

    // The reading keys, in the order of the result rows.
    [[nodiscard]] static const QStringList& readingKeys();

    // Stores telemetry["DeviceEnvStatus"] under its "ts", replacing a row with the same
    // ts. False (and a log line) when nothing was written.
    bool insertRecord(const QString& deviceId, const Json& telemetry);

    [[nodiscard]] QList<QVariantMap> query(const QString& deviceId, qint64 endTs, FilterMethod filterMethod,
                                           qint64 bucketMs, qint64 limit, qint64 startTs);

    void closeDeviceDatabase(const QString& deviceId) { _databases.close(deviceId); }

private:
    DeviceDatabases _databases;
};

}  // namespace client
