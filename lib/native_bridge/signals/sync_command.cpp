/*
 * Encodes a start as index 0 with its SyncRequest and a stop as index 1 with nothing after it, and
 * picks the alternative again from that index.
 */
#include "native_bridge/signals/sync_command.h"

#include "native_bridge/signals/trait_helpers.h"

namespace bindings {

void SyncCommand::serialize(BinarySerializer& writer) const
{
    writer.increaseContainerDepth();
    writer.serializeVariantIndex(static_cast<std::uint32_t>(value.index()));
    if (const auto* start = std::get_if<SyncCommandStart>(&value))
        start->request.serialize(writer);
    writer.decreaseContainerDepth();
}

SyncCommand SyncCommand::deserialize(BinaryDeserializer& reader)
{
    reader.increaseContainerDepth();
    const std::uint32_t index = reader.deserializeVariantIndex();
    // Checked before anything else is read, since the index alone tells whether a request follows.
    if (index > 1)
        throw unknownVariant("SyncCommand", index);
    SyncCommand command = SyncCommandStop{};
    if (index == 0)
        command = SyncCommandStart{SyncRequest::deserialize(reader)};
    reader.decreaseContainerDepth();
    return command;
}

std::string SyncCommand::toString() const
{
    // The generic lambda is instantiated for both alternatives, so each must offer toString.
    return std::visit([](const auto& variant) { return variant.toString(); }, value);
}

}  // namespace bindings
