/*
 * Stores a monitoring point through a chain of awaited requests, each sent only after the one
 * before it has finished. The device id is checked before anything is sent, and the device label
 * and the relation's extra data are settled before the first write. A new point and an existing
 * one reach an asset id by different routes; the attribute write and the device relation then
 * share that id. What a new point has stored goes into the progress object right after each
 * success, and a repeated call picks up from there.
 */
#include "view_models/point_editor/point_save.h"

#include "base/l10n/gen/app_l10n.h"
#include "cloud/model/entity_relation.h"
#include "cloud/service/asset_service.h"
#include "cloud/service/attribute_service.h"
#include "cloud/service/entity_relation_service.h"
#include "cloud/thingsboard_client.h"
#include "instrument/rpc/common/api_utils.h"
#include "services/project/monitoring_point.h"
#include "view_models/point_editor/point_editor_loading.h"

namespace client {

namespace {

// The three failures the save raises itself read as the platform's client reports
// its own: "Exception: " and the text.
PointSaveFailure ownFailure(const QString& text)
{
    return PointSaveFailure(QStringLiteral("Exception: ") + text);
}

}  // namespace

Json pointAttributes(const PointSaveInputs& inputs, const QString& deviceLabel)
{
    Json marker = Json::object();
    marker["x"] = double(inputs.marker.x());
    marker["y"] = double(inputs.marker.y());
    Json fields = Json::array();
    for (const QString& code : inputs.codes)
        fields.push_back(str(code));
    Json attributes = Json::object();
    attributes["floorPlanMarker"] = std::move(marker);
    attributes["fields"] = std::move(fields);
    // Written as "" for other instruments, so that rebinding a point from a camera replaces the
    // old target id.
    attributes["targetId"] = str(isCameraInstrumentType(inputs.device.type) ? inputs.targetId : QString());
    attributes["deviceProfileName"] = str(inputs.device.type);
    attributes["deviceLabel"] = str(deviceLabel);
    attributes["deviceName"] = str(inputs.device.name);
    attributes["coordinateSystem"] = str(coordinateSystemName(inputs.system));
    // A threshold key equal to one of the fixed keys above would replace its value.
    for (const auto& [key, value] : inputs.thresholds.items())
        attributes[key] = value;
    return attributes;
}

// client and clock are references used across suspensions, so both must outlive the task. progress
// must not be null for a new point.
QCoro::Task<> savePoint(cloud::ThingsboardClient& client, PointSaveInputs inputs,
                        std::shared_ptr<PointSaveProgress> progress, const Clock& clock)
{
    const auto& t = l10n::AppL10n::of();
    if (!inputs.device.id || inputs.device.id->id().isEmpty())
        throw ownFailure(t.selectedDeviceIdEmpty());
    const cloud::DeviceId deviceId = *inputs.device.id;
    QString deviceLabel = inputs.deviceLabel;
    // A failed read gives "" and the save goes on with an empty label.
    if (deviceLabel.isEmpty())
        deviceLabel = co_await loadDeviceLabel(client, inputs.device);
    const bool camera = isCameraInstrumentType(inputs.device.type);
    const Json info = measuresAdditionalInfo(inputs.device.type, inputs.system, camera ? inputs.targetId : QString(),
                                             inputs.codes);

    cloud::AssetService& assets = client.getAssetService();
    cloud::EntityRelationService& relations = client.getEntityRelationService();
    std::optional<cloud::AssetId> saved;
    if (!inputs.pointId) {
        cloud::Asset asset;
        if (progress->asset) {
            // The stored asset carries its id, so a retry updates it and keeps its short name,
            // while a label edited since is still taken over.
            asset = *progress->asset;
        } else {
            asset.name = generateShortId(ShortIdType::point, clock);
            asset.type = QString::fromLatin1(kPointAssetType);
        }
        asset.label = inputs.label;
        const cloud::Asset stored = co_await assets.saveAsset(asset);
        // Checked before progress is set, so an answer without an id is not taken for a stored
        // asset by the next attempt.
        if (!stored.id)
            throw ownFailure(t.createPointFailed());
        progress->asset = stored;
        saved = stored.id;
        // Tracked apart from the asset: if only the relation failed, the next attempt finds the
        // asset set and this flag false, and sends the relation again.
        if (!progress->containsSaved) {
            cloud::EntityRelation contains(inputs.projectId, *saved, QString::fromLatin1(kContainsRelation));
            co_await relations.saveRelation(std::move(contains));
            progress->containsSaved = true;
        }
    } else {
        // The whole asset is read first so that only its label changes.
        std::optional<cloud::Asset> asset = co_await assets.getAsset(inputs.pointId->id());
        if (!asset)
            throw ownFailure(t.pointDoesNotExist());
        asset->label = inputs.label;
        co_await assets.saveAsset(*asset);
        saved = inputs.pointId;
    }
    const cloud::AssetId point = *saved;

    const Json attributes = pointAttributes(inputs, deviceLabel);
    const cloud::EntityId pointEntity = point;
    const QString scope = QStringLiteral("SERVER_SCOPE");
    const bool written = co_await client.getAttributeService().saveEntityAttributesV2(pointEntity, scope, attributes);
    if (!written)
        throw PointSaveFailure(t.pointWriteRefused());

    const QString measures = QString::fromLatin1(kMeasuresRelation);
    cloud::EntityRelation binding(deviceId, point, measures, cloud::RelationTypeGroup::COMMON, info);
    co_await relations.saveRelation(std::move(binding));

    const QString previous = inputs.previousDeviceId.value_or(QString()).trimmed();
    // For an unchanged device the delete below would remove the relation just saved.
    if (previous.isEmpty() || previous == deviceId.id())
        co_return;
    const QList<cloud::EntityRelation> incoming = co_await relations.findByTo(pointEntity, measures);
    for (const cloud::EntityRelation& relation : incoming) {
        if (relation.from.entityType() == cloud::EntityType::DEVICE && relation.from.id() == previous) {
            const cloud::EntityId from = relation.from;
            co_await relations.deleteRelation(from, measures, pointEntity);
            break;
        }
    }
}

}  // namespace client
