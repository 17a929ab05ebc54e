/*
 * Flattens an export request into one container, with the column switches as a nested container
 * inside it, and rebuilds it in the same sequence.
 */
#include "native_bridge/signals/export_request.h"

#include "native_bridge/signals/trait_helpers.h"

namespace bindings {

void ExportRequest::serialize(BinarySerializer& writer) const
{
    writer.increaseContainerDepth();
    ExportFormatExtension::serialize(format, writer);
    fields.serialize(writer);
    writer.serializeString(dbPath);
    writer.serializeString(outputPath);
    TraitHelpers::serializeVectorStr(targetIds, writer);
    // Each bound has its own presence flag, so an open start with a set end goes out as false,
    // true, then the end value.
    TraitHelpers::serializeOptionI64(startTime, writer);
    TraitHelpers::serializeOptionI64(endTime, writer);
    writer.decreaseContainerDepth();
}

ExportRequest ExportRequest::deserialize(BinaryDeserializer& reader)
{
    reader.increaseContainerDepth();
    ExportRequest request;
    request.format = ExportFormatExtension::deserialize(reader);
    request.fields = ExportFields::deserialize(reader);
    // Two strings in a row: reading them in the other order would raise no error but exchange the
    // two paths.
    request.dbPath = reader.deserializeString();
    request.outputPath = reader.deserializeString();
    request.targetIds = TraitHelpers::deserializeVectorStr(reader);
    request.startTime = TraitHelpers::deserializeOptionI64(reader);
    request.endTime = TraitHelpers::deserializeOptionI64(reader);
    reader.decreaseContainerDepth();
    return request;
}

}  // namespace bindings
