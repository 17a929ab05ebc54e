/*
 * Sends an export format as the number of its enumerator and turns it into text through a name
 * table in the same order.
 */
#include "native_bridge/signals/export_format.h"

#include "native_bridge/signals/trait_helpers.h"

#include <array>

namespace bindings {
namespace {

constexpr std::array<const char*, 2> kNames = {"ExportFormat.csv", "ExportFormat.xlsx"};

}  // namespace

void ExportFormatExtension::serialize(ExportFormat value, BinarySerializer& writer)
{
    writer.serializeVariantIndex(static_cast<std::uint32_t>(value));
}

ExportFormat ExportFormatExtension::deserialize(BinaryDeserializer& reader)
{
    const std::uint32_t index = reader.deserializeVariantIndex();
    // The table's size is the limit: 1 becomes xlsx and 2 throws, so a new enumerator needs its
    // name in kNames before it can be read.
    if (index >= kNames.size())
        throw unknownVariant("ExportFormat", index);
    return static_cast<ExportFormat>(index);
}

std::string toString(ExportFormat value)
{
    return kNames.at(static_cast<std::size_t>(value));
}

}  // namespace bindings
