#include "store/device_databases.h"

#include "base/log.h"

#include <QDir>

namespace client {

DeviceDatabases::DeviceDatabases(QString fileName, QString logPrefix, SqliteDatabase::Schema schema)
    : _fileName(std::move(fileName)), _logPrefix(std::move(logPrefix)), _schema(std::move(schema))
{
}

QString DeviceDatabases::_key(const AppPaths& paths, const QString& deviceId)
{
    // The root and the id name the file without touching the disk (the path itself
    // makes the databases folder on every call).
    return paths.roots().appSupport + QChar(0) + deviceId;
}

SqliteDatabase& DeviceDatabases::open(const AppPaths& paths, const QString& deviceId)
{
    const QString key = _key(paths, deviceId);
    if (auto it = _open.find(key); it != _open.end())
        return *it->second;
    const QString path = QDir(paths.getDatabasePath(deviceId)).filePath(_fileName);
    debugLog(_logPrefix + path);
    auto db = SqliteDatabase::open(path, _schema);
    return *_open.emplace(key, std::move(db)).first->second;
}

void DeviceDatabases::close(const AppPaths& paths, const QString& deviceId)
{
    _open.erase(_key(paths, deviceId));
}

bool DeviceDatabases::isOpen(const AppPaths& paths, const QString& deviceId) const
{
    return _open.count(_key(paths, deviceId)) != 0;
}

}  // namespace client
