/*
 * Brings up the native library through checks that can each end the attempt, and stores it in one
 * process-wide slot only once all have passed. Dispatching looks up its handler in that slot, so
 * signals are turned down until then. The slot has no lock, so starting and dispatching must share
 * a thread.
 */
#include "src/starter/native_bridge_start.h"

#include "client/common/log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include <memory>
#include <stdexcept>

namespace shell {
namespace {

// The bridge of the run: the loaded library and the handlers it was started with.
struct StartedBridge {
    std::unique_ptr<QLibrary> library;
    NativeSignalTable handlers;
};

StartedBridge& startedBridge()
{
    static StartedBridge bridge;
    return bridge;
}

}  // namespace

NativeSignalTable assignNativeSignal()
{
    return {};
}

QString defaultNativeLibraryPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/libwydata.so");
}

QCoro::Task<> initializeNative(NativeSignalTable handlers, QString libraryPath)
{
    if (!QDir::isAbsolutePath(libraryPath))
        throw std::runtime_error("native data library path is not absolute: " + libraryPath.toStdString());
    if (!QFileInfo::exists(libraryPath)) {
        client::consolePrint(QStringLiteral("native data library not found: %1").arg(libraryPath));
        co_return;
    }
    // Owned locally until the version fits, so a throw below leaves the slot as it was.
    auto candidate = std::make_unique<QLibrary>(libraryPath);
    if (!candidate->load())
        throw std::runtime_error("native data library not loaded: " + candidate->errorString().toStdString());
    using VersionFunction = int (*)();
    auto version = reinterpret_cast<VersionFunction>(candidate->resolve("wydata_interface_version"));
    if (!version)
        throw std::runtime_error("native data library has no wydata_interface_version");
    const int found = version();
    if (found != kNativeInterfaceVersion)
        throw std::runtime_error("native data library speaks interface " + std::to_string(found) + ", expected "
                                 + std::to_string(kNativeInterfaceVersion));
    // Kept loaded for the whole run: the library runs its own threads.
    StartedBridge& bridge = startedBridge();
    // No wait lies between the two moves, so no dispatch can see the library without its handlers.
    bridge.library = std::move(candidate);
    bridge.handlers = std::move(handlers);
    client::debugLog(QStringLiteral("native data library loaded: %1").arg(libraryPath));
}

bool dispatchNativeSignal(const QString& name, const QByteArray& message)
{
    const StartedBridge& bridge = startedBridge();
    if (!bridge.library)
        return false;
    const auto handler = bridge.handlers.find(name);
    // An entry holding an empty function counts as missing, since calling it would throw
    // std::bad_function_call.
    if (handler == bridge.handlers.end() || !handler->second)
        return false;
    // The handler runs before this returns, and what it throws reaches the caller.
    handler->second(message);
    return true;
}

}  // namespace shell
