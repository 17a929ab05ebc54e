/*
 * Writes lengths and variant indices through the inherited integer writes, as the types the reader
 * expects.
 */
#include "native_bridge/compact_codec/compact_serializer.h"

namespace bindings {

void CompactSerializer::serializeLength(std::uint64_t length)
{
    serializeUint64(Uint64{length});
}

void CompactSerializer::serializeVariantIndex(std::uint32_t index)
{
    serializeUint32(index);
}

}  // namespace bindings
