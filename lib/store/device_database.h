#pragma once

// Owner of "main.db", the saved-instrument table. The app makes one for the whole
// run; its connection opens on first use and stays open. Statements run on the
// file's worker thread (see sqlite_database.h).

#include "base/app_paths.h"
#include "base/sqlite_database.h"

#include <memory>

namespace client {

class DeviceDatabase final {
public:
    static constexpr int kVersion = 4;

    explicit DeviceDatabase(AppPaths paths) : _paths(std::move(paths)) {}

    // The open connection; the file opens (and is created or upgraded) before the
    // first statement runs. Throws PathError, or SqliteError when the folder cannot
    // be made.
    [[nodiscard]] SqliteDatabase& database();

private:
    AppPaths _paths;
    std::shared_ptr<SqliteDatabase> _db;
};

}  // namespace client
