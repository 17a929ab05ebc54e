/*
 * Encodes an export's state, its two counts and an optional error text in a fixed order, and
 * decodes them the same way.
 */
#include "native_bridge/signals/export_progress.h"

#include "native_bridge/signals/trait_helpers.h"

namespace bindings {

void ExportProgress::serialize(BinarySerializer& writer) const
{
    writer.increaseContainerDepth();
    ExportStateExtension::serialize(state, writer);
    writer.serializeInt64(total);
    writer.serializeInt64(done);
    // With no error this writes just a false flag; an empty text still counts as an error that is
    // present.
    TraitHelpers::serializeOptionStr(error, writer);
    writer.decreaseContainerDepth();
}

ExportProgress ExportProgress::deserialize(BinaryDeserializer& reader)
{
    reader.increaseContainerDepth();
    ExportProgress progress;
    progress.state = ExportStateExtension::deserialize(reader);
    progress.total = reader.deserializeInt64();
    progress.done = reader.deserializeInt64();
    progress.error = TraitHelpers::deserializeOptionStr(reader);
    reader.decreaseContainerDepth();
    return progress;
}

}  // namespace bindings
