#pragma once

// The wire encoding's byte tables, shared by the codec tests and the fuzzers' seeds:
// values with the exact bytes they encode to, and malformed inputs with the exact
// failure each decoder gives.

#include "native_bridge/signals/displacement_record.h"
#include "native_bridge/signals/export_command.h"
#include "native_bridge/signals/export_progress.h"
#include "native_bridge/signals/sync_command.h"
#include "native_bridge/signals/sync_progress.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace wire {

using Bytes = std::vector<std::uint8_t>;

// Every top-level message type, in both directions.
using Message = std::variant<bindings::ExportCommand, bindings::SyncCommand, bindings::ExportProgress,
                             bindings::SyncProgress, bindings::DisplacementRecord>;

// The alternatives of Message, in its order.
enum class MessageKind : std::size_t { exportCommand, syncCommand, exportProgress, syncProgress, displacementRecord };

// "export_command", "sync_command", "export_progress", "sync_progress",
// "displacement_record": the name of that type's fuzzer.
[[nodiscard]] std::string decoderName(MessageKind kind);

// "01 00 | 0A": hex pairs; spaces and bars only for the eye.
[[nodiscard]] Bytes hex(std::string_view text);

struct ByteExample {
    std::string name;
    Message value;
    Bytes bytes;
};

struct FailureExample {
    std::string name;
    MessageKind kind;  // whose decoder reads it
    Bytes bytes;
    std::string text;  // what() of the failure
    bool pastTheEnd;   // a WireRangeError rather than a plain WireError
};

[[nodiscard]] const std::vector<ByteExample>& byteExamples();
// The example of that name; throws when there is none.
[[nodiscard]] const ByteExample& byteExample(std::string_view name);
[[nodiscard]] const std::vector<FailureExample>& failureExamples();

}  // namespace wire
