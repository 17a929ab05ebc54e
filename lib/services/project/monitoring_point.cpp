/*
 * Loads points, finds the name of the device behind each, and reads the bindings stored on
 * relations. Both point loaders go through loadPoints, which works in rounds: assets with their
 * attributes, then the devices that boundDeviceId gives, then measuring relations, then the
 * devices those give. The later rounds deal only with points still without a name, and one map of
 * device names serves both device rounds. Reads within a round start together and are awaited in
 * order. A failed read in these rounds is logged and costs just its own result, while cancellation
 * is passed on.
 */
#include "services/project/monitoring_point.h"

#include "base/clock.h"
#include "base/log.h"
#include "cloud/model/entity_relation.h"
#include "cloud/service/asset_service.h"
#include "cloud/service/attribute_service.h"
#include "cloud/service/device_service.h"
#include "cloud/service/entity_relation_service.h"
#include "cloud/thingsboard_client.h"
#include "instrument/rpc/common/api_exception.h"
#include "services/project/attribute_values.h"

#include <algorithm>
#include <map>
#include <vector>

namespace client {

namespace {

std::optional<QString> nonEmptyTrimmed(const std::optional<QString>& text)
{
    // A blank text counts as missing, so the callers can go on to their next source of a name.
    if (!text)
        return std::nullopt;
    QString trimmed = text->trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(std::move(trimmed));
}

// The platform name of a device, none when it is unknown or cannot be read.
QCoro::Task<std::optional<QString>> deviceNameOf(cloud::ThingsboardClient& client, QString deviceId)
{
    if (deviceId.isEmpty())
        co_return std::nullopt;
    try {
        const auto device = co_await client.getDeviceService().getDevice(deviceId);
        co_return device ? nonEmptyTrimmed(device->name) : std::nullopt;
    } catch (const Cancelled&) {
        throw;
    } catch (const std::exception& e) {
        debugLog(QStringLiteral("Error loading device ") + deviceId + QStringLiteral(": ") + describeError(e));
        co_return std::nullopt;
    }
}

// The source of the point's first "Measures" relation from a device.
QCoro::Task<std::optional<QString>> measuringDeviceId(cloud::ThingsboardClient& client, cloud::EntityId point)
{
    QList<cloud::EntityRelation> relations;
    try {
        const QString type = QString::fromLatin1(kMeasuresRelation);
        relations = co_await client.getEntityRelationService().findByTo(point, type);
    } catch (const Cancelled&) {
        throw;
    } catch (const std::exception& e) {
        debugLog(QStringLiteral("Error loading the bindings of ") + point.id() + QStringLiteral(": ") +
                 describeError(e));
        co_return std::nullopt;
    }
    for (const auto& relation : relations) {
        if (relation.from.entityType() == cloud::EntityType::DEVICE)
            co_return relation.from.id();
    }
    co_return std::nullopt;
}

using DeviceNames = std::map<QString, std::optional<QString>>;

// Reads the devices of `ids` not in `names` yet, side by side, each once.
QCoro::Task<> readDeviceNames(cloud::ThingsboardClient& client, QStringList ids, DeviceNames& names)
{
    ids.removeDuplicates();
    QStringList reading;
    std::vector<QCoro::Task<std::optional<QString>>> reads;
    for (const QString& id : ids) {
        // A device that was looked up without success is in the map too, as none, so it is not
        // asked for again in the second device round.
        if (names.contains(id))
            continue;
        reading.append(id);
        // A QCoro task starts running when it is made, so the reads are all under way before the
        // loop below awaits the first one.
        reads.push_back(deviceNameOf(client, id));
    }
    // Positions in reading and reads match. The map belongs to the caller and must stay alive
    // until this task is done.
    for (std::size_t i = 0; i < reads.size(); ++i)
        names[reading.at(static_cast<qsizetype>(i))] = co_await std::move(reads[i]);
}

// A point's asset and attributes; the device name only where an attribute gives it.
struct PointRead {
    MonitoringPoint point;
    std::optional<QString> boundId;  // `boundDeviceId` when present, maybe blank
};

QCoro::Task<std::optional<PointRead>> readPoint(cloud::EntityId id, cloud::ThingsboardClient& client)
{
    const QString pointId = id.id();
    try {
        const std::optional<cloud::Asset> asset = co_await client.getAssetService().getAsset(pointId);
        if (!asset || asset->type != QLatin1String(kPointAssetType))
            co_return std::nullopt;
        const cloud::EntityId entity = cloud::AssetId(pointId);
        const QStringList keys{QStringLiteral("fields"), QStringLiteral("boundDeviceId"),
                               QStringLiteral("deviceLabel"), QStringLiteral("deviceName")};
        const cloud::AttributeKvEntries entries =
            co_await client.getAttributeService().getAttributeKvEntries(entity, keys);

        // deviceLabel wins when both are set; with a blank label and a deviceName of "Probe 1" the
        // result is "Probe 1".
        std::optional<QString> deviceName = nonEmptyTrimmed(firstText(entries, QStringLiteral("deviceLabel")));
        if (!deviceName)
            deviceName = nonEmptyTrimmed(firstText(entries, QStringLiteral("deviceName")));
        std::optional<QString> boundId;
        // Three cases: no attribute gives none, a usable one gives its id, and one without an id
        // gives an empty text, which loadPoints treats like none.
        if (const auto bound = firstText(entries, QStringLiteral("boundDeviceId")))
            boundId = boundDeviceIdFrom(*bound).value_or(QString());
        const QString label = asset->label ? asset->label->trimmed() : QString();
        co_return PointRead{MonitoringPoint{cloud::AssetId(pointId),
                                            asset->name,
                                            label.isEmpty() ? asset->name : label,
                                            std::move(deviceName),
                                            pointFieldsFrom(firstValue(entries, QStringLiteral("fields"))),
                                            asset->createdTime.value_or(0)},
                            std::move(boundId)};
    } catch (const Cancelled&) {
        throw;
    } catch (const std::exception& e) {
        debugLog(QStringLiteral("Error loading monitoring point ") + pointId + QStringLiteral(": ") +
                 describeError(e));
        co_return std::nullopt;
    }
}

// The points of `ids` that load, in that order. Points side by side, then the
// devices that name them: a device bound to many points is read once.
QCoro::Task<QList<MonitoringPoint>> loadPoints(QList<cloud::EntityId> ids, cloud::ThingsboardClient& client)
{
    std::vector<QCoro::Task<std::optional<PointRead>>> loads;
    for (const cloud::EntityId& id : ids)
        loads.push_back(readPoint(id, client));
    std::vector<PointRead> reads;
    // Awaited in the order of ids, whichever finishes first, so the points keep that order; those
    // without a result leave no gap.
    for (auto& load : loads) {
        if (auto read = co_await std::move(load))
            reads.push_back(std::move(*read));
    }

    DeviceNames names;
    QStringList bound;
    for (const PointRead& read : reads) {
        if (!read.point.deviceName && read.boundId && !read.boundId->isEmpty())
            bound.append(*read.boundId);
    }
    co_await readDeviceNames(client, bound, names);
    // A device that could not be read is in the map as none, so its point stays unnamed and goes
    // on to the relation round.
    for (PointRead& read : reads) {
        if (!read.point.deviceName && read.boundId && !read.boundId->isEmpty())
            read.point.deviceName = names[*read.boundId];
    }

    // Still unnamed: the device that measures the point.
    std::vector<std::pair<PointRead*, QCoro::Task<std::optional<QString>>>> sources;
    // The pointers into reads held from here on need the vector to keep its size and place until
    // the last name is set.
    for (PointRead& read : reads) {
        if (!read.point.deviceName)
            sources.emplace_back(&read, measuringDeviceId(client, read.point.id));
    }
    std::vector<std::pair<PointRead*, QString>> measured;
    for (auto& source : sources) {
        const std::optional<QString> id = co_await std::move(source.second);
        if (id && !id->isEmpty())
            measured.emplace_back(source.first, *id);
    }
    QStringList measuring;
    for (const auto& source : measured)
        measuring.append(source.second);
    co_await readDeviceNames(client, measuring, names);
    for (const auto& source : measured)
        source.first->point.deviceName = names[source.second];

    QList<MonitoringPoint> points;
    for (PointRead& read : reads)
        points.append(std::move(read.point));
    co_return points;
}

// A JSON object: the value itself, or a text that decodes as one; else null.
Json objectOf(const Json& value)
{
    if (value.is_object())
        return value;
    // Information may be held as an object or as its text, so {"key": "a"} and the text of it give
    // the same result. A text that is no JSON, or that holds an array, gives null.
    if (value.is_string()) {
        auto parsed = json::tryParse(QByteArray::fromStdString(value.get<std::string>()));
        if (parsed && parsed->is_object())
            return *parsed;
    }
    return nullptr;
}

// An array's elements, or an object's values without repeats, as texts in order.
QStringList codesOf(const Json& fields)
{
    QStringList codes;
    if (fields.is_array()) {
        for (const Json& element : fields)
            codes.append(jsonText(element));
    } else if (fields.is_object()) {
        for (const auto& [name, value] : fields.items()) {
            // For {"X3d": "X", "Y3d": "Y"} the codes are "X" and "Y": the member names are dropped
            // and the values kept, which matches what measuresAdditionalInfo writes for the global
            // system.
            const QString code = jsonText(value);
            if (!codes.contains(code))
                codes.append(code);
        }
    }
    return codes;
}

MonitoringPointDeviceBinding bindingOf(const cloud::EntityRelation& relation)
{
    // Null stands for what is absent or unreadable at each level, so a relation with no usable
    // information still gives a binding, with an empty key and no codes.
    const Json info = relation.additionalInfo ? objectOf(*relation.additionalInfo) : Json();
    const Json channel = info.is_object() && info.contains("channel") ? objectOf(info["channel"]) : Json();
    const Json device = info.is_object() && info.contains("device") ? objectOf(info["device"]) : Json();
    MonitoringPointDeviceBinding binding{cloud::DeviceId(relation.from.id()), QString(), {}};
    // The channel form wins when both are present; the device form leaves the key empty.
    if (channel.is_object()) {
        binding.fields = codesOf(channel.contains("fields") ? channel["fields"] : Json());
        if (channel.contains("key") && !channel["key"].is_null())
            binding.key = jsonText(channel["key"]);
    } else if (device.is_object()) {
        binding.fields = codesOf(device.contains("fields") ? device["fields"] : Json());
    }
    return binding;
}

}  // namespace

QStringList pointFieldsFrom(const std::optional<cloud::KvValue>& value)
{
    // A number or truth value gives no codes, since the list is expected as text.
    const auto* stored = value ? std::get_if<QString>(&*value) : nullptr;
    if (!stored)
        return {};
    const QString text = stored->trimmed();
    if (text.isEmpty())
        return {};
    // The text ["a","b"] gives two codes. A text such as 12 is valid JSON but no array, so it
    // falls through and stays the one code "12".
    if (const auto parsed = json::tryParse(text.toUtf8()); parsed && parsed->is_array()) {
        QStringList codes;
        for (const Json& element : *parsed)
            codes.append(jsonText(element));
        return codes;
    }
    return {text};
}

std::optional<QString> boundDeviceIdFrom(const QString& text)
{
    QString id = text.trimmed();
    // {"entityType": "DEVICE", "id": "abc"} gives "abc". A text that is not such an object, a
    // plain id among them, is kept as it is.
    if (const auto parsed = json::tryParse(id.toUtf8()); parsed && parsed->is_object() && parsed->contains("id"))
        id = jsonText((*parsed)["id"]).trimmed();
    return id.isEmpty() ? std::nullopt : std::optional<QString>(id);
}

QCoro::Task<std::optional<MonitoringPoint>> MonitoringPoint::loadPoint(cloud::EntityId id,
                                                                       cloud::ThingsboardClient& client)
{
    // Run as a list of one, so a single point gets its device name by the same steps as a
    // project's points.
    QList<cloud::EntityId> ids{std::move(id)};
    QList<MonitoringPoint> loaded = co_await loadPoints(std::move(ids), client);
    if (loaded.isEmpty())
        co_return std::nullopt;
    co_return std::move(loaded.first());
}

QCoro::Task<QList<MonitoringPoint>> MonitoringPoint::loadPointsForProject(cloud::AssetId projectId,
                                                                          cloud::ThingsboardClient& client)
{
    const cloud::EntityId project = projectId;
    const QString type = QString::fromLatin1(kContainsRelation);
    const QList<cloud::EntityRelation> relations = co_await client.getEntityRelationService().findByFrom(project, type);
    QList<cloud::EntityId> ids;
    for (const auto& relation : relations) {
        // Relations to anything but an asset are dropped without a request; assets of another type
        // are dropped later by readPoint.
        if (relation.to.entityType() == cloud::EntityType::ASSET)
            ids.append(relation.to);
    }
    QList<MonitoringPoint> points = co_await loadPoints(std::move(ids), client);
    // Compared as text, so "P10" comes before "p2"; points with equal labels stay in relation
    // order.
    std::stable_sort(points.begin(), points.end(), [](const MonitoringPoint& a, const MonitoringPoint& b) {
        return a.label.toLower() < b.label.toLower();
    });
    co_return points;
}

QCoro::Task<QList<MonitoringPointDeviceBinding>> MonitoringPoint::loadDevicesFormMonitoringPoint(
    cloud::AssetId pointId, cloud::ThingsboardClient& client)
{
    const cloud::EntityId point = pointId;
    const QString type = QString::fromLatin1(kMeasuresRelation);
    const QList<cloud::EntityRelation> relations = co_await client.getEntityRelationService().findByTo(point, type);
    QList<MonitoringPointDeviceBinding> bindings;
    for (const auto& relation : relations) {
        if (relation.from.entityType() != cloud::EntityType::DEVICE)
            continue;
        // Caught one relation at a time, so that an error in one binding leaves the others in the
        // list.
        try {
            bindings.append(bindingOf(relation));
        } catch (const std::exception& e) {
            const QString info = relation.additionalInfo ? json::dumpString(*relation.additionalInfo) : QString();
            debugLog(QStringLiteral("MonitoringPoint.loadDevicesFormMonitoringPoint-加载失败: ") +
                     QString::fromUtf8(e.what()) + QStringLiteral(" , additionalInfo:") + info);
        }
    }
    co_return bindings;
}

}  // namespace client
