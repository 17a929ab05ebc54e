#pragma once

// How far a synchronisation is, native to App, under "SyncProgress".

#include "native_bridge/signals/sync_state.h"

#include <cstdint>
#include <optional>
#include <string>

namespace bindings {

struct SyncProgress {
    SyncState state = SyncState::running;
    std::int64_t firstCount = 0;   // carried, not read by the App
    std::int64_t secondCount = 0;  // likewise
    double percent = 0;            // 0 to 100
    std::optional<std::string> currentTarget;
    std::optional<std::string> error;

    void serialize(BinarySerializer& writer) const;
    static SyncProgress deserialize(BinaryDeserializer& reader);
    [[nodiscard]] std::string toString() const { return "SyncProgress"; }

    bool operator==(const SyncProgress&) const = default;
};

}  // namespace bindings
