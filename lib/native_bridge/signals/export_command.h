#pragma once

// Export start and stop, App to native, through bridge_send_signal_export_command.

#include "native_bridge/signals/export_request.h"

#include <string>
#include <utility>
#include <variant>

namespace bindings {

struct ExportCommandStart {
    ExportRequest request;

    [[nodiscard]] std::string toString() const { return "ExportCommandStart"; }
    bool operator==(const ExportCommandStart&) const = default;
};

// Every stop equals every other.
struct ExportCommandStop {
    [[nodiscard]] std::string toString() const { return "ExportCommandStop"; }
    bool operator==(const ExportCommandStop&) const = default;
};

// A union: variant 0 start, 1 stop.
struct ExportCommand {
    ExportCommand(ExportCommandStart start) : value(std::move(start)) {}
    ExportCommand(ExportCommandStop stop) : value(stop) {}

    std::variant<ExportCommandStart, ExportCommandStop> value;

    void serialize(BinarySerializer& writer) const;
    // Throws WireError for a variant index other than 0 and 1.
    static ExportCommand deserialize(BinaryDeserializer& reader);
    [[nodiscard]] std::string toString() const;

    bool operator==(const ExportCommand&) const = default;
};

}  // namespace bindings
