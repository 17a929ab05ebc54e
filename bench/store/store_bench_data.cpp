/*
 * Makes repeatable readings and puts them into the two forms the writes need: lists of variants
 * for the store and bound parameters for bare SQLite. Both forms are cut at the same kChunk
 * limits, so the two sides commit equal batches. On the bare side, a connection comes from
 * openBare, gets its tables from makeNativeLayout and is then filled by insertBare; a failing step
 * ends the program.
 */
#include "store_bench_data.h"

#include <cstdio>
#include <cstdlib>

namespace bench {

// Needs at least one reading per target, else stepMs divides by zero. A remainder is dropped: 100
// readings of 8 targets give 12 each, 96 in all.
std::vector<Reading> makeReadings(int targets, qint64 startMs, qint64 spanMs, qint64 count, Order order)
{
    const qint64 perTarget = count / targets;
    const qint64 stepMs = spanMs / perTarget;
    std::vector<std::string> names;
    for (int t = 0; t < targets; ++t)
        names.push_back(QStringLiteral("T%1").arg(t).toStdString());
    std::vector<Reading> out;
    out.reserve(static_cast<std::size_t>(perTarget * targets));
    const auto add = [&](qint64 target, qint64 n) {
        // The number depends on target and step, not on the order of the calls, so both orders
        // hold the same rows. With 8 targets, step 2 of T3 is number 19: value 0.19, and a ts 3 ms
        // after that of T0.
        const qint64 i = n * targets + target;
        const double v = static_cast<double>(i % 977) * 0.01;
        out.push_back({names[static_cast<std::size_t>(target)], startMs + n * stepMs + target, v, -v, 1000.0 + v,
                       2000.0 - v, 3.5});
    };
    if (order == Order::byTime) {
        for (qint64 n = 0; n < perTarget; ++n)
            for (qint64 t = 0; t < targets; ++t)
                add(t, n);
    } else {
        for (qint64 t = 0; t < targets; ++t)
            for (qint64 n = 0; n < perTarget; ++n)
                add(t, n);
    }
    return out;
}

QList<QList<QVariantList>> storeChunks(const std::vector<Reading>& readings)
{
    QList<QList<QVariantList>> chunks;
    // The last chunk may be short: 120,000 readings make 50,000, 50,000 and 20,000.
    for (std::size_t begin = 0; begin < readings.size(); begin += kChunk) {
        QList<QVariantList> chunk;
        const std::size_t end = std::min(begin + kChunk, readings.size());
        chunk.reserve(static_cast<qsizetype>(end - begin));
        for (std::size_t i = begin; i < end; ++i) {
            const Reading& r = readings[i];
            chunk.append(QVariantList{QString::fromStdString(r.target), r.ts, r.sigmaX, r.sigmaY, r.x, r.y, r.r});
        }
        chunks.append(std::move(chunk));
    }
    return chunks;
}

namespace {

[[noreturn]] void die(sqlite3* db, const char* what)
{
    // SQLite leaves the handle null when it cannot allocate one.
    std::fprintf(stderr, "%s: %s\n", what, db ? sqlite3_errmsg(db) : "no connection");
    std::abort();
}

}  // namespace

sqlite3* openBare(const QString& path)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr)
        != SQLITE_OK)
        die(db, "open");
    sqlite3_busy_timeout(db, 5000);
    exec(db, "PRAGMA journal_mode=WAL");
    // A negative size counts KiB, not pages: 16 MiB.
    exec(db, "PRAGMA cache_size=-16384");
    return db;
}

void exec(sqlite3* db, const char* sql)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        die(db, sql);
}

void makeNativeLayout(sqlite3* db)
{
    exec(db,
         "CREATE TABLE IF NOT EXISTS displacement (target_id varchar NOT NULL, ts bigint NOT NULL,"
         " sigma_x real NOT NULL, sigma_y real NOT NULL, x real NOT NULL, y real NOT NULL, r real NOT NULL,"
         " filtered boolean NOT NULL, inserted boolean NOT NULL, CONSTRAINT pk_displacement PRIMARY KEY (target_id, ts))");
    exec(db,
         "CREATE TABLE IF NOT EXISTS sync_chain (target_id varchar NOT NULL, start_ts bigint NOT NULL,"
         " end_ts bigint NOT NULL, PRIMARY KEY (target_id, start_ts))");
    exec(db, "PRAGMA user_version = 1");
}

// Expects the tables to exist and no (target, ts) pair to occur twice, since the primary key would
// reject the second and abort the run.
void insertBare(sqlite3* db, const std::vector<Reading>& readings)
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v3(db, "INSERT INTO displacement VALUES (?, ?, ?, ?, ?, ?, ?, 0, 0)", -1,
                           SQLITE_PREPARE_PERSISTENT, &st, nullptr)
        != SQLITE_OK)
        die(db, "prepare insert");
    for (std::size_t begin = 0; begin < readings.size(); begin += kChunk) {
        exec(db, "BEGIN");
        const std::size_t end = std::min(begin + kChunk, readings.size());
        for (std::size_t i = begin; i < end; ++i) {
            const Reading& r = readings[i];
            sqlite3_bind_text(st, 1, r.target.data(), static_cast<int>(r.target.size()), SQLITE_STATIC);
            sqlite3_bind_int64(st, 2, r.ts);
            sqlite3_bind_double(st, 3, r.sigmaX);
            sqlite3_bind_double(st, 4, r.sigmaY);
            sqlite3_bind_double(st, 5, r.x);
            sqlite3_bind_double(st, 6, r.y);
            sqlite3_bind_double(st, 7, r.r);
            if (sqlite3_step(st) != SQLITE_DONE)
                die(db, "insert");
            // Parameters can be bound again only after a reset.
            sqlite3_reset(st);
        }
        exec(db, "COMMIT");
    }
    sqlite3_finalize(st);
}

}  // namespace bench
