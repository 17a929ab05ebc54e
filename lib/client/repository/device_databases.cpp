#include "client/repository/device_databases.h"

#include "client/common/log.h"

#include <QDir>

namespace client {

DeviceDatabases::DeviceDatabases(AppPaths paths, QString fileName, QString logPrefix, SqliteDatabase::Schema schema)
    : _paths(std::move(paths)), _fileName(std::move(fileName)), _logPrefix(std::move(logPrefix)), _schema(std::move(schema))
{
}

SqliteDatabase& DeviceDatabases::open(const QString& deviceId)
{
    if (auto it = _open.find(deviceId); it != _open.end())
        return *it->second;
    const QString path = QDir(_paths.getDatabasePath(deviceId)).filePath(_fileName);
    debugLog(_logPrefix + path);
    auto db = SqliteDatabase::open(path, _schema);
    return *_open.emplace(deviceId, std::move(db)).first->second;
}

void DeviceDatabases::close(const QString& deviceId)
{
    _open.erase(deviceId);
}

}  // namespace client
