/*
 * Converts a sync state to and from its wire index and gives its printed name; the table of names
 * also bounds the indexes that are accepted.
 */
#include "native_bridge/signals/sync_state.h"

#include "native_bridge/signals/trait_helpers.h"

#include <array>

namespace bindings {
namespace {

constexpr std::array<const char*, 4> kNames = {
    "SyncState.running",
    "SyncState.stopped",
    "SyncState.failed",
    "SyncState.finished"};

}  // namespace

void SyncStateExtension::serialize(SyncState value, BinarySerializer& writer)
{
    writer.serializeVariantIndex(static_cast<std::uint32_t>(value));
}

SyncState SyncStateExtension::deserialize(BinaryDeserializer& reader)
{
    const std::uint32_t index = reader.deserializeVariantIndex();
    if (index >= kNames.size())
        throw unknownVariant("SyncState", index);
    return static_cast<SyncState>(index);
}

std::string toString(SyncState value)
{
    // at() throws std::out_of_range for a number outside the enumerators that was cast to
    // SyncState, where operator[] would read past the table.
    return kNames.at(static_cast<std::size_t>(value));
}

}  // namespace bindings
