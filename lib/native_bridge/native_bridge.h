#pragma once

// The App's side of the signal bridge to the native data library. Commands go out
// as synchronous calls of the library's send entry points, on the UI thread; the
// library's posts come back through a receive port to the UI thread, where each is
// handed to the handler of its name. A handler's failure, or a name without handler,
// goes to the error sink, and the next message is handled as usual.

#include "native_bridge/native_entry_points.h"
#include "native_bridge/native_receive_port.h"
#include "native_bridge/native_signals.h"
#include "native_bridge/signals/export_command.h"
#include "native_bridge/signals/sync_command.h"

#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace bindings {

// Where failures of incoming signals go: the run's handler of uncaught
// asynchronous errors.
using NativeErrorSink = std::function<void(const QString& error)>;

class NativeBridge final {
public:
    // Opens the receive port at once; posts are dropped from the bridge's end on.
    NativeBridge(std::unique_ptr<NativeEntryPoints> entryPoints, NativeSignalTable handlers,
                 NativeErrorSink onUncaught);
    ~NativeBridge();
    NativeBridge(const NativeBridge&) = delete;
    NativeBridge& operator=(const NativeBridge&) = delete;

    // Hands the library its setup, tells it where to post, then starts its work.
    void start(const NativeSetup& setup = {});

    // The time-out of each request of the syncs started from now on.
    void setSyncTimeout(int ms);

    // Encodes the command and calls its entry point, looked up at the first send of
    // that name; returns when the call returns. Throws NativeLibraryError when the
    // library has no such entry point.
    void send(const ExportCommand& command);
    void send(const SyncCommand& command);

private:
    void _send(const std::string& entryPoint, const std::vector<std::uint8_t>& message);
    void _receive(const QString& name, const QByteArray& message, const QByteArray& binary);

    std::unique_ptr<NativeEntryPoints> _entryPoints;
    NativeSignalTable _handlers;
    NativeErrorSink _onUncaught;
    std::map<std::string, NativeSendFunction> _sendFunctions;
    // A child of the application object when there is one, so it closes before the
    // application goes even if the bridge outlives it.
    QPointer<NativeReceivePort> _port;
};

// Starts the run's bridge once: adds "NativeOut" to `handlers`, opens the library at
// `libraryPath`, hands it `setup`, prepares and starts it. A path to no file is one
// console line and no bridge; a relative path, a file that is no usable library or a
// second start throw. The bridge keeps a copy of `handlers`; what they refer to must
// outlive it.
QCoro::Task<> initializeNative(NativeSignalTable& handlers, QString libraryPath, NativeErrorSink onUncaught,
                               NativeSetup setup);

// Sends a command through the run's bridge; throws NativeLibraryError when no
// library was started.
void sendSignalToNative(const ExportCommand& command);
void sendSignalToNative(const SyncCommand& command);

// Hands the run's library a new sync time-out; nothing without a library.
void setNativeSyncTimeout(int ms);

}  // namespace bindings
