#pragma once

// The native data library as the export and sync screens see it: every command is
// encoded as the bridge would send it, then decoded back and kept, so a test reads
// what the library would have received. The progress streams are the test's to fill.

#include "native_bridge/compact_codec/compact_codec.h"
#include "native_bridge/native_entry_points.h"
#include "services/native_data.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace support {

class FakeNativeData final : public client::NativeData {
public:
    void send(const bindings::ExportCommand& command) override
    {
        _failIfAsked();
        if (onSend)
            onSend();
        const auto bytes = bindings::compactSerialize(command);
        exportCommands.push_back(bindings::compactDeserialize<bindings::ExportCommand>(bytes));
    }
    void send(const bindings::SyncCommand& command) override
    {
        _failIfAsked();
        if (onSend)
            onSend();
        const auto bytes = bindings::compactSerialize(command);
        syncCommands.push_back(bindings::compactDeserialize<bindings::SyncCommand>(bytes));
    }
    bindings::NativeSignalStream<bindings::ExportProgress>& exportProgress() override { return _export; }
    bindings::NativeSignalStream<bindings::SyncProgress>& syncProgress() override { return _sync; }

    void setSyncTimeout(int ms) override { syncTimeouts.push_back(ms); }

    void push(bindings::ExportProgress progress) { _export.add({std::move(progress)}); }
    void push(bindings::SyncProgress progress) { _sync.add({std::move(progress)}); }

    std::vector<bindings::ExportCommand> exportCommands;
    std::vector<bindings::SyncCommand> syncCommands;
    std::vector<int> syncTimeouts;
    // Called at every send, before it is kept.
    std::function<void()> onSend;
    // The text every send throws with, as a missing library does.
    std::optional<QString> failure;

private:
    void _failIfAsked() const
    {
        if (failure)
            throw bindings::NativeLibraryError(failure->toStdString());
    }

    bindings::NativeSignalStream<bindings::ExportProgress> _export;
    bindings::NativeSignalStream<bindings::SyncProgress> _sync;
};

}  // namespace support
