/*
 * Resolves an entity related to a work order into what is needed to open it: the project it
 * belongs to, or the instrument behind a device. A project is taken from the work order's own
 * relations when possible and otherwise searched for from the entity upwards. The requests run one
 * after another, since each step depends on the result before it.
 */
#include "view_models/workorder/workorder_ref_open.h"

#include "cloud/service/asset_service.h"
#include "cloud/service/attribute_service.h"
#include "cloud/service/device_service.h"
#include "cloud/service/entity_relation_service.h"
#include "cloud/thingsboard_client.h"
#include "model/workorder_vocabulary.h"
#include "services/project/attribute_values.h"
#include "services/project/monitoring_point.h"
#include "view_models/workorder/workorder_ref_rules.h"

#include <QMap>

#include <stdexcept>

namespace client {
namespace {

// An asset the service does not return counts as not being a project, so the search simply goes
// on.
QCoro::Task<bool> isProjectAsset(cloud::ThingsboardClient& cloud, QString assetId)
{
    const std::optional<cloud::Asset> asset = co_await cloud.getAssetService().getAsset(std::move(assetId));
    co_return asset && asset->type == QLatin1String(kProjectAssetType);
}

}  // namespace

// Looks at the entity itself and then one level up; a project further above is not found. A blank
// id gives none without a request.
QCoro::Task<std::optional<QString>> findWorkorderProjectIdByEntity(cloud::ThingsboardClient& cloud, QString entityId)
{
    const QString id = entityId.trimmed();
    if (id.isEmpty())
        co_return std::nullopt;
    // Checked first because a project passed in is its own answer and needs no relation query.
    if (co_await isProjectAsset(cloud, id))
        co_return id;
    const QString contains = QString::fromLatin1(kContainsRelation);
    const QList<cloud::EntityRelation> relations =
        co_await cloud.getEntityRelationService().findByTo(cloud::AssetId(id), contains);
    // Sources that are not assets are skipped before the lookup, which saves a request for each.
    // The first project in the returned order wins and ends the loop.
    for (const cloud::EntityRelation& relation : relations) {
        const QString source = relation.from.id().trimmed();
        if (relation.from.entityType() != cloud::EntityType::ASSET || source.isEmpty())
            continue;
        if (co_await isProjectAsset(cloud, source))
            co_return source;
    }
    co_return std::nullopt;
}

QCoro::Task<ProjectInfo> loadWorkorderProjectForEntity(cloud::ThingsboardClient& cloud, cloud::WorkorderView detail,
                                                       QString entityId)
{
    // A project already related to the work order takes precedence, and the entity is then not
    // looked at.
    std::optional<QString> projectId = workorderRelatedProjectId(detail);
    if (!projectId)
        projectId = co_await findWorkorderProjectIdByEntity(cloud, std::move(entityId));
    // Throwing here keeps an empty id from reaching the project query; the caller has to handle it
    // alongside platform failures.
    if (!projectId || projectId->isEmpty())
        throw std::runtime_error(kWorkorderNoProjectFound);
    co_return co_await ProjectInfo::queryById(cloud, cloud::AssetId(*projectId));
}

// Two ids are in play: `cloudId` addresses the device on the platform, while the "deviceId"
// attribute becomes the instrument's serial.
QCoro::Task<CloudInstrument> loadWorkorderDeviceInstrument(cloud::ThingsboardClient& cloud, QString cloudId)
{
    const std::optional<cloud::PlatformDevice> device = co_await cloud.getDeviceService().getDevice(cloudId);
    // When the device or its id is missing, the attributes are still requested under the given id,
    // so serial and name can be filled without it.
    const cloud::DeviceId entity = device && device->id ? *device->id : cloud::DeviceId(cloudId);
    const QStringList keys{QStringLiteral("deviceId"), QStringLiteral("deviceName")};
    const cloud::AttributeKvEntries entries = co_await cloud.getAttributeService().getAttributeKvEntries(entity, keys);
    QMap<QString, QString> values;
    for (const auto& entry : entries)
        values.insert(entry->getKey(), kvText(entry->getValue()));
    CloudInstrument instrument;
    instrument.cloudId = cloudId;
    // A missing attribute reads as an empty string, which leaves the serial empty.
    instrument.serial = values.value(QStringLiteral("deviceId")).trimmed();
    const std::optional<QString> label = device ? device->label : std::nullopt;
    const std::optional<QString> name = device ? std::optional<QString>(device->name) : std::nullopt;
    // The serial must be set before this line, as it is the last candidate. A blank "deviceName"
    // with the label "Pump 1" gives "Pump 1"; if all four are blank the name is empty.
    instrument.name = firstNotBlank({values.value(QStringLiteral("deviceName")), label, name, instrument.serial})
                          .value_or(QString());
    co_return instrument;
}

}  // namespace client
