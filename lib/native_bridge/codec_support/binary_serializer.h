#pragma once

// The base writer of the bridge's wire encoding: each write appends its bytes,
// numbers little-endian, to one output. The concrete writer decides how lengths and
// variant indices go. A writer serves one message and is dropped.

#include "native_bridge/codec_support/container_depth.h"
#include "native_bridge/codec_support/uint_64.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace bindings {

class BinarySerializer {
public:
    virtual ~BinarySerializer() = default;
    BinarySerializer(const BinarySerializer&) = delete;
    BinarySerializer& operator=(const BinarySerializer&) = delete;

    void serializeBool(bool value);
    // Throws WireError when the value needs more than 32 bits (a negative value counts
    // the bits of its complement, so -1 passes as FF FF FF FF).
    void serializeUint32(std::int64_t value);
    void serializeInt64(std::int64_t value);
    void serializeUint64(Uint64 value);
    void serializeFloat64(double value);
    void serializeUint8List(std::span<const std::uint8_t> bytes);
    // The text's bytes as they are: the caller hands UTF-8.
    void serializeString(std::string_view text);
    virtual void serializeLength(std::uint64_t length) = 0;
    virtual void serializeVariantIndex(std::uint32_t index) = 0;

    // Each record, and each union whose variants carry fields, spends one unit of the
    // budget while it writes; an empty budget throws WireError.
    void increaseContainerDepth();
    void decreaseContainerDepth();

    [[nodiscard]] std::vector<std::uint8_t> bytes() const { return _output; }

protected:
    explicit BinarySerializer(std::int32_t depthBudget) : _depthBudget(depthBudget) {}

private:
    void _appendLittleEndian(std::uint64_t value, int byteCount);

    std::vector<std::uint8_t> _output;
    std::int32_t _depthBudget;
};

}  // namespace bindings
