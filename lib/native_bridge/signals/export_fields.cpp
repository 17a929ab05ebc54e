/*
 * Packs the five column switches as consecutive bools inside one container, with no names or count
 * beside them.
 */
#include "native_bridge/signals/export_fields.h"

#include "native_bridge/codec_support/binary_deserializer.h"
#include "native_bridge/codec_support/binary_serializer.h"

namespace bindings {

void ExportFields::serialize(BinarySerializer& writer) const
{
    writer.increaseContainerDepth();
    writer.serializeBool(deltaX);
    writer.serializeBool(deltaY);
    writer.serializeBool(x);
    writer.serializeBool(y);
    writer.serializeBool(r);
    writer.decreaseContainerDepth();
}

ExportFields ExportFields::deserialize(BinaryDeserializer& reader)
{
    reader.increaseContainerDepth();
    ExportFields fields;
    // Reads follow the writing order exactly: all five are bools, so a swapped pair would still
    // decode but switch the wrong columns.
    fields.deltaX = reader.deserializeBool();
    fields.deltaY = reader.deserializeBool();
    fields.x = reader.deserializeBool();
    fields.y = reader.deserializeBool();
    fields.r = reader.deserializeBool();
    reader.decreaseContainerDepth();
    return fields;
}

}  // namespace bindings
