#pragma once

// Where an export stands.

#include <string>

namespace bindings {

class BinaryDeserializer;
class BinarySerializer;

// Written as its position in this list, a uint32.
enum class ExportState { running, stopped, failed, finished };

struct ExportStateExtension {
    static void serialize(ExportState value, BinarySerializer& writer);
    // Throws WireError for an index past the last value.
    static ExportState deserialize(BinaryDeserializer& reader);
};

// "ExportState.<value>".
[[nodiscard]] std::string toString(ExportState value);

}  // namespace bindings
