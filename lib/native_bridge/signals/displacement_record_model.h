#pragma once

// One displacement row, with the fields of the telemetry store's displacement table.

#include <cstddef>
#include <cstdint>
#include <string>

namespace bindings {

class BinaryDeserializer;
class BinarySerializer;

struct DisplacementRecordModel {
    // An empty target id, the number fields and the two flags.
    static constexpr std::size_t kMinWireBytes = 8 + 8 + 5 * 8 + 2;

    std::string targetId;
    std::int64_t ts = 0;
    double sigmaX = 0;
    double sigmaY = 0;
    double x = 0;
    double y = 0;
    double r = 0;
    bool filtered = false;
    bool inserted = false;

    void serialize(BinarySerializer& writer) const;
    static DisplacementRecordModel deserialize(BinaryDeserializer& reader);
    [[nodiscard]] std::string toString() const { return "DisplacementRecordModel"; }

    bool operator==(const DisplacementRecordModel&) const = default;
};

}  // namespace bindings
