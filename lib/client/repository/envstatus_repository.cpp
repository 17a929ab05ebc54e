/*
 * Keeps each reading as one JSON text keyed by its time and leaves picking, bucketing and limiting
 * to SQL. insertRecord checks the time, then writes the row; query has sqlFor build the statement
 * for the filter method, with extracted supplying the reading columns, and turns the rows into
 * maps of one shape. readingKeys drives both the column list and those maps, so the two stay in
 * step. Both methods open the connection inside their try blocks, so a failed open is logged like
 * a failed statement.
 */
#include "client/repository/envstatus_repository.h"

#include "client/common/log.h"

namespace client {
namespace {

SqliteDatabase::Schema envstatusSchema()
{
    SqliteDatabase::Schema schema;
    schema.version = 1;
    schema.onCreate = [](SqliteDatabase& db) {
        db.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS envstatus (ts bigint PRIMARY KEY, json_data text NOT NULL)"));
    };
    return schema;
}

// Each reading key's value when it is a JSON number, else null, "AS k", or with a
// reduction around each: a text or a switch under a key takes no part in a bucket, as
// a missing key does (AVG would count a text as 0). The keys are our own constants.
QString extracted(const QString& reduction = QString())
{
    QStringList columns;
    for (const QString& key : EnvstatusRepository::readingKeys()) {
        // One arg call fills both %1 marks with the key. The CASE has no ELSE, so a non-number
        // gives null, which AVG, MAX and MIN skip; a bucket with no number at all for a key gives
        // null for it.
        const QString value = QStringLiteral("CASE WHEN json_type(json_data, '$.%1') IN ('integer', 'real')"
                                             " THEN json_extract(json_data, '$.%1') END")
                                  .arg(key);
        columns << (reduction.isEmpty() ? value : reduction + QLatin1Char('(') + value + QLatin1Char(')'))
                       + QStringLiteral(" AS ") + key;
    }
    return columns.join(QStringLiteral(", "));
}

// The statements share their parameter numbers (?1 bucket length, ?2 start, ?3 end, ?4 limit), so
// query binds one list for any of them. The limit counts result rows, after bucketing, and the
// descending order makes it keep the newest.
QString sqlFor(FilterMethod method)
{
    switch (method) {
    case FilterMethod::none:
        return QStringLiteral("SELECT ts, %1 FROM envstatus WHERE ts >= ?2 AND ts <= ?3 ORDER BY ts DESC LIMIT ?4")
            .arg(extracted());
    case FilterMethod::average:
    case FilterMethod::max:
    case FilterMethod::min: {
        const QString fn = method == FilterMethod::average ? QStringLiteral("AVG")
            : method == FilterMethod::max                  ? QStringLiteral("MAX")
                                                           : QStringLiteral("MIN");
        // With a bucket of 60000, ts 125000 leaves 5000 and is labelled 120000. A window that
        // starts inside a bucket can give a label earlier than its start. Each key is reduced by
        // itself, so one row may join values from different readings.
        return QStringLiteral("SELECT ts - (ts % ?1) AS bucket, %1 FROM envstatus WHERE ts >= ?2 AND ts <= ?3"
                              " GROUP BY bucket ORDER BY bucket DESC LIMIT ?4")
            .arg(extracted(fn));
    }
    case FilterMethod::first:
    case FilterMethod::last: {
        const QString order = method == FilterMethod::first ? QStringLiteral("ASC") : QStringLiteral("DESC");
        // Integer division numbers the buckets: with 60000, ts 125000 and 170000 both give 2, and
        // rank 1 is the earlier under ASC, the later under DESC. The reading is taken whole, so a
        // key it lacks stays null even if its neighbours have it.
        return QStringLiteral("SELECT ts, %1 FROM (SELECT ts, json_data,"
                              " ROW_NUMBER() OVER (PARTITION BY ts / ?1 ORDER BY ts %2) AS rank"
                              " FROM envstatus WHERE ts >= ?2 AND ts <= ?3)"
                              " WHERE rank = 1 ORDER BY ts DESC LIMIT ?4")
            .arg(extracted(), order);
    }
    }
    return {};
}

bool isNumber(const QVariant& value)
{
    return value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Double;
}

}  // namespace

EnvstatusRepository::EnvstatusRepository(AppPaths paths)
    : _databases(std::move(paths), QStringLiteral("envstatus.db"), QStringLiteral("EnvstatusRepository-数据库路径: "),
                 envstatusSchema())
{
}

const QStringList& EnvstatusRepository::readingKeys()
{
    // Each key is pasted into the SQL as a JSON path and as a bare column alias, so a new one must
    // be a plain identifier.
    static const QStringList keys{
        QStringLiteral("wyBottomTemp"), QStringLiteral("outSideTemp"), QStringLiteral("outSideWet"),
        QStringLiteral("wyBottomPressure"), QStringLiteral("wyBat"), QStringLiteral("cpuTemp"),
        QStringLiteral("alsLx"), QStringLiteral("alsC"), QStringLiteral("alsR"),
        QStringLiteral("alsG"), QStringLiteral("alsB"), QStringLiteral("alsIr"),
    };
    return keys;
}

bool EnvstatusRepository::insertRecord(const QString& deviceId, const Json& telemetry)
{
    try {
        const Json reading = json::read<Json>(telemetry, "DeviceEnvStatus");
        // Checked before the open, so a reading without a time touches no database.
        const auto ts = json::readTruncatedOpt(reading, "ts");
        if (!ts)
            throw JsonError("the reading has no \"ts\"");
        const qint64 rowId = _databases.open(deviceId).insert(
            QStringLiteral("INSERT OR REPLACE INTO envstatus (ts, json_data) VALUES (?, ?)"),
            {*ts, json::dumpString(reading)});
        return rowId > 0;
    } catch (const std::exception& e) {
        debugLog(QStringLiteral("EnvstatusRepository.insertRecord 插入失败: ") + QString::fromUtf8(e.what()));
        return false;
    }
}

QList<QVariantMap> EnvstatusRepository::query(const QString& deviceId, qint64 endTs, FilterMethod filterMethod,
                                              qint64 bucketMs, qint64 limit, qint64 startTs)
{
    QList<QVariantMap> rows;
    const bool bucketed = filterMethod == FilterMethod::average || filterMethod == FilterMethod::max
        || filterMethod == FilterMethod::min;
    try {
        SqliteDatabase& db = _databases.open(deviceId);
        // ?1 is unused by the plain query; SQLite accepts the extra binding.
        db.forEachRow(sqlFor(filterMethod), {bucketMs, startTs, endTs, limit}, [&](const QVariantMap& row) {
            const QVariant ts = row.value(bucketed ? QStringLiteral("bucket") : QStringLiteral("ts"));
            // SQLite lets a bigint column hold text, so the type is checked on each row. The
            // return leaves just the lambda: this row is dropped and the scan goes on.
            if (ts.typeId() != QMetaType::LongLong) {
                debugLog(QStringLiteral("EnvstatusRepository.query 存在bad数据: ts is not an integer: ") + ts.toString());
                return;
            }
            QVariantMap out;
            out.insert(QStringLiteral("ts"), ts);
            for (const QString& key : readingKeys()) {
                const QVariant value = row.value(key);
                out.insert(key, isNumber(value) ? QVariant(value.toDouble()) : QVariant());
            }
            rows.append(out);
        });
    } catch (const std::exception& e) {
        debugLog(QStringLiteral("查询环境状态数据失败：") + QString::fromUtf8(e.what()));
    }
    debugLog(QStringLiteral("EnvstatusRepository-查询结果数量: %1").arg(rows.size()));
    return rows;
}

}  // namespace client
