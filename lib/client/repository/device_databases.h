#pragma once

// The open connections to one kind of per-instrument database file (such as
// "telemetry.db" in each instrument's folder), by instrument id. A connection opens
// at the first use for an id and stays until close().

#include "client/common/app_paths.h"
#include "client/common/sqlite_database.h"

#include <map>
#include <memory>

namespace client {

class DeviceDatabases final {
public:
    // `logPrefix` starts the debug-log line naming the path of a file being opened.
    DeviceDatabases(AppPaths paths, QString fileName, QString logPrefix, SqliteDatabase::Schema schema);

    // Throws PathError or SqliteError.
    [[nodiscard]] SqliteDatabase& open(const QString& deviceId);
    void close(const QString& deviceId);

    [[nodiscard]] bool isOpen(const QString& deviceId) const { return _open.count(deviceId) != 0; }

private:
    AppPaths _paths;
    QString _fileName;
    QString _logPrefix;
    SqliteDatabase::Schema _schema;
    std::map<QString, std::shared_ptr<SqliteDatabase>> _open;
};

}  // namespace client
