#pragma once

// Displacement history of each instrument, read from "telemetry.db" in its folder.
// The native data library writes the rows through its own connection while the app
// reads; the app creates the tables when a file lacks them and reads only
// "displacement". Aggregation, ranking and the row limit run inside SQLite, on the
// file's worker thread.
//
// Results are newest first. Windows are closed at both ends; buckets are whole
// multiples of the bucket length from the Unix epoch (a one-day bucket starts at
// midnight UTC). The open connections are shared by every instance (one map for the
// class), so closing an instrument's file through any instance closes it for all.
// Called on the UI thread.

#include "base/app_paths.h"
#include "model/measurement_query.h"
#include "store/device_databases.h"
#include "store/row_blocks.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace client {

// One displacement reading, or one bucket's reduction of them. The target is named
// by its place in the result's target list, so a row holds no text of its own: a
// result is thousands of rows, made on a worker and read on the UI thread.
struct DisplacementRow {
    qint32 target = 0;  // index into DisplacementHistory::targetIds
    qint64 ts = 0;
    double sigmaX = 0;
    double sigmaY = 0;
    double x = 0;
    double y = 0;
    double r = 0;

    bool operator==(const DisplacementRow&) const = default;
};

struct DisplacementHistory {
    QStringList targetIds;        // each target of the rows once, in the order first met
    QList<DisplacementRow> rows;  // newest first
    // The rows were seen to fall in time where they were read, on the store's worker,
    // so a screen may rely on the order without a pass over them. Not compared.
    bool newestFirst = false;
    // sigma_x and sigma_y by blocks of rows, made on the worker for a long result of
    // readings; none when the rows are few. Not compared.
    std::shared_ptr<const RowBlocks> sigmaBlocks;

    [[nodiscard]] const QString& targetId(const DisplacementRow& row) const { return targetIds.at(row.target); }
    // Sets newestFirst from the rows.
    void checkOrder();
    // Sets sigmaBlocks for the rows (once they are final).
    void makeBlocks();

    bool operator==(const DisplacementHistory& other) const
    {
        return targetIds == other.targetIds && rows == other.rows;
    }
};

class TelemetryRepository final {
public:
    explicit TelemetryRepository(AppPaths paths) : _paths(std::move(paths)) {}

    // Without a target id, or with FilterMethod::none, the readings themselves; a
    // failure fails the task. Otherwise one row per bucket of the target (average,
    // max, min: labelled by the bucket start; first, last: the reading itself); a
    // failure is logged and the rows read so far are the result.
    [[nodiscard]] QCoro::Task<DisplacementHistory> queryTargetDisplacement(
        QString deviceId, qint64 endTs, FilterMethod filterMethod, qint64 bucketMs, qint64 limit, qint64 startTs,
        std::optional<QString> targetId = std::nullopt);

    // Done once the read indexes the file lacked at its open are built (or left for
    // a later open); reads never wait for them.
    [[nodiscard]] QCoro::Task<> indexesBuilt(QString deviceId);

    // The file closes once the work given to it has run; a later query opens it again.
    void closeDeviceDatabase(const QString& deviceId);

    // The connection for the instrument, opened (and given its tables) before its
    // first statement runs.
    [[nodiscard]] SqliteDatabase& database(const QString& deviceId);

private:
    AppPaths _paths;
};

}  // namespace client
