/*
 * Writes a batch of displacement rows as one container whose only field is the row vector, and
 * reads it back; each row then opens a container of its own inside it.
 */
#include "native_bridge/signals/displacement_record.h"

#include "native_bridge/signals/trait_helpers.h"

namespace bindings {

void DisplacementRecord::serialize(BinarySerializer& writer) const
{
    writer.increaseContainerDepth();
    TraitHelpers::serializeVectorDisplacementRecordModel(records, writer);
    writer.decreaseContainerDepth();
}

DisplacementRecord DisplacementRecord::deserialize(BinaryDeserializer& reader)
{
    reader.increaseContainerDepth();
    DisplacementRecord value;
    value.records = TraitHelpers::deserializeVectorDisplacementRecordModel(reader);
    reader.decreaseContainerDepth();
    return value;
}

}  // namespace bindings
