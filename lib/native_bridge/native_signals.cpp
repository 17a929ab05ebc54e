/*
 * Fills the table that maps signal names to handlers, each of which decodes its message part and
 * passes on or drops the result.
 */
#include "native_bridge/native_signals.h"

#include "base/log.h"
#include "native_bridge/compact_codec/compact_codec.h"
#include "native_bridge/signals/displacement_record.h"

namespace bindings {
namespace {

// Borrows the array's bytes without copying, so the view must not outlive the array.
std::span<const std::uint8_t> byteView(const QByteArray& bytes)
{
    return {reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())};
}

}  // namespace

void printNativeOut(const QByteArray&, const QByteArray& binary)
{
    client::consolePrint(QString::fromUtf8(binary));
}

NativeSignals::NativeSignals()
{
    _table[QStringLiteral("ExportProgress")] = [this](const QByteArray& message, const QByteArray&) {
        // Decoding comes first, so a malformed message throws before anything is added to the
        // stream.
        _exportProgress.add({compactDeserialize<ExportProgress>(byteView(message))});
    };
    _table[QStringLiteral("SyncProgress")] = [this](const QByteArray& message, const QByteArray&) {
        _syncProgress.add({compactDeserialize<SyncProgress>(byteView(message))});
    };
    // The row is still decoded, so malformed bytes are reported as for the other signals.
    _table[QStringLiteral("DisplacementRecord")] = [](const QByteArray& message, const QByteArray&) {
        (void)compactDeserialize<DisplacementRecord>(byteView(message));
    };
}

NativeSignals& runNativeSignals()
{
    static NativeSignals instance;
    return instance;
}

}  // namespace bindings
