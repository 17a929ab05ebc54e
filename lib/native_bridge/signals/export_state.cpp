/*
 * Maps an export's state to its wire index and to its printed name, both by enumerator position.
 */
#include "native_bridge/signals/export_state.h"

#include "native_bridge/signals/trait_helpers.h"

#include <array>

namespace bindings {
namespace {

// Kept in the order of ExportState, for toString indexes it with the enumerator's value. Its size
// is also the upper limit in deserialize: 3 is read as finished, 4 is refused.
constexpr std::array<const char*, 4> kNames = {
    "ExportState.running",
    "ExportState.stopped",
    "ExportState.failed",
    "ExportState.finished"};

}  // namespace

void ExportStateExtension::serialize(ExportState value, BinarySerializer& writer)
{
    writer.serializeVariantIndex(static_cast<std::uint32_t>(value));
}

ExportState ExportStateExtension::deserialize(BinaryDeserializer& reader)
{
    const std::uint32_t index = reader.deserializeVariantIndex();
    if (index >= kNames.size())
        throw unknownVariant("ExportState", index);
    return static_cast<ExportState>(index);
}

std::string toString(ExportState value)
{
    return kNames.at(static_cast<std::size_t>(value));
}

}  // namespace bindings
