#pragma once

// What a synchronisation fetches: the listed targets' measurements in the time range
// from the instrument at baseUrl, into the instrument's database folder.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace bindings {

class BinaryDeserializer;
class BinarySerializer;

struct SyncRequest {
    std::string baseUrl;  // "http://<instrument address>:9999"
    std::string dbPath;
    std::vector<std::string> targetIds;
    std::optional<std::int64_t> startTime;  // ms since the epoch
    std::optional<std::int64_t> endTime;

    void serialize(BinarySerializer& writer) const;
    static SyncRequest deserialize(BinaryDeserializer& reader);
    [[nodiscard]] std::string toString() const { return "SyncRequest"; }

    bool operator==(const SyncRequest&) const = default;
};

}  // namespace bindings
