#pragma once

// The tables and indexes of an instrument's "telemetry.db", which the App and the
// native data library both create: whichever opens a file first makes them, so both
// run these very statements. Plain C++, for the library has no Qt.

namespace bindings::telemetry_schema {

inline constexpr const char* kCreateDisplacement =
    "CREATE TABLE IF NOT EXISTS displacement ("
    " target_id varchar NOT NULL, ts bigint NOT NULL,"
    " sigma_x real NOT NULL, sigma_y real NOT NULL, x real NOT NULL, y real NOT NULL, r real NOT NULL,"
    " filtered boolean NOT NULL, inserted boolean NOT NULL,"
    " CONSTRAINT pk_displacement PRIMARY KEY (target_id, ts))";

inline constexpr const char* kCreateSyncChain =
    "CREATE TABLE IF NOT EXISTS sync_chain ("
    " target_id varchar NOT NULL, start_ts bigint NOT NULL, end_ts bigint NOT NULL,"
    " PRIMARY KEY (target_id, start_ts))";

// Only for reads, so a file may lack them for a while:
//  - displacement_ts: readings of all targets in a window, newest first by time
//    alone, which the primary key (target first) cannot serve.
//  - displacement_target_values: one target's readings with all their values, so a
//    target's reads (charts, exports) never visit the table.
struct Index {
    const char* name;
    const char* statement;
};

inline constexpr Index kIndexes[] = {
    {"displacement_ts", "CREATE INDEX IF NOT EXISTS displacement_ts ON displacement (ts)"},
    {"displacement_target_values",
     "CREATE INDEX IF NOT EXISTS displacement_target_values ON displacement (target_id, ts, sigma_x, sigma_y, x, y, r)"},
};

}  // namespace bindings::telemetry_schema
