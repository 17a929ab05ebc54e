#pragma once

// Generated displacement readings for the store bench, and the few bare-SQLite steps
// that write them as the native data library would: its own table layout, one
// prepared insert, a transaction per chunk.

#include <QList>
#include <QString>
#include <QVariantList>

#include <sqlite3.h>

#include <cstddef>
#include <string>
#include <vector>

namespace bench {

struct Reading {
    std::string target;
    qint64 ts = 0;
    double sigmaX = 0;
    double sigmaY = 0;
    double x = 0;
    double y = 0;
    double r = 0;
};

enum class Order {
    byTime,    // targets interleaved, time rising: a live stream
    byTarget,  // one target's whole span after the other: a catch-up sync
};

// `count` readings of `targets` targets ("T0", "T1", …) spread evenly over
// [startMs, startMs + spanMs), values wandering a little.
[[nodiscard]] std::vector<Reading> makeReadings(int targets, qint64 startMs, qint64 spanMs, qint64 count,
                                                Order order = Order::byTime);

// The store's bound values for the same readings, in chunks.
[[nodiscard]] QList<QList<QVariantList>> storeChunks(const std::vector<Reading>& readings);

constexpr std::size_t kChunk = 50'000;

// A bare connection with the store's pragmas. Aborts on failure: a bench has no
// one to report to.
[[nodiscard]] sqlite3* openBare(const QString& path);
void exec(sqlite3* db, const char* sql);
// The tables as the native library makes them, without any index of the app's.
void makeNativeLayout(sqlite3* db);
// One prepared insert, a transaction per chunk.
void insertBare(sqlite3* db, const std::vector<Reading>& readings);

}  // namespace bench
