/*
 * Writes a sync request as two strings, a target list and two optional bounds, and reads them back
 * in that order.
 */
#include "native_bridge/signals/sync_request.h"

#include "native_bridge/signals/trait_helpers.h"

namespace bindings {

void SyncRequest::serialize(BinarySerializer& writer) const
{
    writer.increaseContainerDepth();
    writer.serializeString(baseUrl);
    writer.serializeString(dbPath);
    // An empty list is written as a length of 0 with no elements after it; this layer gives it no
    // special meaning.
    TraitHelpers::serializeVectorStr(targetIds, writer);
    TraitHelpers::serializeOptionI64(startTime, writer);
    TraitHelpers::serializeOptionI64(endTime, writer);
    writer.decreaseContainerDepth();
}

SyncRequest SyncRequest::deserialize(BinaryDeserializer& reader)
{
    reader.increaseContainerDepth();
    SyncRequest request;
    request.baseUrl = reader.deserializeString();
    request.dbPath = reader.deserializeString();
    request.targetIds = TraitHelpers::deserializeVectorStr(reader);
    request.startTime = TraitHelpers::deserializeOptionI64(reader);
    request.endTime = TraitHelpers::deserializeOptionI64(reader);
    reader.decreaseContainerDepth();
    return request;
}

}  // namespace bindings
