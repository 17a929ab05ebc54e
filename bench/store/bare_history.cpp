/*
 * Compiles the history statements once, in the constructor, and re-binds them on each call. A read
 * without a target uses one statement over the whole table; a read for a target picks its
 * statement by the method's value. Both paths step through the rows, copy each into a plain struct
 * and reset the statement for the next call. The statements are shared state, so one object serves
 * one read at a time.
 */
#include "bare_history.h"

#include "store_bench_data.h"

#include <cstdio>
#include <cstdlib>

namespace bench {
namespace {

// The store's statements, word for word.
constexpr const char* kAll =
    "SELECT target_id, ts, sigma_x, sigma_y, x, y, r FROM displacement"
    " WHERE ts >= ?1 AND ts <= ?2 ORDER BY ts DESC LIMIT ?3";
// Indexed by the FilterMethod value, so the order must follow the enum. The first takes the target
// as ?1; the others take the bucket length there and shift the rest by one. With 60,000 ms
// buckets, ts 125,000 falls into the one starting at 120,000. In the last two, SQLite takes the
// plain columns from the row holding the MIN or MAX ts.
constexpr std::array<const char*, 6> kOfTarget{
    "SELECT ts, sigma_x, sigma_y, x, y, r FROM displacement"
    " WHERE target_id = ?1 AND ts >= ?2 AND ts <= ?3 ORDER BY ts DESC LIMIT ?4",
    "SELECT ts - (ts % ?1) AS bucket, AVG(sigma_x), AVG(sigma_y), AVG(x), AVG(y), AVG(r)"
    " FROM displacement WHERE target_id = ?2 AND ts >= ?3 AND ts <= ?4"
    " GROUP BY bucket ORDER BY bucket DESC LIMIT ?5",
    "SELECT ts - (ts % ?1) AS bucket, MAX(sigma_x), MAX(sigma_y), MAX(x), MAX(y), MAX(r)"
    " FROM displacement WHERE target_id = ?2 AND ts >= ?3 AND ts <= ?4"
    " GROUP BY bucket ORDER BY bucket DESC LIMIT ?5",
    "SELECT ts - (ts % ?1) AS bucket, MIN(sigma_x), MIN(sigma_y), MIN(x), MIN(y), MIN(r)"
    " FROM displacement WHERE target_id = ?2 AND ts >= ?3 AND ts <= ?4"
    " GROUP BY bucket ORDER BY bucket DESC LIMIT ?5",
    "SELECT MIN(ts), sigma_x, sigma_y, x, y, r FROM displacement"
    " WHERE target_id = ?2 AND ts >= ?3 AND ts <= ?4 GROUP BY ts / ?1 ORDER BY ts / ?1 DESC LIMIT ?5",
    "SELECT MAX(ts), sigma_x, sigma_y, x, y, r FROM displacement"
    " WHERE target_id = ?2 AND ts >= ?3 AND ts <= ?4 GROUP BY ts / ?1 ORDER BY ts / ?1 DESC LIMIT ?5",
};

sqlite3_stmt* prepare(sqlite3* db, const char* sql)
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "prepare: %s\n", sqlite3_errmsg(db));
        std::abort();
    }
    return st;
}

// `first` is the column of ts: 1 where the target id leads the row, 0 where the statement leaves
// it out.
BareRow rowAt(sqlite3_stmt* st, std::string target, int first)
{
    return {std::move(target),
            sqlite3_column_int64(st, first),
            sqlite3_column_double(st, first + 1),
            sqlite3_column_double(st, first + 2),
            sqlite3_column_double(st, first + 3),
            sqlite3_column_double(st, first + 4),
            sqlite3_column_double(st, first + 5)};
}

}  // namespace

BareHistory::BareHistory(const QString& path) : _db(openBare(path))
{
    _all = prepare(_db, kAll);
    for (std::size_t i = 0; i < kOfTarget.size(); ++i)
        _ofTarget[i] = prepare(_db, kOfTarget[i]);
}

BareHistory::~BareHistory()
{
    // SQLite refuses to close a connection that still has statements, so these go first.
    sqlite3_finalize(_all);
    for (sqlite3_stmt* st : _ofTarget)
        sqlite3_finalize(st);
    sqlite3_close(_db);
}

std::vector<BareRow> BareHistory::query(qint64 endTs, client::FilterMethod method, qint64 bucketMs, qint64 limit,
                                        qint64 startTs, const std::optional<std::string>& target)
{
    std::vector<BareRow> rows;
    if (!target) {
        sqlite3_bind_int64(_all, 1, startTs);
        sqlite3_bind_int64(_all, 2, endTs);
        sqlite3_bind_int64(_all, 3, limit);
        while (sqlite3_step(_all) == SQLITE_ROW) {
            const auto* id = reinterpret_cast<const char*>(sqlite3_column_text(_all, 0));
            rows.push_back(rowAt(_all, std::string(id, static_cast<std::size_t>(sqlite3_column_bytes(_all, 0))), 1));
        }
        sqlite3_reset(_all);
        return rows;
    }
    sqlite3_stmt* st = _ofTarget[static_cast<std::size_t>(method)];
    if (method == client::FilterMethod::none) {
        // SQLITE_STATIC makes SQLite read the caller's bytes in place; they outlive the stepping
        // below.
        sqlite3_bind_text(st, 1, target->data(), static_cast<int>(target->size()), SQLITE_STATIC);
        sqlite3_bind_int64(st, 2, startTs);
        sqlite3_bind_int64(st, 3, endTs);
        sqlite3_bind_int64(st, 4, limit);
    } else {
        sqlite3_bind_int64(st, 1, bucketMs);
        sqlite3_bind_text(st, 2, target->data(), static_cast<int>(target->size()), SQLITE_STATIC);
        sqlite3_bind_int64(st, 3, startTs);
        sqlite3_bind_int64(st, 4, endTs);
        sqlite3_bind_int64(st, 5, limit);
    }
    while (sqlite3_step(st) == SQLITE_ROW)
        rows.push_back(rowAt(st, *target, 0));
    // Ends the read on the file and makes the statement ready to be bound again.
    sqlite3_reset(st);
    return rows;
}

}  // namespace bench
