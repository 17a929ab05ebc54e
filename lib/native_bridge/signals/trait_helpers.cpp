/*
 * Encodes optionals as a presence flag with the value behind it, and vectors as a length with the
 * elements behind it. The message types call these helpers between their own depth calls, so the
 * helpers make none themselves. The reading half checks an element count before reserving memory
 * for it.
 */
#include "native_bridge/signals/trait_helpers.h"

namespace bindings {
namespace {

constexpr std::size_t kMinTextBytes = 8;  // the length alone

}  // namespace

void TraitHelpers::serializeOptionI64(const std::optional<std::int64_t>& value, BinarySerializer& writer)
{
    writer.serializeBool(value.has_value());
    if (value)
        writer.serializeInt64(*value);
}

std::optional<std::int64_t> TraitHelpers::deserializeOptionI64(BinaryDeserializer& reader)
{
    // False ends the field: no value follows, and reading one would take the bytes of the next
    // field.
    if (!reader.deserializeBool())
        return std::nullopt;
    return reader.deserializeInt64();
}

void TraitHelpers::serializeOptionStr(const std::optional<std::string>& value, BinarySerializer& writer)
{
    writer.serializeBool(value.has_value());
    if (value)
        writer.serializeString(*value);
}

std::optional<std::string> TraitHelpers::deserializeOptionStr(BinaryDeserializer& reader)
{
    if (!reader.deserializeBool())
        return std::nullopt;
    return reader.deserializeString();
}

void TraitHelpers::serializeVectorStr(const std::vector<std::string>& values, BinarySerializer& writer)
{
    writer.serializeLength(values.size());
    for (const auto& value : values)
        writer.serializeString(value);
}

std::vector<std::string> TraitHelpers::deserializeVectorStr(BinaryDeserializer& reader)
{
    const std::int64_t count = reader.deserializeLength();
    // The count comes from the message, so it is checked against the smallest possible elements
    // before reserve acts on it: 3 strings take at least 3 * 8 = 24 bytes.
    reader.expectRoomFor(count, kMinTextBytes);
    std::vector<std::string> values;
    values.reserve(static_cast<std::size_t>(count));
    for (std::int64_t i = 0; i < count; ++i)
        values.push_back(reader.deserializeString());
    return values;
}

void TraitHelpers::serializeVectorDisplacementRecordModel(const std::vector<DisplacementRecordModel>& values,
                                                          BinarySerializer& writer)
{
    writer.serializeLength(values.size());
    for (const auto& value : values)
        value.serialize(writer);
}

std::vector<DisplacementRecordModel> TraitHelpers::deserializeVectorDisplacementRecordModel(BinaryDeserializer& reader)
{
    const std::int64_t count = reader.deserializeLength();
    // Uses the row's own minimum of 58 bytes, so 100 rows need at least 5800; a field added to the
    // row must be counted in that constant too.
    reader.expectRoomFor(count, DisplacementRecordModel::kMinWireBytes);
    std::vector<DisplacementRecordModel> values;
    values.reserve(static_cast<std::size_t>(count));
    for (std::int64_t i = 0; i < count; ++i)
        values.push_back(DisplacementRecordModel::deserialize(reader));
    return values;
}

WireError unknownVariant(std::string_view type, std::uint32_t index)
{
    // The view becomes a std::string so that + can join the parts; SyncState with 4 gives "Unknown
    // variant index for SyncState: 4".
    return WireError("Unknown variant index for " + std::string(type) + ": " + std::to_string(index));
}

}  // namespace bindings
