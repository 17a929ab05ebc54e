// The first and last reading of each bucket, compared with a ranking of every row
// of the window (ROW_NUMBER over each bucket, the plain way to state the rule), on
// generated data with gaps, bucket edges, shared timestamps across targets and
// repeated values.

#include "store/envstatus_repository.h"
#include "store/telemetry_repository.h"

#include "support/await.h"
#include "support/log_capture.h"
#include "support/temp_roots.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <gtest/gtest.h>

#include <random>

namespace {

using client::EnvstatusRow;
using client::FilterMethod;
using client::Json;
using support::await;

constexpr qint64 kBase = 1'704'067'200'000;  // 2024-01-01 00:00 UTC, a whole day
constexpr qint64 kSecond = 1000;
constexpr qint64 kMinute = 60'000;
constexpr qint64 kHour = 3'600'000;
constexpr qint64 kDay = 86'400'000;
const QString kId = QStringLiteral("GEN01");

// Steps between readings: the next millisecond, a bucket edge either side, now and
// then a gap of empty buckets.
qint64 nextStep(std::mt19937& random)
{
    // From a reading on a minute edge, the three steps around kMinute land on the last millisecond
    // of the same bucket, on the next edge, and one past it.
    static const std::vector<qint64> steps{1, 999, 1000, 5000, kMinute - 1, kMinute, kMinute + 1, 37'000};
    static const std::vector<qint64> gaps{kHour, 5 * kHour};
    // One draw in fifty takes a gap of one or five hours, which leaves many second and minute
    // buckets without a row.
    if (std::uniform_int_distribution<int>(0, 49)(random) == 0)
        return gaps[std::uniform_int_distribution<std::size_t>(0, gaps.size() - 1)(random)];
    return steps[std::uniform_int_distribution<std::size_t>(0, steps.size() - 1)(random)];
}

// Values from a small set, so many rows of a bucket hold equal ones.
double nextValue(std::mt19937& random)
{
    // The results are 0, 0.5, 1 and 1.5. A double holds them exactly, so the rows can be compared
    // for equality without a tolerance.
    return static_cast<double>(std::uniform_int_distribution<int>(0, 3)(random)) * 0.5;
}

// One query's shape. Both ends belong to the window, and the limit counts the rows left after
// reduction, not the rows read. Buckets are counted from the epoch and not from the window's
// start: a start of 90'500 with minute buckets begins 30.5 seconds into a bucket.
struct Window {
    qint64 bucket;
    qint64 start;  // offsets from kBase
    qint64 end;
    qint64 limit;
};

// Whole days, a window cutting into buckets at both ends, and short limits.
const std::vector<Window> kWindows{
    {kSecond, 0, 2 * kDay, 3000},        {kMinute, 0, 2 * kDay, 3000},         {kHour, 0, 2 * kDay, 3000},
    {kDay, 0, 2 * kDay, 3000},           {kMinute, 90'500, kDay + 30'000, 3000}, {kHour, kHour / 2, kDay, 7},
    {7 * kMinute, 12'345, 40 * kHour, 1}, {kMinute, 0, 2 * kDay, 0},
};

// Fills one instrument's file through the repository, then lets ranked read the same file over a
// connection of its own, so the two answers share the data but not the query.
class Telemetry : public testing::Test {
protected:
    Telemetry()
    {
        // T1 and T2 are read at the same instants (ties across targets); T3 on its own
        // clock; T4 has a single reading.
        std::mt19937 random(20240101);
        // The fixed seed repeats the same data on each run. Another standard library may draw
        // other rows from it, because the distributions are not specified number by number.
        QList<QVariantList> rows;
        qint64 shared = kBase;
        qint64 own = kBase + 17;
        // The data covers two whole days, the same span as the longest windows.
        while (shared < kBase + 2 * kDay) {
            // Both targets get a row at each shared instant, so a query that mixed targets up
            // would meet equal times and different values.
            for (const char* target : {"T1", "T2"})
                rows.append({QString::fromLatin1(target), shared, nextValue(random), nextValue(random),
                             nextValue(random), nextValue(random), nextValue(random)});
            shared += nextStep(random);
        }
        while (own < kBase + 2 * kDay) {
            rows.append({QStringLiteral("T3"), own, nextValue(random), nextValue(random), nextValue(random),
                         nextValue(random), nextValue(random)});
            own += nextStep(random);
        }
        rows.append({QStringLiteral("T4"), kBase + kHour, 1.0, 2.0, 3.0, 4.0, 5.0});
        // The two zeros fill the last columns, which these queries do not read. The batch must be
        // awaited, or the comparison could read the file before the rows are in.
        await(repository.database(kId).executeBatch(
            QStringLiteral("INSERT INTO displacement VALUES (?, ?, ?, ?, ?, ?, ?, 0, 0)"), rows));
    }
    // The open file is shared beyond this repository object, so it has to be closed by id. This
    // body runs before the members are destroyed, while the temporary folder still exists.
    ~Telemetry() override { repository.closeDeviceDatabase(kId); }

    // States the rule the slow way: number the rows of each bucket by time, ascending for first
    // and descending for last, and keep number one. The division of whole numbers drops the
    // remainder, so with a bucket of 60'000 the offsets 5'000 and 55'000 from a minute edge share
    // one partition.
    [[nodiscard]] client::DisplacementHistory ranked(FilterMethod method, const QString& target, const Window& w) const
    {
        SQLite::Database db((client::AppPaths(temp.roots).getDatabasePath(kId) + "/telemetry.db").toStdString());
        SQLite::Statement st(db, std::string("SELECT ts, sigma_x, sigma_y, x, y, r FROM ("
                                             " SELECT ts, sigma_x, sigma_y, x, y, r, ROW_NUMBER() OVER"
                                             " (PARTITION BY target_id, ts / ?1 ORDER BY ts ")
                                     + (method == FilterMethod::first ? "ASC" : "DESC")
                                     + ") AS rank FROM displacement WHERE target_id = ?2 AND ts >= ?3 AND ts <= ?4)"
                                       " WHERE rank = 1 ORDER BY ts DESC LIMIT ?5");
        // The casts pick the 64-bit overload of bind; on some platforms qint64 and int64_t are
        // different types and the call would be ambiguous.
        st.bind(1, static_cast<int64_t>(w.bucket));
        st.bind(2, target.toStdString());
        st.bind(3, static_cast<int64_t>(kBase + w.start));
        st.bind(4, static_cast<int64_t>(kBase + w.end));
        st.bind(5, static_cast<int64_t>(w.limit));
        client::DisplacementHistory history;
        // The leading 0 is the row's index into targetIds, which holds at most the one target
        // asked for.
        while (st.executeStep())
            history.rows.append({0, st.getColumn(0).getInt64(), st.getColumn(1).getDouble(), st.getColumn(2).getDouble(),
                                 st.getColumn(3).getDouble(), st.getColumn(4).getDouble(), st.getColumn(5).getDouble()});
        // With no rows the list of targets stays empty too, since the whole history is compared
        // and not just its rows.
        if (!history.rows.isEmpty())
            history.targetIds.append(target);
        return history;
    }

    // The folder is declared before the repository that works in it, so it is made first and
    // removed last.
    support::TempRoots temp;
    support::LogCapture log;
    client::TelemetryRepository repository{client::AppPaths(temp.roots)};
};

TEST_F(Telemetry, FirstAndLastAreTheRowsARankingWouldPick)
{
    std::size_t compared = 0;
    for (const FilterMethod method : {FilterMethod::first, FilterMethod::last}) {
        // T9 has no rows at all, so both sides must agree on an empty history.
        for (const char* name : {"T1", "T2", "T3", "T4", "T9"}) {
            const QString target = QString::fromLatin1(name);
            for (const Window& w : kWindows) {
                // The window's end comes second and its start near the end of the argument list;
                // both are times in milliseconds, so swapping them would still compile.
                const auto got = await(repository.queryTargetDisplacement(kId, kBase + w.end, method, w.bucket, w.limit,
                                                                           kBase + w.start, target));
                const auto want = ranked(method, target, w);
                EXPECT_EQ(got, want) << toString(method).toStdString() << " " << name << " bucket " << w.bucket
                                     << " from " << w.start << " limit " << w.limit;
                compared += static_cast<std::size_t>(want.rows.size());
            }
        }
    }
    // Two empty answers are equal, so without this count the test would also pass on an empty
    // table.
    EXPECT_GT(compared, 3000U) << "the data must give the comparison something to hold";
}

class Environment : public testing::Test {
protected:
    Environment()
    {
        std::mt19937 random(7);
        const QStringList& keys = client::EnvstatusRepository::readingKeys();
        QList<QVariantList> rows;
        // The step is drawn after the row's values, from the same generator, so a change to the
        // values also moves the later times.
        for (qint64 ts = kBase; ts < kBase + 2 * kDay; ts += nextStep(random)) {
            Json reading = Json::object();
            reading["ts"] = ts;
            // Some keys missing, some texts, the rest numbers of both kinds.
            for (const QString& key : keys) {
                // Of the six outcomes, 0 leaves the key out, 1 stores a text, 2 stores the whole
                // number 20, and 3 to 5 store a fraction-capable number.
                const int pick = std::uniform_int_distribution<int>(0, 5)(random);
                if (pick == 1)
                    reading[key.toStdString()] = "n/a";
                else if (pick == 2)
                    reading[key.toStdString()] = pick * 10;
                else if (pick > 2)
                    reading[key.toStdString()] = nextValue(random);
            }
            rows.append({ts, client::json::dumpString(reading)});
        }
        // A time another writer left that is not whole: a bucket of its own, skipped.
        rows.append({kBase + kHour + 0.5, QStringLiteral("{}")});
        await(repository.database(kId).executeBatch(QStringLiteral("INSERT INTO envstatus VALUES (?, ?)"), rows));
    }
    ~Environment() override { repository.closeDeviceDatabase(kId); }

    // The same ranking as for displacement, without a target. The keys live inside a JSON column,
    // so each one is extracted as a column of its own.
    [[nodiscard]] QList<EnvstatusRow> ranked(FilterMethod method, const Window& w) const
    {
        std::string values;
        // Column i + 1 is later stored as value i, so this loop has to follow the order of
        // readingKeys.
        for (const QString& key : client::EnvstatusRepository::readingKeys()) {
            const std::string k = key.toStdString();
            // A CASE without ELSE gives NULL, so a missing key and a text both end up as no value.
            values += ", CASE WHEN json_type(json_data, '$." + k + "') IN ('integer', 'real') THEN json_extract(json_data, '$."
                + k + "') END";
        }
        SQLite::Database db((client::AppPaths(temp.roots).getDatabasePath(kId) + "/envstatus.db").toStdString());
        SQLite::Statement st(db, "SELECT ts" + values
                                     + " FROM (SELECT ts, json_data, ROW_NUMBER() OVER (PARTITION BY ts / ?1 ORDER BY ts "
                                     + (method == FilterMethod::first ? "ASC" : "DESC")
                                     + ") AS rank FROM envstatus WHERE ts >= ?2 AND ts <= ?3)"
                                       " WHERE rank = 1 ORDER BY ts DESC LIMIT ?4");
        st.bind(1, static_cast<int64_t>(w.bucket));
        st.bind(2, static_cast<int64_t>(kBase + w.start));
        st.bind(3, static_cast<int64_t>(kBase + w.end));
        st.bind(4, static_cast<int64_t>(w.limit));
        QList<EnvstatusRow> rows;
        while (st.executeStep()) {
            // Dividing the time that is not whole gives a fraction, which no whole time shares, so
            // that row ranks first in its own bucket. It is dropped only here, after LIMIT, and so
            // uses up one of the places.
            if (st.getColumn(0).getType() != SQLite::INTEGER)
                continue;
            EnvstatusRow row;
            row.ts = st.getColumn(0).getInt64();
            for (int i = 0; i < static_cast<int>(EnvstatusRow::kKeyCount); ++i) {
                // A NULL leaves the optional unset. Reading it as a double would give 0 and look
                // like a real measurement.
                if (!st.getColumn(i + 1).isNull())
                    row.values[static_cast<std::size_t>(i)] = st.getColumn(i + 1).getDouble();
            }
            rows.append(row);
        }
        return rows;
    }

    support::TempRoots temp;
    support::LogCapture log;
    client::EnvstatusRepository repository{client::AppPaths(temp.roots)};
};

TEST_F(Environment, FirstAndLastAreTheRowsARankingWouldPick)
{
    std::size_t compared = 0;
    for (const FilterMethod method : {FilterMethod::first, FilterMethod::last}) {
        for (const Window& w : kWindows) {
            const auto got =
                await(repository.query(kId, kBase + w.end, method, w.bucket, w.limit, kBase + w.start));
            const auto want = ranked(method, w);
            EXPECT_EQ(got, want) << toString(method).toStdString() << " bucket " << w.bucket << " from " << w.start
                                 << " limit " << w.limit;
            compared += static_cast<std::size_t>(want.size());
        }
    }
    // The count guards against a comparison of empty lists, as for displacement.
    EXPECT_GT(compared, 1000U) << "the data must give the comparison something to hold";
    EXPECT_TRUE(log.contains(QStringLiteral("EnvstatusRepository.query 存在bad数据: "))) << "the odd time was met";
}

}  // namespace
