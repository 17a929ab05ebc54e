/*
 * Reads displacement rows from an instrument's file, raw or reduced to one row per time bucket.
 * queryTargetDisplacement picks the path: raw statements are written in place, while
 * aggregateQuery and rankedQuery build the bucketed ones with the same parameter numbers, so one
 * binding list serves both. All paths end in displacementRow, which gives the rows their common
 * shape. telemetrySchema supplies the tables and the time index these statements rely on.
 */
#include "client/repository/telemetry_repository.h"

#include "client/common/log.h"

namespace client {
namespace {

// The primary key allows one reading per target and time, and its order (target_id, then ts)
// serves the queries for a single target.
SqliteDatabase::Schema telemetrySchema()
{
    SqliteDatabase::Schema schema;
    schema.version = 1;
    schema.onCreate = [](SqliteDatabase& db) {
        db.execute(QStringLiteral(
            "CREATE TABLE IF NOT EXISTS displacement ("
            " target_id varchar NOT NULL, ts bigint NOT NULL,"
            " sigma_x real NOT NULL, sigma_y real NOT NULL, x real NOT NULL, y real NOT NULL, r real NOT NULL,"
            " filtered boolean NOT NULL, inserted boolean NOT NULL,"
            " CONSTRAINT pk_displacement PRIMARY KEY (target_id, ts))"));
        db.execute(QStringLiteral(
            "CREATE TABLE IF NOT EXISTS sync_chain ("
            " target_id varchar NOT NULL, start_ts bigint NOT NULL, end_ts bigint NOT NULL,"
            " PRIMARY KEY (target_id, start_ts))"));
    };
    // Readings of all targets in a window are read newest first by time alone; the
    // primary key starts with the target and cannot serve that. The native library may
    // have made the file, so the index is checked on every open. It only speeds reads:
    // while the native library holds the file for writing it is left for a later open.
    schema.onOpen = [](SqliteDatabase& db) {
        try {
            db.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS displacement_ts ON displacement (ts)"));
        } catch (const SqliteError& e) {
            debugLog(QStringLiteral("displacement_ts index not made: ") + QString::fromUtf8(e.what()));
        }
    };
    return schema;
}

// Renames the columns to the keys callers read. The target id comes in separately because the
// bucketed statements do not select it.
QVariantMap displacementRow(const QVariant& targetId, const QVariantMap& row)
{
    QVariantMap out;
    out.insert(QStringLiteral("targetId"), targetId);
    out.insert(QStringLiteral("ts"), row.value(QStringLiteral("ts")));
    out.insert(QStringLiteral("sigmaX"), row.value(QStringLiteral("sigma_x")));
    out.insert(QStringLiteral("sigmaY"), row.value(QStringLiteral("sigma_y")));
    out.insert(QStringLiteral("x"), row.value(QStringLiteral("x")));
    out.insert(QStringLiteral("y"), row.value(QStringLiteral("y")));
    out.insert(QStringLiteral("r"), row.value(QStringLiteral("r")));
    return out;
}

// The reduction is chosen from our own enum, never from outside text.
QString aggregateQuery(FilterMethod method)
{
    // Anything but average and max falls through to MIN, so this is only for the three reducing
    // methods.
    const QString fn = method == FilterMethod::average ? QStringLiteral("AVG")
        : method == FilterMethod::max                  ? QStringLiteral("MAX")
                                                       : QStringLiteral("MIN");
    // With one-day buckets of 86400000, ts 172805000 leaves 5000 and is labelled 172800000. The
    // single arg call fills all five %1 marks; "% ?1" is left alone, as no digit follows its
    // percent sign. Each column is reduced by itself, so a MAX row need not match any one reading.
    return QStringLiteral(
               "SELECT ts - (ts % ?1) AS bucket, %1(sigma_x) AS sigma_x, %1(sigma_y) AS sigma_y,"
               " %1(x) AS x, %1(y) AS y, %1(r) AS r"
               " FROM displacement WHERE target_id = ?2 AND ts >= ?3 AND ts <= ?4"
               " GROUP BY bucket ORDER BY bucket DESC LIMIT ?5")
        .arg(fn);
}

// Ranks the readings inside each bucket by time and keeps the top one. With 60000, ts 90000 and
// 119000 share bucket 1: first keeps 90000, last keeps 119000. Times cannot tie, since the primary
// key makes them unique within a target. Anything but first is treated as last.
QString rankedQuery(FilterMethod method)
{
    const QString order = method == FilterMethod::first ? QStringLiteral("ASC") : QStringLiteral("DESC");
    return QStringLiteral(
               "SELECT ts, sigma_x, sigma_y, x, y, r FROM ("
               " SELECT ts, sigma_x, sigma_y, x, y, r,"
               " ROW_NUMBER() OVER (PARTITION BY target_id, ts / ?1 ORDER BY ts %1) AS rank"
               " FROM displacement WHERE target_id = ?2 AND ts >= ?3 AND ts <= ?4)"
               " WHERE rank = 1 ORDER BY ts DESC LIMIT ?5")
        .arg(order);
}

}  // namespace

TelemetryRepository::TelemetryRepository(AppPaths paths)
    : _databases(std::move(paths), QStringLiteral("telemetry.db"), QStringLiteral("数据库路径: "), telemetrySchema())
{
}

QList<QVariantMap> TelemetryRepository::queryTargetDisplacement(const QString& deviceId, qint64 endTs,
                                                                FilterMethod filterMethod, qint64 bucketMs,
                                                                qint64 limit, qint64 startTs,
                                                                const std::optional<QString>& targetId)
{
    // Here the bucket length goes unused, and without a target so does the filter method: asking
    // for an average over all targets returns raw readings. There is no try block, so a failed
    // open or read reaches the caller.
    if (!targetId || filterMethod == FilterMethod::none) {
        SqliteDatabase& db = _databases.open(deviceId);
        QList<QVariantMap> rows;
        const auto collect = [&](const QVariantMap& row) {
            rows.append(displacementRow(row.value(QStringLiteral("target_id")), row));
        };
        if (targetId) {
            db.forEachRow(QStringLiteral("SELECT target_id, ts, sigma_x, sigma_y, x, y, r FROM displacement"
                                         " WHERE target_id = ? AND ts >= ? AND ts <= ? ORDER BY ts DESC LIMIT ?"),
                          {*targetId, startTs, endTs, limit}, collect);
        } else {
            // The limit is shared by all targets, so one with many recent readings can crowd the
            // others out of the result.
            db.forEachRow(QStringLiteral("SELECT target_id, ts, sigma_x, sigma_y, x, y, r FROM displacement"
                                         " WHERE ts >= ? AND ts <= ? ORDER BY ts DESC LIMIT ?"),
                          {startTs, endTs, limit}, collect);
        }
        debugLog(QStringLiteral("查询结果: %1").arg(rows.size()));
        return rows;
    }

    // Declared outside the try block so that rows collected before a failure are still returned.
    QList<QVariantMap> rows;
    try {
        SqliteDatabase& db = _databases.open(deviceId);
        const bool ranked = filterMethod == FilterMethod::first || filterMethod == FilterMethod::last;
        const QString sql = ranked ? rankedQuery(filterMethod) : aggregateQuery(filterMethod);
        db.forEachRow(sql, {bucketMs, *targetId, startTs, endTs, limit}, [&](const QVariantMap& row) {
            QVariantMap labelled = row;
            // Reduced rows carry their time as "bucket"; it is copied to "ts", where
            // displacementRow looks. Ranked rows already have the reading's own ts.
            if (!ranked)
                labelled.insert(QStringLiteral("ts"), row.value(QStringLiteral("bucket")));
            rows.append(displacementRow(*targetId, labelled));
        });
        debugLog(QStringLiteral("查询结果总数: %1").arg(rows.size()));
    } catch (const std::exception& e) {
        debugLog(QStringLiteral("查询标靶数据失败：") + QString::fromUtf8(e.what()));
    }
    return rows;
}

}  // namespace client
