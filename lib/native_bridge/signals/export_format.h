#pragma once

// The file format of an export.

#include <string>

namespace bindings {

class BinaryDeserializer;
class BinarySerializer;

// Written as its position in this list, a uint32.
enum class ExportFormat { csv, xlsx };

struct ExportFormatExtension {
    static void serialize(ExportFormat value, BinarySerializer& writer);
    // Throws WireError for an index past the last value.
    static ExportFormat deserialize(BinaryDeserializer& reader);
};

// "ExportFormat.<value>".
[[nodiscard]] std::string toString(ExportFormat value);

}  // namespace bindings
