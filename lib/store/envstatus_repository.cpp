#include "store/envstatus_repository.h"

#include "base/log.h"

#include <string>

namespace client {
namespace {

SqliteDatabase::Schema envstatusSchema()
{
    SqliteDatabase::Schema schema;
    schema.version = 1;
    schema.onCreate = [](SqliteConnection& db) {
        db.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS envstatus (ts bigint PRIMARY KEY, json_data text NOT NULL)"));
    };
    return schema;
}

DeviceDatabases& deviceDatabases()
{
    // Never destroyed: a worker may still close a file while the process ends.
    static auto* databases = new DeviceDatabases(QStringLiteral("envstatus.db"),
                                                 QStringLiteral("EnvstatusRepository-数据库路径: "), envstatusSchema());
    return *databases;
}

// Each reading key's value when it is a JSON number, else null, with a reduction
// around each: a text or a switch under a key takes no part in a bucket, as a
// missing key does (AVG would count a text as 0). The keys are our own constants.
QString extracted(const QString& reduction = QString())
{
    QStringList columns;
    for (const QString& key : EnvstatusRepository::readingKeys()) {
        const QString value = QStringLiteral("CASE WHEN json_type(json_data, '$.%1') IN ('integer', 'real')"
                                             " THEN json_extract(json_data, '$.%1') END")
                                  .arg(key);
        columns << (reduction.isEmpty() ? value : reduction + QLatin1Char('(') + value + QLatin1Char(')'));
    }
    return columns.join(QStringLiteral(", "));
}

// Parameters: ?1 bucket length (unused by the plain query), ?2 start, ?3 end, ?4
// limit. Columns: the time, then the twelve values.
std::string sqlFor(FilterMethod method)
{
    QString sql;
    switch (method) {
    case FilterMethod::none:
        sql = QStringLiteral("SELECT ts, %1 FROM envstatus WHERE ts >= ?2 AND ts <= ?3 ORDER BY ts DESC LIMIT ?4")
                  .arg(extracted());
        break;
    case FilterMethod::average:
    case FilterMethod::max:
    case FilterMethod::min: {
        const QString fn = method == FilterMethod::average ? QStringLiteral("AVG")
            : method == FilterMethod::max                  ? QStringLiteral("MAX")
                                                           : QStringLiteral("MIN");
        sql = QStringLiteral("SELECT ts - (ts % ?1) AS bucket, %1 FROM envstatus WHERE ts >= ?2 AND ts <= ?3"
                             " GROUP BY bucket ORDER BY bucket DESC LIMIT ?4")
                  .arg(extracted(fn));
        break;
    }
    case FilterMethod::first:
    case FilterMethod::last:
        // With exactly one MIN or MAX, SQLite takes the other columns from the row
        // holding it: the earliest or latest reading of each bucket. Buckets follow
        // each other in time, so the bucket order is the readings' order.
        sql = QStringLiteral("SELECT %1(ts), %2 FROM envstatus WHERE ts >= ?2 AND ts <= ?3"
                             " GROUP BY ts / ?1 ORDER BY ts / ?1 DESC LIMIT ?4")
                  .arg(method == FilterMethod::first ? QStringLiteral("MIN") : QStringLiteral("MAX"), extracted());
        break;
    }
    return sql.toStdString();
}

const std::string& statementFor(FilterMethod method)
{
    static const std::array<std::string, 6> statements{
        sqlFor(FilterMethod::none),  sqlFor(FilterMethod::average), sqlFor(FilterMethod::max),
        sqlFor(FilterMethod::min),   sqlFor(FilterMethod::first),   sqlFor(FilterMethod::last),
    };
    return statements.at(static_cast<std::size_t>(method));
}

struct Readings {
    QList<EnvstatusRow> rows;
    std::optional<QString> failure;
};

Readings read(SqliteConnection& db, FilterMethod method, qint64 bucketMs, qint64 startTs, qint64 endTs, qint64 limit)
{
    Readings out;
    try {
        SqliteStatement st = db.statement(statementFor(method));
        st.bind(1, bucketMs);
        st.bind(2, startTs);
        st.bind(3, endTs);
        st.bind(4, limit);
        while (st.step()) {
            if (!st.isInteger(0)) {
                db.log(QStringLiteral("EnvstatusRepository.query 存在bad数据: ts is not an integer: ") + st.text(0));
                continue;
            }
            EnvstatusRow row;
            row.ts = st.int64(0);
            for (std::size_t i = 0; i < EnvstatusRow::kKeyCount; ++i) {
                const int column = static_cast<int>(i) + 1;
                if (st.isNumber(column))
                    row.values[i] = st.real(column);
            }
            out.rows.append(row);
        }
    } catch (const std::exception& e) {
        out.failure = QString::fromUtf8(e.what());
    }
    return out;
}

}  // namespace

std::optional<double> EnvstatusRow::value(const QString& key) const
{
    const qsizetype index = EnvstatusRepository::readingKeys().indexOf(key);
    return index < 0 ? std::nullopt : values.at(static_cast<std::size_t>(index));
}

const QStringList& EnvstatusRepository::readingKeys()
{
    static const QStringList keys{
        QStringLiteral("wyBottomTemp"), QStringLiteral("outSideTemp"), QStringLiteral("outSideWet"),
        QStringLiteral("wyBottomPressure"), QStringLiteral("wyBat"), QStringLiteral("cpuTemp"),
        QStringLiteral("alsLx"), QStringLiteral("alsC"), QStringLiteral("alsR"),
        QStringLiteral("alsG"), QStringLiteral("alsB"), QStringLiteral("alsIr"),
    };
    return keys;
}

SqliteDatabase& EnvstatusRepository::database(const QString& deviceId)
{
    return deviceDatabases().open(_paths, deviceId);
}

void EnvstatusRepository::closeDeviceDatabase(const QString& deviceId)
{
    deviceDatabases().close(_paths, deviceId);
}

QCoro::Task<bool> EnvstatusRepository::insertRecord(QString deviceId, Json telemetry)
{
    QString failure;
    try {
        const Json reading = json::read<Json>(telemetry, "DeviceEnvStatus");
        const auto ts = json::readTruncatedOpt(reading, "ts");
        if (!ts)
            throw JsonError("the reading has no \"ts\"");
        const QVariantList values{*ts, json::dumpString(reading)};
        // Tasks are made before they are awaited: GCC 12 mishandles temporaries inside
        // a co_await expression.
        auto inserting = database(deviceId).insert(
            QStringLiteral("INSERT OR REPLACE INTO envstatus (ts, json_data) VALUES (?, ?)"), values);
        const qint64 rowId = co_await std::move(inserting);
        co_return rowId > 0;
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    debugLog(QStringLiteral("EnvstatusRepository.insertRecord 插入失败: ") + failure);
    co_return false;
}

QCoro::Task<QList<EnvstatusRow>> EnvstatusRepository::query(QString deviceId, qint64 endTs, FilterMethod filterMethod,
                                                            qint64 bucketMs, qint64 limit, qint64 startTs)
{
    Readings result;
    try {
        auto reading = database(deviceId).run([=](SqliteConnection& c) {
            return read(c, filterMethod, bucketMs, startTs, endTs, limit);
        });
        result = co_await std::move(reading);
    } catch (const std::exception& e) {
        result.failure = QString::fromUtf8(e.what());
    }
    if (result.failure)
        debugLog(QStringLiteral("查询环境状态数据失败：") + *result.failure);
    debugLog(QStringLiteral("EnvstatusRepository-查询结果数量: %1").arg(result.rows.size()));
    co_return result.rows;
}

}  // namespace client
