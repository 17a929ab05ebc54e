/*
 * Turns one displacement row into nine consecutive wire values and back. No field names are passed
 * to the codec, so both methods must go through the fields in the same order, and a change to one
 * needs the same change in the other.
 */
#include "native_bridge/signals/displacement_record_model.h"

#include "native_bridge/codec_support/binary_deserializer.h"
#include "native_bridge/codec_support/binary_serializer.h"

namespace bindings {

void DisplacementRecordModel::serialize(BinarySerializer& writer) const
{
    writer.increaseContainerDepth();
    // The id is the only value whose size varies: left empty, it brings the row down to
    // kMinWireBytes, 8 + 8 + 40 + 2 = 58 bytes.
    writer.serializeString(targetId);
    writer.serializeInt64(ts);
    writer.serializeFloat64(sigmaX);
    writer.serializeFloat64(sigmaY);
    writer.serializeFloat64(x);
    writer.serializeFloat64(y);
    writer.serializeFloat64(r);
    writer.serializeBool(filtered);
    writer.serializeBool(inserted);
    writer.decreaseContainerDepth();
}

DisplacementRecordModel DisplacementRecordModel::deserialize(BinaryDeserializer& reader)
{
    reader.increaseContainerDepth();
    DisplacementRecordModel row;
    row.targetId = reader.deserializeString();
    row.ts = reader.deserializeInt64();
    row.sigmaX = reader.deserializeFloat64();
    row.sigmaY = reader.deserializeFloat64();
    row.x = reader.deserializeFloat64();
    row.y = reader.deserializeFloat64();
    row.r = reader.deserializeFloat64();
    row.filtered = reader.deserializeBool();
    row.inserted = reader.deserializeBool();
    reader.decreaseContainerDepth();
    return row;
}

}  // namespace bindings
