#pragma once

// Readers and writers of the composite field types the messages share, each in
// both directions, so the native side reads what the App writes and the reverse.

#include "native_bridge/codec_support/binary_deserializer.h"
#include "native_bridge/codec_support/binary_serializer.h"
#include "native_bridge/codec_support/wire_error.h"
#include "native_bridge/signals/displacement_record_model.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bindings {

struct TraitHelpers {
    static void serializeOptionI64(const std::optional<std::int64_t>& value, BinarySerializer& writer);
    static std::optional<std::int64_t> deserializeOptionI64(BinaryDeserializer& reader);

    static void serializeOptionStr(const std::optional<std::string>& value, BinarySerializer& writer);
    static std::optional<std::string> deserializeOptionStr(BinaryDeserializer& reader);

    static void serializeVectorStr(const std::vector<std::string>& values, BinarySerializer& writer);
    static std::vector<std::string> deserializeVectorStr(BinaryDeserializer& reader);

    static void serializeVectorDisplacementRecordModel(const std::vector<DisplacementRecordModel>& values,
                                                       BinarySerializer& writer);
    static std::vector<DisplacementRecordModel> deserializeVectorDisplacementRecordModel(BinaryDeserializer& reader);
};

// "Unknown variant index for <type>: <index>".
[[nodiscard]] WireError unknownVariant(std::string_view type, std::uint32_t index);

}  // namespace bindings
