#pragma once

// What the export and sync screens need of the native data library: the two command
// sends and the two progress streams, and the sync time-out AppServices keeps at the
// setting. The run's one goes through the signal bridge; tests hand their own to
// AppServices and drive the streams themselves.

#include "base/app_roots.h"
#include "base/network_settings.h"
#include "native_bridge/native_bridge.h"
#include "native_bridge/native_signal_stream.h"
#include "native_bridge/signals/export_command.h"
#include "native_bridge/signals/export_progress.h"
#include "native_bridge/signals/sync_command.h"
#include "native_bridge/signals/sync_progress.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>

namespace client {

class AppServices;

class NativeData {
public:
    virtual ~NativeData() = default;

    // Returns when the library took the command; throws when it cannot (no library
    // loaded, no such entry point).
    virtual void send(const bindings::ExportCommand& command) = 0;
    virtual void send(const bindings::SyncCommand& command) = 0;

    [[nodiscard]] virtual bindings::NativeSignalStream<bindings::ExportProgress>& exportProgress() = 0;
    [[nodiscard]] virtual bindings::NativeSignalStream<bindings::SyncProgress>& syncProgress() = 0;

    // The time-out of each request of the syncs started from now on.
    virtual void setSyncTimeout(int ms) = 0;
};

// What the library starts with: the databases and documents folders of `roots`, and
// the instrument reply time-out as each sync request's.
[[nodiscard]] bindings::NativeSetup nativeSetup(const AppRoots& roots, const NetworkSettings& network);

// The stop the home screen sends as it closes: harmless while nothing runs, and a
// library that cannot take it is a log line, not a failure of the close.
void sendSyncStop(NativeData& native);

// The run's bridge, started by the shell at start-up.
[[nodiscard]] std::unique_ptr<NativeData> makeRunNativeData();

// Starts the run's bridge (initializeNative) with the table of the run's signals and
// the setup of `services`.
QCoro::Task<> startRunNativeData(AppServices& services, QString libraryPath, bindings::NativeErrorSink onUncaught);

}  // namespace client
