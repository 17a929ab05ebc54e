#pragma once

// How far an export is, native to App, under "ExportProgress".

#include "native_bridge/signals/export_state.h"

#include <cstdint>
#include <optional>
#include <string>

namespace bindings {

struct ExportProgress {
    ExportState state = ExportState::running;
    std::int64_t total = 0;  // items to export
    std::int64_t done = 0;   // items exported so far
    std::optional<std::string> error;

    void serialize(BinarySerializer& writer) const;
    static ExportProgress deserialize(BinaryDeserializer& reader);
    [[nodiscard]] std::string toString() const { return "ExportProgress"; }

    bool operator==(const ExportProgress&) const = default;
};

}  // namespace bindings
