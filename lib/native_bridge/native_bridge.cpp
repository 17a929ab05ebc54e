/*
 * Carries commands out to the library and its posts back in, through one bridge kept for the run.
 * Start-up opens the library, builds the bridge around it, starts it and only then stores it, so a
 * start that throws leaves no bridge behind. A command is serialized and passed to an entry point
 * found by name; a post comes in through the port and is matched by name in the handler table.
 */
#include "native_bridge/native_bridge.h"

#include "base/log.h"
#include "native_bridge/compact_codec/compact_codec.h"
#include "native_bridge/native_library.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <exception>
#include <stdexcept>

namespace bindings {
namespace {

std::unique_ptr<NativeBridge>& runBridge()
{
    static std::unique_ptr<NativeBridge> bridge;
    return bridge;
}

NativeBridge& startedBridge()
{
    auto& bridge = runBridge();
    if (!bridge)
        throw NativeLibraryError("the native data library is not loaded");
    return *bridge;
}

}  // namespace

NativeBridge::NativeBridge(std::unique_ptr<NativeEntryPoints> entryPoints, NativeSignalTable handlers,
                           NativeErrorSink onUncaught)
    : _entryPoints(std::move(entryPoints)), _handlers(std::move(handlers)), _onUncaught(std::move(onUncaught))
{
    // An empty sink would itself throw when _receive reports a failure, so the console stands in
    // for it.
    if (!_onUncaught)
        _onUncaught = client::consolePrint;
    // The port's callback holds a bare `this`, so the port must not outlive the bridge; the
    // destructor sees to that.
    _port = new NativeReceivePort(
        [this](const QString& name, const QByteArray& message, const QByteArray& binary) {
            _receive(name, message, binary);
        },
        QCoreApplication::instance());
}

NativeBridge::~NativeBridge()
{
    // The pointer is already null if the application object deleted the port first, and deleting
    // null does nothing.
    delete _port.data();
}

void NativeBridge::start(const NativeSetup& setup)
{
    _entryPoints->setRoots(setup.roots);
    _entryPoints->setSyncTimeout(setup.syncTimeoutMs);
    // Port numbers begin at 1, so 0 matches no port and posts to it are dropped.
    _entryPoints->prepareIsolate(nativePostFunction(), _port ? _port->id() : 0);
    _entryPoints->startLogic();
}

void NativeBridge::setSyncTimeout(int ms)
{
    _entryPoints->setSyncTimeout(ms);
}

void NativeBridge::send(const ExportCommand& command)
{
    _send("bridge_send_signal_export_command", compactSerialize(command));
}

void NativeBridge::send(const SyncCommand& command)
{
    _send("bridge_send_signal_sync_command", compactSerialize(command));
}

void NativeBridge::_send(const std::string& entryPoint, const std::vector<std::uint8_t>& message)
{
    auto found = _sendFunctions.find(entryPoint);
    // A lookup that throws stores nothing, so the next send of that name tries again.
    if (found == _sendFunctions.end())
        found = _sendFunctions.emplace(entryPoint, _entryPoints->sendFunction(entryPoint)).first;
    found->second(message.data(), message.size(), nullptr, 0);
}

void NativeBridge::_receive(const QString& name, const QByteArray& message, const QByteArray& binary)
{
    try {
        const auto handler = _handlers.find(name);
        // A name entered with an empty function counts as having no handler.
        if (handler == _handlers.end() || !handler->second)
            throw std::runtime_error("no handler for the native signal \"" + name.toStdString() + "\"");
        handler->second(message, binary);
    } catch (const std::exception& e) {
        _onUncaught(QString::fromUtf8(e.what()));
    } catch (...) {
        _onUncaught(QStringLiteral("unknown error"));
    }
}

QCoro::Task<> initializeNative(NativeSignalTable& handlers, QString libraryPath, NativeErrorSink onUncaught,
                               NativeSetup setup)
{
    // Must come before the bridge copies the table, or the library's console text would find no
    // handler.
    handlers[kNativeOutSignal] = printNativeOut;
    // A relative path passes this check and is refused by open() with an exception.
    if (QFileInfo(libraryPath).isAbsolute() && !QFileInfo::exists(libraryPath)) {
        client::consolePrint(QStringLiteral("native data library not found: %1").arg(libraryPath));
        co_return;
    }
    auto library = NativeLibrary::open(libraryPath);
    if (runBridge())
        throw std::logic_error("the native bridge is already started");
    auto bridge = std::make_unique<NativeBridge>(std::move(library), handlers, std::move(onUncaught));
    bridge->start(setup);
    runBridge() = std::move(bridge);
    client::debugLog(QStringLiteral("native data library loaded: %1").arg(libraryPath));
}

void sendSignalToNative(const ExportCommand& command)
{
    startedBridge().send(command);
}

void sendSignalToNative(const SyncCommand& command)
{
    startedBridge().send(command);
}

void setNativeSyncTimeout(int ms)
{
    if (auto& bridge = runBridge())
        bridge->setSyncTimeout(ms);
}

}  // namespace bindings
