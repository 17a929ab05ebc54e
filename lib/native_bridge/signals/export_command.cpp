/*
 * Carries an export command as a variant index followed, for a start alone, by the request.
 */
#include "native_bridge/signals/export_command.h"

#include "native_bridge/signals/trait_helpers.h"

namespace bindings {

void ExportCommand::serialize(BinarySerializer& writer) const
{
    writer.increaseContainerDepth();
    // The index is the alternative's place in the std::variant, so reordering those types changes
    // the wire format.
    writer.serializeVariantIndex(static_cast<std::uint32_t>(value.index()));
    if (const auto* start = std::get_if<ExportCommandStart>(&value))
        start->request.serialize(writer);
    writer.decreaseContainerDepth();
}

ExportCommand ExportCommand::deserialize(BinaryDeserializer& reader)
{
    reader.increaseContainerDepth();
    const std::uint32_t index = reader.deserializeVariantIndex();
    if (index > 1)
        throw unknownVariant("ExportCommand", index);
    // ExportCommand has no default constructor, so it begins as a stop until index 0 replaces it;
    // index 1 has nothing more to read.
    ExportCommand command = ExportCommandStop{};
    if (index == 0)
        command = ExportCommandStart{ExportRequest::deserialize(reader)};
    reader.decreaseContainerDepth();
    return command;
}

std::string ExportCommand::toString() const
{
    return std::visit([](const auto& variant) { return variant.toString(); }, value);
}

}  // namespace bindings
