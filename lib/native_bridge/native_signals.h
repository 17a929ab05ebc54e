#pragma once

// The incoming native signals: the handler of each signal name, and the streams the
// export and sync dialogs listen to. Everything here runs on the UI thread.

#include "native_bridge/native_signal_stream.h"
#include "native_bridge/signals/export_progress.h"
#include "native_bridge/signals/sync_progress.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <map>
#include <type_traits>

namespace bindings {

// Decodes one incoming signal and passes it on; throws when the bytes are no valid
// message. An absent part arrives empty.
using NativeSignalHandler = std::function<void(const QByteArray& message, const QByteArray& binary)>;
using NativeSignalTable = std::map<QString, NativeSignalHandler>;

inline const QString kNativeOutSignal = QStringLiteral("NativeOut");

// The handler of "NativeOut": the library's console text, its binary part as UTF-8,
// printed to the console.
void printNativeOut(const QByteArray& message, const QByteArray& binary);

// "ExportProgress", "SyncProgress" and "DisplacementRecord", each decoded; the two
// progress kinds go to their streams. Displacement rows are dropped once decoded,
// since nothing in the App reads them, so they never pile up unread.
class NativeSignals {
public:
    NativeSignals();
    NativeSignals(const NativeSignals&) = delete;
    NativeSignals& operator=(const NativeSignals&) = delete;

    // Its handlers refer to this object, which must outlive every copy of them.
    [[nodiscard]] NativeSignalTable& table() { return _table; }
    [[nodiscard]] NativeSignalStream<ExportProgress>& exportProgress() { return _exportProgress; }
    [[nodiscard]] NativeSignalStream<SyncProgress>& syncProgress() { return _syncProgress; }

private:
    NativeSignalTable _table;
    NativeSignalStream<ExportProgress> _exportProgress;
    NativeSignalStream<SyncProgress> _syncProgress;
};

// The run's signals, made at their first use and kept for the run.
[[nodiscard]] NativeSignals& runNativeSignals();

// The run's handler table, which start-up hands to initializeNative.
[[nodiscard]] inline NativeSignalTable& assignNativeSignal()
{
    return runNativeSignals().table();
}

// The run's stream of ExportProgress or SyncProgress packs.
template <typename Message>
[[nodiscard]] NativeSignalStream<Message>& nativeSignalStream()
{
    if constexpr (std::is_same_v<Message, ExportProgress>) {
        return runNativeSignals().exportProgress();
    } else {
        static_assert(std::is_same_v<Message, SyncProgress>, "only the progress messages have a stream");
        return runNativeSignals().syncProgress();
    }
}

}  // namespace bindings
