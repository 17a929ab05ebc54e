#pragma once

// The bridge's reader: lengths as uint64 (saturated to the signed range), variant
// indices as uint32.

#include "native_bridge/codec_support/binary_deserializer.h"

namespace bindings {

class CompactDeserializer final : public BinaryDeserializer {
public:
    explicit CompactDeserializer(std::span<const std::uint8_t> input, std::int32_t depthBudget = kMaxContainerDepth)
        : BinaryDeserializer(input, depthBudget)
    {
    }

    std::int64_t deserializeLength() override;
    std::uint32_t deserializeVariantIndex() override;
};

}  // namespace bindings
