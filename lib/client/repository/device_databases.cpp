/*
 * Keeps one database of the same file name and schema open per device, keyed by the full path
 * built from the device id. Connections open on first request and stay until closed.
 */
#include "client/repository/device_databases.h"

#include "client/common/log.h"

#include <QDir>

namespace client {

DeviceDatabases::DeviceDatabases(QString fileName, QString logPrefix, SqliteDatabase::Schema schema)
    : _fileName(std::move(fileName)), _logPrefix(std::move(logPrefix)), _schema(std::move(schema))
{
}

QString DeviceDatabases::_path(const AppPaths& paths, const QString& deviceId) const
{
    return QDir(paths.getDatabasePath(deviceId)).filePath(_fileName);
}

// If opening throws, no entry is added and the next call tries again. The returned reference must
// not be used after close() for the same device.
SqliteDatabase& DeviceDatabases::open(const AppPaths& paths, const QString& deviceId)
{
    const QString path = _path(paths, deviceId);
    if (auto it = _open.find(path); it != _open.end())
        return *it->second;
    debugLog(_logPrefix + path);
    auto db = SqliteDatabase::open(path, _schema);
    return *_open.emplace(path, std::move(db)).first->second;
}

// Drops only this object's hold; the connection itself ends when its last owner lets go.
void DeviceDatabases::close(const AppPaths& paths, const QString& deviceId)
{
    try {
        _open.erase(_path(paths, deviceId));
    } catch (const PathError&) {
        // An id that names no folder was never opened.
    }
}

bool DeviceDatabases::isOpen(const AppPaths& paths, const QString& deviceId) const
{
    try {
        return _open.count(_path(paths, deviceId)) != 0;
    } catch (const PathError&) {
        return false;
    }
}

}  // namespace client
