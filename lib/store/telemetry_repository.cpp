#include "store/telemetry_repository.h"

#include "base/log.h"
#include "native_bridge/telemetry_schema.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace client {
namespace {

constexpr int kIndexWaitMs = 200;

// The tables and indexes are the native library's too (one set of statements). The
// library sets no version, so a file it filled comes here as new: only an empty one
// gets the indexes at once, where they cost nothing (see buildMissingIndexes).
SqliteDatabase::Schema telemetrySchema()
{
    namespace schema_sql = bindings::telemetry_schema;
    SqliteDatabase::Schema schema;
    schema.version = 1;
    schema.onCreate = [](SqliteConnection& db) {
        db.execute(QString::fromLatin1(schema_sql::kCreateDisplacement));
        db.execute(QString::fromLatin1(schema_sql::kCreateSyncChain));
        if (db.statement(std::string_view("SELECT 1 FROM displacement LIMIT 1")).step())
            return;
        for (const auto& index : schema_sql::kIndexes)
            db.execute(QString::fromLatin1(index.statement));
    };
    return schema;
}

// The read indexes, the library's too, which it makes as it writes: a file that has
// them is only looked at. One it lacks is built beside the worker, since on a file
// of millions of rows that takes many seconds, in which the reads go on without it.
// While the library holds the file for writing, the index is left for a later open
// after a short wait rather than the full busy timeout.
void buildMissingIndexes(SqliteConnection& db)
{
    namespace schema_sql = bindings::telemetry_schema;
    for (const auto& index : schema_sql::kIndexes) {
        SqliteStatement found = db.statement(std::string_view("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?1"));
        found.bind(1, QString::fromLatin1(index.name));
        if (found.step())
            continue;
        db.setBusyTimeout(kIndexWaitMs);
        try {
            db.execute(QString::fromLatin1(index.statement));
        } catch (const SqliteError& e) {
            db.log(QStringLiteral("%1 index not made: ").arg(QLatin1String(index.name)) + QString::fromUtf8(e.what()));
        }
        db.setBusyTimeout(SqliteConnection::kBusyTimeoutMs);
    }
}

QCoro::Task<> awaitQuietly(QCoro::Task<> task)
{
    try {
        co_await std::move(task);
    } catch (const std::exception&) {
        // The file did not open: the next open tries again.
    }
}

DeviceDatabases& deviceDatabases()
{
    // Never destroyed: a worker may still close a file while the process ends.
    static auto* databases =
        new DeviceDatabases(QStringLiteral("telemetry.db"), QStringLiteral("数据库路径: "), telemetrySchema());
    return *databases;
}

// Parameters: ?1 target, ?2 start, ?3 end, ?4 limit.
constexpr std::string_view kReadingsOfTarget =
    "SELECT ts, sigma_x, sigma_y, x, y, r FROM displacement"
    " WHERE target_id = ?1 AND ts >= ?2 AND ts <= ?3 ORDER BY ts DESC LIMIT ?4";
// Parameters: ?1 start, ?2 end, ?3 limit.
constexpr std::string_view kReadingsOfAll =
    "SELECT target_id, ts, sigma_x, sigma_y, x, y, r FROM displacement"
    " WHERE ts >= ?1 AND ts <= ?2 ORDER BY ts DESC LIMIT ?3";
// The targets of a file one after the other, each found by one seek in the primary
// key: ?1 the previous one.
constexpr std::string_view kFirstTarget = "SELECT MIN(target_id) FROM displacement";
constexpr std::string_view kNextTarget =
    "SELECT target_id FROM displacement WHERE target_id > ?1 ORDER BY target_id LIMIT 1";
// Past this many targets, a range per target costs more than the time index's
// lookups.
constexpr int kMaxMergedTargets = 64;
// The connection keeps one statement per text, and one in use is prepared afresh, so
// the merge's first ranges read through texts of their own (kReadingsOfTarget and a
// numbered comment): a read of many targets then prepares nothing. The rest share the
// last one's text.
constexpr std::size_t kRangesWithOwnStatement = 16;

std::string_view readingsOfRange(std::size_t range)
{
    static const auto texts = [] {
        std::array<std::string, kRangesWithOwnStatement> out;
        out[0] = std::string(kReadingsOfTarget);
        for (std::size_t i = 1; i < out.size(); ++i)
            out[i] = std::string(kReadingsOfTarget) + " /* range " + std::to_string(i) + " */";
        return out;
    }();
    return texts[std::min(range, texts.size() - 1)];
}

// The bucket statements take ?1 bucket length, ?2 target, ?3 start, ?4 end, ?5 limit
// and give the bucket's time and the five values.
constexpr std::string_view kAverage =
    "SELECT ts - (ts % ?1) AS bucket, AVG(sigma_x), AVG(sigma_y), AVG(x), AVG(y), AVG(r)"
    " FROM displacement WHERE target_id = ?2 AND ts >= ?3 AND ts <= ?4"
    " GROUP BY bucket ORDER BY bucket DESC LIMIT ?5";
constexpr std::string_view kMax =
    "SELECT ts - (ts % ?1) AS bucket, MAX(sigma_x), MAX(sigma_y), MAX(x), MAX(y), MAX(r)"
    " FROM displacement WHERE target_id = ?2 AND ts >= ?3 AND ts <= ?4"
    " GROUP BY bucket ORDER BY bucket DESC LIMIT ?5";
constexpr std::string_view kMin =
    "SELECT ts - (ts % ?1) AS bucket, MIN(sigma_x), MIN(sigma_y), MIN(x), MIN(y), MIN(r)"
    " FROM displacement WHERE target_id = ?2 AND ts >= ?3 AND ts <= ?4"
    " GROUP BY bucket ORDER BY bucket DESC LIMIT ?5";
// With exactly one MIN or MAX, SQLite takes the other columns from the row holding
// it: the earliest or latest reading of each bucket, without ranking every row.
// Buckets follow each other in time, so the bucket order is the readings' order and
// the grouping's own sort serves it.
constexpr std::string_view kFirst =
    "SELECT MIN(ts), sigma_x, sigma_y, x, y, r FROM displacement"
    " WHERE target_id = ?2 AND ts >= ?3 AND ts <= ?4 GROUP BY ts / ?1 ORDER BY ts / ?1 DESC LIMIT ?5";
constexpr std::string_view kLast =
    "SELECT MAX(ts), sigma_x, sigma_y, x, y, r FROM displacement"
    " WHERE target_id = ?2 AND ts >= ?3 AND ts <= ?4 GROUP BY ts / ?1 ORDER BY ts / ?1 DESC LIMIT ?5";

std::string_view bucketStatement(FilterMethod method)
{
    switch (method) {
    case FilterMethod::average: return kAverage;
    case FilterMethod::max: return kMax;
    case FilterMethod::min: return kMin;
    case FilterMethod::first: return kFirst;
    case FilterMethod::last: return kLast;
    case FilterMethod::none: break;
    }
    return {};
}

// Columns `first`.. of a row: ts, sigma_x, sigma_y, x, y, r.
DisplacementRow rowAt(const SqliteStatement& st, qint32 target, int first)
{
    return {target, st.int64(first), st.real(first + 1), st.real(first + 2), st.real(first + 3), st.real(first + 4),
            st.real(first + 5)};
}

// The place of each target id in the result's list, found by its bytes.
class TargetIndex {
public:
    explicit TargetIndex(QStringList& ids) : _ids(ids) {}

    qint32 of(std::string_view utf8)
    {
        auto it = _index.find(utf8);
        if (it == _index.end()) {
            _ids.append(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
            it = _index.emplace(std::string(utf8), static_cast<qint32>(_ids.size() - 1)).first;
        }
        return it->second;
    }

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
    };
    QStringList& _ids;
    std::unordered_map<std::string, qint32, Hash, std::equal_to<>> _index;
};

struct Window {
    qint64 start;
    qint64 end;
    qint64 limit;
};

// Every target of the file in text order; none past kMaxMergedTargets.
std::optional<std::vector<std::string>> targetsOf(SqliteConnection& db)
{
    std::vector<std::string> targets;
    {
        SqliteStatement first = db.statement(kFirstTarget);
        if (!first.step() || first.type(0) == SQLITE_NULL)
            return targets;
        targets.emplace_back(first.bytes(0));
    }
    SqliteStatement next = db.statement(kNextTarget);
    for (;;) {
        next.rewind();
        next.bind(1, QString::fromStdString(targets.back()));
        if (!next.step())
            return targets;
        if (static_cast<int>(targets.size()) == kMaxMergedTargets)
            return std::nullopt;
        targets.emplace_back(next.bytes(0));
    }
}

void readByTime(SqliteConnection& db, const Window& w, DisplacementHistory& out)
{
    SqliteStatement st = db.statement(kReadingsOfAll);
    st.bind(1, w.start);
    st.bind(2, w.end);
    st.bind(3, w.limit);
    TargetIndex index(out.targetIds);
    while (st.step())
        out.rows.append(rowAt(st, index.of(st.bytes(0)), 1));
}

// The time index alone leads every row to a lookup in the table, which grows slower
// as the file outgrows the cache. Each target's range of its covering index is read
// in order instead, newest first, and the ranges merged: a range is stepped only as
// far as its rows are taken. Equal times go the later target first.
void mergeTargets(SqliteConnection& db, const Window& w, const std::vector<std::string>& targets,
                  DisplacementHistory& out)
{
    struct Range {
        SqliteStatement st;
        std::string_view target;
        qint64 ts;
    };
    std::vector<Range> ranges;
    ranges.reserve(targets.size());
    for (const std::string& target : targets) {
        SqliteStatement st = db.statement(readingsOfRange(ranges.size()));
        st.bind(1, QString::fromStdString(target));
        st.bind(2, w.start);
        st.bind(3, w.end);
        st.bind(4, w.limit);
        if (st.step()) {
            const qint64 ts = st.int64(0);
            ranges.push_back({std::move(st), target, ts});
        }
    }
    // A heap of the ranges by their next row's time; few targets, so a plain one.
    const auto later = [&ranges](std::size_t a, std::size_t b) {
        return ranges[a].ts != ranges[b].ts ? ranges[a].ts < ranges[b].ts : ranges[a].target < ranges[b].target;
    };
    std::vector<std::size_t> heap(ranges.size());
    for (std::size_t i = 0; i < heap.size(); ++i)
        heap[i] = i;
    std::make_heap(heap.begin(), heap.end(), later);
    TargetIndex index(out.targetIds);
    std::vector<qint32> ids(ranges.size(), -1);
    for (qint64 taken = 0; !heap.empty() && (w.limit < 0 || taken < w.limit); ++taken) {
        std::pop_heap(heap.begin(), heap.end(), later);
        const std::size_t at = heap.back();
        Range& range = ranges[at];
        if (ids[at] < 0)
            ids[at] = index.of(range.target);
        out.rows.append(rowAt(range.st, ids[at], 0));
        if (range.st.step()) {
            range.ts = range.st.int64(0);
            std::push_heap(heap.begin(), heap.end(), later);
        } else {
            heap.pop_back();
        }
    }
}

DisplacementHistory readings(SqliteConnection& db, const Window& w, const std::optional<QString>& targetId)
{
    DisplacementHistory out;
    if (targetId) {
        SqliteStatement st = db.statement(kReadingsOfTarget);
        st.bind(1, *targetId);
        st.bind(2, w.start);
        st.bind(3, w.end);
        st.bind(4, w.limit);
        while (st.step())
            out.rows.append(rowAt(st, 0, 0));
        if (!out.rows.isEmpty())
            out.targetIds.append(*targetId);
        out.checkOrder();
        out.makeBlocks();
        return out;
    }
    // One snapshot for the target list and every range, while the library writes.
    db.transaction([&] {
        if (const auto targets = targetsOf(db))
            mergeTargets(db, w, *targets, out);
        else
            readByTime(db, w, out);
    });
    out.checkOrder();
    out.makeBlocks();
    return out;
}

// The rows read before a failure are kept with it.
struct Buckets {
    DisplacementHistory history;
    std::optional<QString> failure;
};

Buckets buckets(SqliteConnection& db, FilterMethod method, qint64 bucketMs, const QString& targetId, const Window& w)
{
    Buckets out;
    try {
        SqliteStatement st = db.statement(bucketStatement(method));
        st.bind(1, bucketMs);
        st.bind(2, targetId);
        st.bind(3, w.start);
        st.bind(4, w.end);
        st.bind(5, w.limit);
        while (st.step())
            out.history.rows.append(rowAt(st, 0, 0));
    } catch (const std::exception& e) {
        out.failure = QString::fromUtf8(e.what());
    }
    if (!out.history.rows.isEmpty())
        out.history.targetIds.append(targetId);
    out.history.checkOrder();
    out.history.makeBlocks();
    return out;
}

}  // namespace

void DisplacementHistory::checkOrder()
{
    newestFirst = std::is_sorted(rows.cbegin(), rows.cend(),
                                 [](const DisplacementRow& a, const DisplacementRow& b) { return a.ts > b.ts; });
}

void DisplacementHistory::makeBlocks()
{
    if (rows.size() < RowBlocks::kWorthFrom) {
        sigmaBlocks.reset();
        return;
    }
    const DisplacementRow* at = rows.constData();
    sigmaBlocks = std::make_shared<const RowBlocks>(RowBlocks::make(rows.size(), 2, [at](qsizetype i, qsizetype c) {
        return c == 0 ? at[i].sigmaX : at[i].sigmaY;
    }));
}

SqliteDatabase& TelemetryRepository::database(const QString& deviceId)
{
    const bool opening = !deviceDatabases().isOpen(_paths, deviceId);
    SqliteDatabase& db = deviceDatabases().open(_paths, deviceId);
    if (opening) {
        auto building = db.runAside(buildMissingIndexes);
        (void)awaitQuietly(std::move(building));
    }
    return db;
}

QCoro::Task<> TelemetryRepository::indexesBuilt(QString deviceId)
{
    auto done = database(deviceId).runAside([](SqliteConnection&) {});
    co_await std::move(done);
}

void TelemetryRepository::closeDeviceDatabase(const QString& deviceId)
{
    deviceDatabases().close(_paths, deviceId);
}

QCoro::Task<DisplacementHistory> TelemetryRepository::queryTargetDisplacement(
    QString deviceId, qint64 endTs, FilterMethod filterMethod, qint64 bucketMs, qint64 limit, qint64 startTs,
    std::optional<QString> targetId)
{
    const Window window{startTs, endTs, limit};
    if (!targetId || filterMethod == FilterMethod::none) {
        // Tasks are made before they are awaited: GCC 12 mishandles temporaries inside
        // a co_await expression.
        auto reading = database(deviceId).run(
            [window, targetId](SqliteConnection& c) { return readings(c, window, targetId); });
        DisplacementHistory history = co_await std::move(reading);
        debugLog(QStringLiteral("查询结果: %1").arg(history.rows.size()));
        co_return history;
    }

    Buckets result;
    try {
        auto reading = database(deviceId).run([filterMethod, bucketMs, target = *targetId, window](SqliteConnection& c) {
            return buckets(c, filterMethod, bucketMs, target, window);
        });
        result = co_await std::move(reading);
    } catch (const std::exception& e) {
        result.failure = QString::fromUtf8(e.what());
    }
    if (result.failure)
        debugLog(QStringLiteral("查询标靶数据失败：") + *result.failure);
    else
        debugLog(QStringLiteral("查询结果总数: %1").arg(result.history.rows.size()));
    co_return result.history;
}

}  // namespace client
