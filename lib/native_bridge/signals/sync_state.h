#pragma once

// Where a synchronisation stands.

#include <string>

namespace bindings {

class BinaryDeserializer;
class BinarySerializer;

// Written as its position in this list, a uint32.
enum class SyncState { running, stopped, failed, finished };

struct SyncStateExtension {
    static void serialize(SyncState value, BinarySerializer& writer);
    // Throws WireError for an index past the last value.
    static SyncState deserialize(BinaryDeserializer& reader);
};

// "SyncState.<value>".
[[nodiscard]] std::string toString(SyncState value);

}  // namespace bindings
