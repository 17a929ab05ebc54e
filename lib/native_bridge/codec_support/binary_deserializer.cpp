/*
 * Decodes primitive values, byte strings and text from one message. Fixed-size reads and byte
 * strings all pass through _take, the one place that checks the bounds and moves the offset.
 * Lengths come from the derived reader's deserializeLength, and nested containers draw on a shared
 * depth budget that each must give back when done.
 */
#include "native_bridge/codec_support/binary_deserializer.h"

#include "native_bridge/codec_support/utf8_text.h"
#include "native_bridge/codec_support/wire_error.h"

#include <bit>
#include <limits>

namespace bindings {
namespace {

constexpr std::int64_t kMaxByteStringLength = 4294967296;  // 2^32, inclusive

}  // namespace

bool BinaryDeserializer::deserializeBool()
{
    const std::uint8_t byte = _take(1)[0];
    if (byte > 1)
        throw WireError("Invalid boolean: expected 0 or 1, but got " + std::to_string(byte));
    return byte == 1;
}

std::uint32_t BinaryDeserializer::deserializeUint32()
{
    return static_cast<std::uint32_t>(_readLittleEndian(4));
}

std::int64_t BinaryDeserializer::deserializeInt64()
{
    return static_cast<std::int64_t>(_readLittleEndian(8));
}

double BinaryDeserializer::deserializeFloat64()
{
    return std::bit_cast<double>(_readLittleEndian(8));
}

Uint64 BinaryDeserializer::deserializeUint64()
{
    return Uint64{_readLittleEndian(8)};
}

std::vector<std::uint8_t> BinaryDeserializer::deserializeUint8List()
{
    const auto bytes = _byteString();
    return {bytes.begin(), bytes.end()};
}

std::string BinaryDeserializer::deserializeString()
{
    return utf8Text(_byteString());
}

void BinaryDeserializer::expectRoomFor(std::int64_t count, std::size_t minBytes) const
{
    const std::size_t left = _input.size() - _offset;
    // Divides instead of multiplying, so a huge count cannot overflow. With 10 bytes left and
    // minBytes 4, 10 / 4 is 2: a count of 2 passes and 3 throws, with 12 bytes wanted.
    if (count >= 0 && (minBytes == 0 || static_cast<std::uint64_t>(count) <= left / minBytes))
        return;
    // The size reported stays at the maximum when the count is negative or the product would
    // overflow. minBytes is not zero in the division below, as a non-negative count with zero has
    // already returned.
    std::size_t wanted = std::numeric_limits<std::size_t>::max();
    if (count >= 0 && static_cast<std::uint64_t>(count) <= wanted / minBytes)
        wanted = static_cast<std::size_t>(count) * minBytes;
    throw WireRangeError(_offset, wanted, _input.size());
}

void BinaryDeserializer::increaseContainerDepth()
{
    if (_depthBudget == 0)
        throw WireError("exceeded maximum container depth");
    --_depthBudget;
}

void BinaryDeserializer::decreaseContainerDepth()
{
    ++_depthBudget;
}

std::span<const std::uint8_t> BinaryDeserializer::_take(std::size_t count)
{
    // Compares with what is left, because _offset + count could wrap. The offset never passes the
    // input size, so the subtraction cannot underflow.
    if (count > _input.size() - _offset)
        throw WireRangeError(_offset, count, _input.size());
    const auto taken = _input.subspan(_offset, count);
    _offset += count;
    return taken;
}

std::uint64_t BinaryDeserializer::_readLittleEndian(std::size_t byteCount)
{
    const auto bytes = _take(byteCount);
    std::uint64_t value = 0;
    // The first byte is the lowest: 01 02 gives 1 + 2 * 256 = 513.
    for (std::size_t i = 0; i < byteCount; ++i)
        value |= static_cast<std::uint64_t>(bytes[i]) << (8 * i);
    return value;
}

std::span<const std::uint8_t> BinaryDeserializer::_byteString()
{
    const std::int64_t length = deserializeLength();
    // Must precede the cast below, which would turn a negative length into a huge count.
    if (length < 0 || length > kMaxByteStringLength)
        throw WireError("The length of an array cannot exceed MAXINT");
    return _take(static_cast<std::size_t>(length));
}

}  // namespace bindings
