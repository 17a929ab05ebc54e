/*
 * Reads lengths and variant indices through the inherited integer reads; a length of 2^63 comes
 * back as 2^63 - 1.
 */
#include "native_bridge/compact_codec/compact_deserializer.h"

namespace bindings {

std::int64_t CompactDeserializer::deserializeLength()
{
    return deserializeUint64().toInt();
}

std::uint32_t CompactDeserializer::deserializeVariantIndex()
{
    return deserializeUint32();
}

}  // namespace bindings
