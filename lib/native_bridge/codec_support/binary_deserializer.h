#pragma once

// The base reader of the bridge's wire encoding, over one whole message. Each read
// starts at the offset and moves it past the bytes read; a read past the end throws
// WireRangeError. The concrete reader decides how lengths and variant indices go.
// A reader serves one message and is dropped; the bytes must outlive it.

#include "native_bridge/codec_support/container_depth.h"
#include "native_bridge/codec_support/uint_64.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace bindings {

class BinaryDeserializer {
public:
    virtual ~BinaryDeserializer() = default;
    BinaryDeserializer(const BinaryDeserializer&) = delete;
    BinaryDeserializer& operator=(const BinaryDeserializer&) = delete;

    // Throws WireError for a byte other than 0 or 1.
    bool deserializeBool();
    std::uint32_t deserializeUint32();
    std::int64_t deserializeInt64();
    double deserializeFloat64();
    Uint64 deserializeUint64();
    // Never negative: a length of 2^63 or more saturates.
    virtual std::int64_t deserializeLength() = 0;
    // Throws WireError for a length above 2^32, WireRangeError for one the input
    // cannot hold; nothing is allocated before both checks pass.
    std::vector<std::uint8_t> deserializeUint8List();
    // As a byte string; ill-formed UTF-8 becomes U+FFFD.
    std::string deserializeString();
    virtual std::uint32_t deserializeVariantIndex() = 0;

    [[nodiscard]] std::size_t getOffset() const { return _offset; }
    [[nodiscard]] std::size_t inputLength() const { return _input.size(); }

    // Throws WireRangeError unless `count` elements of at least `minBytes` each fit in
    // what is left of the input; a sequence calls it before reserving room.
    void expectRoomFor(std::int64_t count, std::size_t minBytes) const;

    // As the writer's: an empty budget throws WireError.
    void increaseContainerDepth();
    void decreaseContainerDepth();

protected:
    BinaryDeserializer(std::span<const std::uint8_t> input, std::int32_t depthBudget)
        : _input(input), _depthBudget(depthBudget)
    {
    }

private:
    std::span<const std::uint8_t> _take(std::size_t count);
    std::uint64_t _readLittleEndian(std::size_t byteCount);
    std::span<const std::uint8_t> _byteString();

    std::span<const std::uint8_t> _input;
    std::size_t _offset = 0;
    std::int32_t _depthBudget;
};

}  // namespace bindings
