/*
 * Derives the library's path from the executable's folder and starts it detached; onGlobalError
 * serves both as its callback and as the guard's handler.
 */
#include "ui/starter/native_bridge_start.h"

#include "services/native_data.h"
#include "ui/starter/global_error.h"

#include <QCoreApplication>

namespace shell {

QString defaultNativeLibraryPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/libwydata.so");
}

void startNativeBridge(const QString& libraryPath, client::AppServices& services)
{
    runGuarded(client::startRunNativeData(services, libraryPath, onGlobalError));
}

}  // namespace shell
