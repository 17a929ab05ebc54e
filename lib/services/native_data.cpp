#include "services/native_data.h"

#include "base/log.h"
#include "native_bridge/native_bridge.h"
#include "native_bridge/native_signals.h"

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
};

}  // namespace

void sendSyncStop(NativeData& native)
{
    try {
        native.send(bindings::SyncCommandStop{});
    } catch (const std::exception& e) {
        debugLog(QStringLiteral("同步停止发送失败: ") + QString::fromUtf8(e.what()));
    }
}

std::unique_ptr<NativeData> makeRunNativeData()
{
    return std::make_unique<RunNativeData>();
}

}  // namespace client
