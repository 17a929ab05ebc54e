#pragma once

// Environment and device-status readings of each instrument, in "envstatus.db" in
// its folder: one row per live reading (its JSON kept whole), read back for the
// history charts with the twelve reading keys extracted, on the file's worker thread.
//
// Results are newest first. Windows are closed at both ends; buckets are whole
// multiples of the bucket length from the Unix epoch. Queries never fail: a failure
// is logged and the rows read so far are the result. The open connections are shared
// by every instance (one map for the class). Called on the UI thread.

#include "base/app_paths.h"
#include "base/json.h"
#include "model/measurement_query.h"
#include "store/device_databases.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <array>
#include <optional>

namespace client {

// One reading, or one bucket's reduction: each reading key's value when it was a
// number, in the order of EnvstatusRepository::readingKeys().
struct EnvstatusRow {
    static constexpr std::size_t kKeyCount = 12;

    qint64 ts = 0;
    std::array<std::optional<double>, kKeyCount> values;

    // None for a key that is no reading key.
    [[nodiscard]] std::optional<double> value(const QString& key) const;

    bool operator==(const EnvstatusRow&) const = default;
};

class EnvstatusRepository final {
public:
    explicit EnvstatusRepository(AppPaths paths) : _paths(std::move(paths)) {}

    // The reading keys, in the order of EnvstatusRow::values.
    [[nodiscard]] static const QStringList& readingKeys();

    // Stores telemetry["DeviceEnvStatus"] under its "ts", replacing a row with the same
    // ts. False (and a log line) when nothing was written.
    [[nodiscard]] QCoro::Task<bool> insertRecord(QString deviceId, Json telemetry);

    [[nodiscard]] QCoro::Task<QList<EnvstatusRow>> query(QString deviceId, qint64 endTs, FilterMethod filterMethod,
                                                         qint64 bucketMs, qint64 limit, qint64 startTs);

    // The file closes once the work given to it has run; a later call opens it again.
    void closeDeviceDatabase(const QString& deviceId);

    // The connection for the instrument, opened before its first statement runs.
    [[nodiscard]] SqliteDatabase& database(const QString& deviceId);

private:
    AppPaths _paths;
};

}  // namespace client
