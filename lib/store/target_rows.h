#pragma once

// The "target" table of an instrument's "target.db": its layout and upgrades, and
// the conversions between a Target and its row. Runs on the file's worker thread.
//
// Version 6 makes actual_measure_distance nullable: the instrument reports targets
// without a measured distance, and a cache that refused them kept an outdated list.

#include "base/sqlite_connection.h"
#include "model/target.h"

#include <QStringList>
#include <QVariantList>

namespace client {

inline constexpr int kTargetSchemaVersion = 6;

[[nodiscard]] SqliteSchema targetSchema();

// The columns the writer fills, in table order (normal_angle is never written).
[[nodiscard]] const QStringList& targetWrittenColumns();
// The writer's values for targetWrittenColumns(); `nowMs` is last_update_ts.
[[nodiscard]] QVariantList targetRowValues(const Target& target, qint64 nowMs);

// "SELECT <the reader's columns> FROM target", in stored order.
[[nodiscard]] QString targetSelect();
// One row of targetSelect() as a Target. Throws JsonError for a row that does not convert.
[[nodiscard]] Target readTargetRow(const SqliteStatement& row);

}  // namespace client
