/*
 * Passes a synchronisation's state, two counts, percentage and two optional texts through the
 * codec, in one fixed order for both directions.
 */
#include "native_bridge/signals/sync_progress.h"

#include "native_bridge/signals/trait_helpers.h"

namespace bindings {

void SyncProgress::serialize(BinarySerializer& writer) const
{
    writer.increaseContainerDepth();
    SyncStateExtension::serialize(state, writer);
    writer.serializeInt64(firstCount);
    writer.serializeInt64(secondCount);
    writer.serializeFloat64(percent);
    // The target and the error are flagged separately, so either may be absent: with only an error
    // set, the wire holds false, true and the error text.
    TraitHelpers::serializeOptionStr(currentTarget, writer);
    TraitHelpers::serializeOptionStr(error, writer);
    writer.decreaseContainerDepth();
}

SyncProgress SyncProgress::deserialize(BinaryDeserializer& reader)
{
    reader.increaseContainerDepth();
    SyncProgress progress;
    progress.state = SyncStateExtension::deserialize(reader);
    progress.firstCount = reader.deserializeInt64();
    progress.secondCount = reader.deserializeInt64();
    progress.percent = reader.deserializeFloat64();
    progress.currentTarget = TraitHelpers::deserializeOptionStr(reader);
    progress.error = TraitHelpers::deserializeOptionStr(reader);
    reader.decreaseContainerDepth();
    return progress;
}

}  // namespace bindings
