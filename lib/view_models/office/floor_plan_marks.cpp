/*
 * Builds the marks of a project's floor plan from the platform and supplies the rules for judging
 * and storing a drag. loadFloorPlanMarks lists the entities the project contains and passes each
 * to markOf, which reads the attributes, drops an entity without a position and lets deviceInfo or
 * pointInfo add the details to show. Entities are read one after another; one that throws is
 * logged and left out, while a failure of the listing itself reaches the caller.
 */
#include "view_models/office/floor_plan_marks.h"

#include "base/async.h"
#include "base/json.h"
#include "base/log.h"
#include "cloud/service/asset_service.h"
#include "cloud/service/attribute_service.h"
#include "cloud/service/device_service.h"
#include "cloud/service/entity_relation_service.h"
#include "cloud/thingsboard_client.h"
#include "services/project/attribute_values.h"
#include "services/project/monitoring_point.h"

#include <cmath>
#include <map>
#include <stdexcept>

namespace client {

namespace {

using Entries = cloud::AttributeKvEntries;

// The first entry with the key counts, and null entries are passed over. The result is null when
// the key is absent.
std::shared_ptr<const cloud::AttributeKvEntry> firstEntry(const Entries& entries, const QString& key)
{
    for (const auto& entry : entries) {
        if (entry && entry->getKey() == key)
            return entry;
    }
    return nullptr;
}

// The stored position: only a JSON object as the platform returns one, with numbers
// for "x" and "y". A text that merely holds JSON is no position.
std::optional<QPointF> storedPosition(const Entries& entries)
{
    const auto entry = firstEntry(entries, QStringLiteral("floorPlanMarker"));
    if (!entry)
        return std::nullopt;
    const auto text = entry->getJsonValue();
    if (!text)
        return std::nullopt;
    const auto decoded = json::tryParse(text->toUtf8());
    if (!decoded || !decoded->is_object())
        return std::nullopt;
    // A missing coordinate becomes a null Json and fails the number check. {"x": 10, "y": 20.5}
    // gives the point (10, 20.5), while {"x": 10} or {"x": "10", "y": 20} gives none.
    const Json x = decoded->value("x", Json());
    const Json y = decoded->value("y", Json());
    if (!x.is_number() || !y.is_number())
        return std::nullopt;
    return QPointF(x.get<double>(), y.get<double>());
}

// A text attribute, none when absent; any other kind fails the entity.
std::optional<QString> textAttribute(const Entries& entries, const QString& key)
{
    const auto entry = firstEntry(entries, key);
    if (!entry)
        return std::nullopt;
    const cloud::KvValue value = entry->getValue();
    const auto* text = std::get_if<QString>(&value);
    // An entry with a JSON value is refused even if its value is held as a QString. The exception
    // travels up to loadFloorPlanMarks, which leaves this entity out.
    if (!text || entry->getJsonValue())
        throw std::runtime_error(QStringLiteral("%1 is no text").arg(key).toStdString());
    return *text;
}

// An empty text counts as missing here, which value_or() alone would not do.
QString nonEmptyOr(const std::optional<QString>& first, const QString& fallback)
{
    return first && !first->isEmpty() ? *first : fallback;
}

// The entries are taken by value, so the coroutine keeps its own copy while it waits for the
// device.
QCoro::Task<DeviceMarkInfo> deviceInfo(cloud::ThingsboardClient& client, cloud::EntityId id, Entries entries)
{
    const auto device = co_await client.getDeviceService().getDevice(id.id());
    const auto name = textAttribute(entries, QStringLiteral("deviceName"));
    const auto serial = textAttribute(entries, QStringLiteral("deviceId"));
    const auto model = textAttribute(entries, QStringLiteral("model"));
    DeviceMarkInfo info;
    const QString deviceLabel = device && device->label ? *device->label : QString();
    // The name is the attribute, else the device's label, else its platform name. With an empty
    // attribute, the label "Hall" and the name "dev-1", the mark is called "Hall".
    info.deviceName = nonEmptyOr(name, nonEmptyOr(deviceLabel, device ? device->name : QString()));
    if (const auto active = firstValue(entries, QStringLiteral("active"))) {
        const auto* flag = std::get_if<bool>(&*active);
        const auto* text = std::get_if<QString>(&*active);
        info.active = (flag && *flag) || (text && *text == QLatin1String("true"));
    }
    // Unlike the name, a serial or model attribute that is present but empty is kept as it is.
    // Only an absent one falls back to the device record.
    info.deviceId = serial ? *serial : (device ? device->name : QString());
    info.cloudId = id.id();
    info.model = model ? *model : (device ? device->type : QString());
    const auto status = firstValue(entries, QStringLiteral("wyDeviceStatus"));
    info.wyDeviceStatus = WyDeviceStatus::fromJson(status ? kvText(*status).trimmed() : QString());
    co_return info;
}

// The channel key of a binding's additional information, none when it has none.
std::optional<QString> channelKey(const std::optional<Json>& additionalInfo)
{
    if (!additionalInfo || !additionalInfo->is_object())
        return std::nullopt;
    const Json channel = additionalInfo->value("channel", Json());
    // A null key is turned away before the conversion, so it cannot end up as text; a key that is
    // blank after trimming counts as absent too.
    if (!channel.is_object() || !channel.contains("key") || channel["key"].is_null())
        return std::nullopt;
    const QString key = jsonText(channel["key"]).trimmed();
    return key.isEmpty() ? std::nullopt : std::optional<QString>(key);
}

QCoro::Task<PointMarkInfo> pointInfo(cloud::ThingsboardClient& client, cloud::EntityId id)
{
    // The asset is read outside the try below, so a failure here costs the whole mark, whereas a
    // failing binding only leaves details out.
    const auto asset = co_await client.getAssetService().getAsset(id.id());
    PointMarkInfo info;
    // A label that is present wins even when it is empty; the asset's name is used only when there
    // is none.
    info.label = asset ? asset->label.value_or(asset->name) : QString();
    // The binding only adds to the mark: what fails here leaves it out.
    try {
        const QString measures = QString::fromLatin1(kMeasuresRelation);
        const auto relations = co_await client.getEntityRelationService().findByTo(
            id, measures, std::nullopt, cloud::UnreadableRelationInfo::skip);
        // The first relation that comes from a device is the binding, and later ones are not
        // looked at. The pointer refers into relations, which must stay alive and unchanged while
        // it is used.
        const cloud::EntityRelation* binding = nullptr;
        for (const auto& relation : relations) {
            if (relation.from.entityType() == cloud::EntityType::DEVICE) {
                binding = &relation;
                break;
            }
        }
        if (!binding)
            co_return info;
        // The key is set before the next requests, so it survives if reading the device's name
        // fails.
        info.key = channelKey(binding->additionalInfo);
        const cloud::EntityId source = binding->from;
        const QStringList keys{QStringLiteral("deviceName")};
        const Entries entries = co_await client.getAttributeService().getAttributeKvEntries(source, keys);
        const auto named = firstValue(entries, QStringLiteral("deviceName"));
        QString name = named ? kvText(*named).trimmed() : QString();
        // The device record is requested only when the attribute gives no name; its label is
        // preferred to its platform name.
        if (name.isEmpty()) {
            const auto device = co_await client.getDeviceService().getDevice(source.id());
            if (device) {
                const QString label = device->label.value_or(QString()).trimmed();
                name = label.isEmpty() ? device->name.trimmed() : label;
            }
        }
        info.deviceName = name;
    } catch (const Cancelled&) {
        throw;
    } catch (const std::exception& e) {
        debugLog(QStringLiteral("加载点位 %1 绑定失败: %2").arg(id.id(), QString::fromUtf8(e.what())));
    }
    co_return info;
}

// One entity's mark; none when it has no stored position.
QCoro::Task<std::optional<FloorPlanMarkerWithInfo>> markOf(cloud::ThingsboardClient& client, cloud::EntityId id)
{
    const QStringList keys = markAttributeKeys();
    const Entries entries = co_await client.getAttributeService().getAttributeKvEntries(id, keys);
    const auto position = storedPosition(entries);
    // Leaving here spares entities that are not on the plan the further requests for their
    // details.
    if (!position)
        co_return std::nullopt;
    // The info starts as monostate and stays so for kinds other than device and asset; label()
    // returns an empty text for those.
    FloorPlanMarkerWithInfo mark{FloorPlanMarker{id, position->x(), position->y()}, std::monostate()};
    if (id.entityType() == cloud::EntityType::DEVICE)
        mark.info = co_await deviceInfo(client, id, entries);
    else if (id.entityType() == cloud::EntityType::ASSET)
        mark.info = co_await pointInfo(client, id);
    co_return mark;
}

}  // namespace

QString FloorPlanMarkerWithInfo::label() const
{
    if (const auto* point = std::get_if<PointMarkInfo>(&info))
        return point->label;
    if (const auto* device = std::get_if<DeviceMarkInfo>(&info))
        return device->deviceName;
    return {};
}

// The list is built once, on the first call, and lives until the program ends, so the returned
// reference stays valid. An attribute that deviceInfo or storedPosition reads must be listed here,
// or it is never requested.
const QStringList& markAttributeKeys()
{
    static const QStringList keys{QStringLiteral("floorPlanMarker"), QStringLiteral("deviceId"),
                                  QStringLiteral("deviceName"),      QStringLiteral("model"),
                                  QStringLiteral("wyDeviceStatus"),  QStringLiteral("active")};
    return keys;
}

QCoro::Task<QList<FloorPlanMarkerWithInfo>> loadFloorPlanMarks(cloud::ThingsboardClient& client,
                                                               cloud::AssetId projectId)
{
    const QString contains = QString::fromLatin1(kContainsRelation);
    const auto relations = co_await client.getEntityRelationService().findByFrom(projectId, contains);
    QList<FloorPlanMarkerWithInfo> marks;
    for (const auto& relation : relations) {
        const cloud::EntityId target = relation.to;
        try {
            if (auto mark = co_await markOf(client, target))
                marks.append(std::move(*mark));
        } catch (const Cancelled&) {
            throw;
        } catch (const std::exception& e) {
            debugLog(QStringLiteral("加载点位 %1 失败: %2").arg(target.id(), QString::fromUtf8(e.what())));
        }
    }
    debugLog(QStringLiteral("加载点位信息成功"));
    co_return marks;
}

// Positions are percentages of the picture, so the sides are scaled separately. From (10, 20) to
// (13, 28) on a picture of 1000 × 500 pixels, dx is 3 × 1000 / 100 = 30 and dy is 8 × 500 / 100 =
// 40, which gives a distance of 50.
double displayedDistance(QPointF from, QPointF to, double width, double height)
{
    const double dx = std::abs(to.x() - from.x()) * width / 100;
    const double dy = std::abs(to.y() - from.y()) * height / 100;
    return std::sqrt(dx * dx + dy * dy);
}

// A distance equal to the limit already counts as moved. NaN needs its own test, because comparing
// it gives false and commitMark would then put the mark back as after a short drag.
bool dragMovedEnough(double distance)
{
    return std::isnan(distance) || distance >= kMarkerCommitDistance;
}

// commitMark and saveMarkerPosition both ask this, so a drag and a direct save agree on which
// kinds are written.
bool isStoredMarkerKind(const cloud::EntityId& id)
{
    return id.entityType() == cloud::EntityType::DEVICE || id.entityType() == cloud::EntityType::ASSET;
}

}  // namespace client
