#pragma once

// The open connections to one kind of per-instrument database file (such as
// "telemetry.db" in each instrument's folder). A repository class keeps one of these
// for all its instances, so any instance reaches the same connections and closing an
// instrument's file through one closes it for all. A connection opens at the first
// use for an instrument and stays until close(). UI thread only.
//
// Entries are keyed by the app-support root and the id, not by the id alone:
// instances on other roots (tests run many) must not reach each other's files.

#include "base/app_paths.h"
#include "base/sqlite_database.h"

#include <map>
#include <memory>

namespace client {

class DeviceDatabases final {
public:
    // `logPrefix` starts the debug-log line naming the path of a file being opened.
    DeviceDatabases(QString fileName, QString logPrefix, SqliteDatabase::Schema schema);

    // Throws PathError, or SqliteError when the folder cannot be made.
    [[nodiscard]] SqliteDatabase& open(const AppPaths& paths, const QString& deviceId);
    // Nothing happens for an instrument without an open file.
    void close(const AppPaths& paths, const QString& deviceId);

    [[nodiscard]] bool isOpen(const AppPaths& paths, const QString& deviceId) const;

private:
    [[nodiscard]] static QString _key(const AppPaths& paths, const QString& deviceId);

    QString _fileName;
    QString _logPrefix;
    SqliteDatabase::Schema _schema;
    std::map<QString, std::shared_ptr<SqliteDatabase>> _open;  // by _key
};

}  // namespace client
