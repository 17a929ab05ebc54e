/*
 * Loads a library from the app library's own folder on demand and remembers the outcome of the
 * first attempt.
 */
#include "base/app_module.h"

#include <QDir>
#include <QFileInfo>

#include <dlfcn.h>

namespace client {

AppModule::AppModule(QString fileName, const char* entryName)
    : _library(QDir(appLibraryFolder()).filePath(fileName)), _entryName(entryName)
{
}

QString AppModule::appLibraryFolder()
{
    // dladdr finds the loaded object containing this very function, which gives the library's
    // path, not the executable's.
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&AppModule::appLibraryFolder), &info) == 0 || !info.dli_fname)
        return QString();
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
}

QFunctionPointer AppModule::_resolve()
{
    // A failure is final too: later calls return null and leave _error as it was.
    if (_tried)
        return _entry;
    _tried = true;
    if (!_library.load()) {
        _error = QStringLiteral("%1 could not be loaded: %2").arg(_library.fileName(), _library.errorString());
        return nullptr;
    }
    _entry = _library.resolve(_entryName);
    if (!_entry)
        _error = QStringLiteral("%1 has no entry point %2").arg(_library.fileName(), QString::fromLatin1(_entryName));
    return _entry;
}

}  // namespace client
