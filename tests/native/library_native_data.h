#pragma once

// The built native library behind the App's NativeData, for tests that drive the App
// against the real thing: a bridge of its own (not the run's one), its own signals,
// started with the setup the run would give it.

#include "native_bridge/native_bridge.h"
#include "native_bridge/native_library.h"
#include "native_bridge/native_signals.h"
#include "services/native_data.h"

#include <QCoreApplication>
#include <QStringList>

#include <memory>

namespace native_test {

class LibraryNativeData final : public client::NativeData {
public:
    void start(const bindings::NativeSetup& setup)
    {
        auto library =
            bindings::NativeLibrary::open(QCoreApplication::applicationDirPath() + QStringLiteral("/libwydata.so"));
        _bridge = std::make_unique<bindings::NativeBridge>(std::move(library), _signals.table(),
                                                           [this](const QString& error) { uncaught.append(error); });
        _bridge->start(setup);
    }

    void send(const bindings::ExportCommand& command) override { _bridge->send(command); }
    void send(const bindings::SyncCommand& command) override { _bridge->send(command); }
    bindings::NativeSignalStream<bindings::ExportProgress>& exportProgress() override
    {
        return _signals.exportProgress();
    }
    bindings::NativeSignalStream<bindings::SyncProgress>& syncProgress() override { return _signals.syncProgress(); }
    void setSyncTimeout(int ms) override { _bridge->setSyncTimeout(ms); }

    QStringList uncaught;

private:
    bindings::NativeSignals _signals;
    std::unique_ptr<bindings::NativeBridge> _bridge;
};

}  // namespace native_test
