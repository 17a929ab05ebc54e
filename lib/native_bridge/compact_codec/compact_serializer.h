#pragma once

// The bridge's writer: lengths as uint64, variant indices as uint32.

#include "native_bridge/codec_support/binary_serializer.h"

namespace bindings {

class CompactSerializer final : public BinarySerializer {
public:
    // Messages get the full budget; a smaller one serves to test the limit.
    explicit CompactSerializer(std::int32_t depthBudget = kMaxContainerDepth) : BinarySerializer(depthBudget) {}

    void serializeLength(std::uint64_t length) override;
    void serializeVariantIndex(std::uint32_t index) override;
};

}  // namespace bindings
