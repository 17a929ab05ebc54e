#pragma once

// Sync start and stop, App to native, through bridge_send_signal_sync_command. A stop while
// nothing runs is harmless; the home screen sends one whenever it closes.

#include "native_bridge/signals/sync_request.h"

#include <string>
#include <utility>
#include <variant>

namespace bindings {

struct SyncCommandStart {
    SyncRequest request;

    [[nodiscard]] std::string toString() const { return "SyncCommandStart"; }
    bool operator==(const SyncCommandStart&) const = default;
};

// Every stop equals every other.
struct SyncCommandStop {
    [[nodiscard]] std::string toString() const { return "SyncCommandStop"; }
    bool operator==(const SyncCommandStop&) const = default;
};

// A union: variant 0 start, 1 stop.
struct SyncCommand {
    SyncCommand(SyncCommandStart start) : value(std::move(start)) {}
    SyncCommand(SyncCommandStop stop) : value(stop) {}

    std::variant<SyncCommandStart, SyncCommandStop> value;

    void serialize(BinarySerializer& writer) const;
    // Throws WireError for a variant index other than 0 and 1.
    static SyncCommand deserialize(BinaryDeserializer& reader);
    [[nodiscard]] std::string toString() const;

    bool operator==(const SyncCommand&) const = default;
};

}  // namespace bindings
