/*
 * Holds five independent switches, all off by default, that travel within an ExportRequest; two
 * sets are equal when every switch matches.
 */
#pragma once

// Which value columns an export writes.

#include <string>

namespace bindings {

class BinaryDeserializer;
class BinarySerializer;

struct ExportFields {
    bool deltaX = false;
    bool deltaY = false;
    bool x = false;
    bool y = false;
    bool r = false;

    void serialize(BinarySerializer& writer) const;
    static ExportFields deserialize(BinaryDeserializer& reader);
    [[nodiscard]] std::string toString() const { return "ExportFields"; }

    bool operator==(const ExportFields&) const = default;
};

}  // namespace bindings
