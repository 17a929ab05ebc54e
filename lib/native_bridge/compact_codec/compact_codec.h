#pragma once

// One whole message in the bridge's encoding: the encoding of one top-level value,
// nothing before or after it. T is a message type with serialize(writer) and the
// static deserialize(reader).

#include "native_bridge/codec_support/wire_error.h"
#include "native_bridge/compact_codec/compact_deserializer.h"
#include "native_bridge/compact_codec/compact_serializer.h"

#include <cstdint>
#include <span>
#include <vector>

namespace bindings {

template <typename T>
[[nodiscard]] std::vector<std::uint8_t> compactSerialize(const T& value)
{
    CompactSerializer writer;
    value.serialize(writer);
    return writer.bytes();
}

// Throws WireError (WireRangeError for a short input) when the bytes are not exactly
// one T.
template <typename T>
[[nodiscard]] T compactDeserialize(std::span<const std::uint8_t> bytes)
{
    CompactDeserializer reader(bytes);
    T value = T::deserialize(reader);
    if (reader.getOffset() < reader.inputLength())
        throw WireError("Some input bytes were not read");
    return value;
}

}  // namespace bindings
