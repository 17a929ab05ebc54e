#include "ui/starter/native_bridge_start.h"

#include "native_bridge/native_bridge.h"
#include "ui/starter/global_error.h"

#include <QCoreApplication>

namespace shell {

QString defaultNativeLibraryPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/libwydata.so");
}

void startNativeBridge(const QString& libraryPath)
{
    runGuarded(bindings::initializeNative(bindings::assignNativeSignal(), libraryPath, onGlobalError));
}

}  // namespace shell
