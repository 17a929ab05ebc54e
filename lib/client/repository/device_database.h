#pragma once

// Owner of "main.db", the saved-instrument table. The app makes one for the whole
// run; its connection opens on first use and stays open.

#include "client/common/app_paths.h"
#include "client/common/sqlite_database.h"

#include <memory>

namespace client {

class DeviceDatabase final {
public:
    static constexpr int kVersion = 4;

    explicit DeviceDatabase(AppPaths paths) : _paths(std::move(paths)) {}

    // The open connection; the first call opens (and creates or upgrades) the file.
    // Throws SqliteError or PathError.
    [[nodiscard]] SqliteDatabase& database();

private:
    AppPaths _paths;
    std::shared_ptr<SqliteDatabase> _db;
};

}  // namespace client
