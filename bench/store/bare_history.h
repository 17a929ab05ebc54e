#pragma once

// The bare-SQLite anchor for the store's history reads: the same statements on the
// same file, prepared once, re-bound for each run, rows read into a vector of
// plain structs. Nothing else stands between the caller and libsqlite3.

#include "model/measurement_query.h"

#include "store_bench_data.h"

#include <QString>

#include <sqlite3.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace bench {

// A row read back has the shape of a row written.
using BareRow = Reading;

class BareHistory {
public:
    explicit BareHistory(const QString& path);
    ~BareHistory();
    BareHistory(const BareHistory&) = delete;
    BareHistory& operator=(const BareHistory&) = delete;

    // As TelemetryRepository::queryTargetDisplacement.
    [[nodiscard]] std::vector<BareRow> query(qint64 endTs, client::FilterMethod method, qint64 bucketMs, qint64 limit,
                                             qint64 startTs, const std::optional<std::string>& target);

private:
    sqlite3* _db = nullptr;
    sqlite3_stmt* _all = nullptr;
    std::array<sqlite3_stmt*, 6> _ofTarget{};  // by FilterMethod
};

}  // namespace bench
