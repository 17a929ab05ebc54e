/*
 * Encodes primitive values, byte strings and text by appending them to one growing output. Wider
 * numbers go through _appendLittleEndian, and a byte string is its length, in the form the derived
 * writer chooses, followed by its raw bytes. Containers take a unit of the depth budget on entry
 * and must return it on exit.
 */
#include "native_bridge/codec_support/binary_serializer.h"

#include "native_bridge/codec_support/wire_error.h"

#include <bit>
#include <string>

namespace bindings {

void BinarySerializer::serializeBool(bool value)
{
    _output.push_back(value ? 1 : 0);
}

void BinarySerializer::serializeUint32(std::int64_t value)
{
    // The complement makes a negative value countable: -1 becomes 0, which needs no bits.
    // 4294967295 needs 32 bits and passes, 4294967296 needs 33 and throws.
    const auto magnitude = static_cast<std::uint64_t>(value >= 0 ? value : ~value);
    if (std::bit_width(magnitude) > 32)
        throw WireError("The integer literal " + std::to_string(value) + " can't be represented in 32 bits.");
    _appendLittleEndian(static_cast<std::uint64_t>(value), 4);
}

void BinarySerializer::serializeInt64(std::int64_t value)
{
    _appendLittleEndian(static_cast<std::uint64_t>(value), 8);
}

void BinarySerializer::serializeUint64(Uint64 value)
{
    _appendLittleEndian(value.value, 8);
}

void BinarySerializer::serializeFloat64(double value)
{
    _appendLittleEndian(std::bit_cast<std::uint64_t>(value), 8);
}

void BinarySerializer::serializeUint8List(std::span<const std::uint8_t> bytes)
{
    // The length goes first, as the reader needs it to know how many bytes to take.
    serializeLength(bytes.size());
    _output.insert(_output.end(), bytes.begin(), bytes.end());
}

void BinarySerializer::serializeString(std::string_view text)
{
    serializeUint8List({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

void BinarySerializer::increaseContainerDepth()
{
    if (_depthBudget == 0)
        throw WireError("exceeded maximum container depth");
    --_depthBudget;
}

void BinarySerializer::decreaseContainerDepth()
{
    ++_depthBudget;
}

void BinarySerializer::_appendLittleEndian(std::uint64_t value, int byteCount)
{
    // Lowest byte first, so 513 in four bytes becomes 01 02 00 00.
    for (int i = 0; i < byteCount; ++i) {
        _output.push_back(static_cast<std::uint8_t>(value & 0xFF));
        value >>= 8;
    }
}

}  // namespace bindings
