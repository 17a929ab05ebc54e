/*
 * Connects NativeData to the free functions of the signal bridge: RunNativeData keeps no state of
 * its own, so two instances reach the same streams and the same time-out. Start-up takes another
 * path: startRunNativeData builds the setup from the folders and network settings and hands it to
 * the bridge.
 */
#include "services/native_data.h"

#include "base/app_paths.h"
#include "base/log.h"
#include "native_bridge/native_signals.h"
#include "services/app_services.h"

namespace client {
namespace {

class RunNativeData final : public NativeData {
public:
    void send(const bindings::ExportCommand& command) override { bindings::sendSignalToNative(command); }
    void send(const bindings::SyncCommand& command) override { bindings::sendSignalToNative(command); }
    bindings::NativeSignalStream<bindings::ExportProgress>& exportProgress() override
    {
        return bindings::nativeSignalStream<bindings::ExportProgress>();
    }
    bindings::NativeSignalStream<bindings::SyncProgress>& syncProgress() override
    {
        return bindings::nativeSignalStream<bindings::SyncProgress>();
    }
    void setSyncTimeout(int ms) override { bindings::setNativeSyncTimeout(ms); }
};

}  // namespace

void sendSyncStop(NativeData& native)
{
    // The catch takes exceptions derived from std::exception, such as the one for a missing
    // library, so closing goes on; one of another type would still get out.
    try {
        native.send(bindings::SyncCommandStop{});
    } catch (const std::exception& e) {
        debugLog(QStringLiteral("同步停止发送失败: ") + QString::fromUtf8(e.what()));
    }
}

bindings::NativeSetup nativeSetup(const AppRoots& roots, const NetworkSettings& network)
{
    const AppPaths paths(roots);
    return {.roots = {paths.getGlobalDatabasesPath().toStdString(), paths.getSaveDirectory().toStdString()},
            .syncTimeoutMs = network.instrumentRequestTimeoutMs};
}

std::unique_ptr<NativeData> makeRunNativeData()
{
    return std::make_unique<RunNativeData>();
}

QCoro::Task<> startRunNativeData(AppServices& services, QString libraryPath, bindings::NativeErrorSink onUncaught)
{
    // Built before the co_await, so `services` is not touched once the coroutine has been
    // suspended.
    const bindings::NativeSetup setup = nativeSetup(services.roots(), services.network().get());
    co_await bindings::initializeNative(bindings::assignNativeSignal(), std::move(libraryPath), std::move(onUncaught),
                                        setup);
}

}  // namespace client
