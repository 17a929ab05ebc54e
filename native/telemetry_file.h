#pragma once

// The instrument's "telemetry.db", opened by the library's own connection in WAL
// mode with a busy timeout, since the App reads the same file while we work.

#include <SQLiteCpp/Database.h>

#include <filesystem>
#include <memory>

namespace wydata {

inline constexpr int kBusyTimeoutMs = 5000;
inline constexpr const char* kTelemetryFile = "telemetry.db";

// Throws JobFailure when there is no such file or it does not open.
[[nodiscard]] std::unique_ptr<SQLite::Database> openTelemetry(const std::filesystem::path& folder);

}  // namespace wydata
