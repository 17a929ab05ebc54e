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
#include <vector>

namespace client {

namespace {

std::optional<QString> nonEmptyTrimmed(const std::optional<QString>& text)
{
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

QCoro::Task<std::optional<QString>> measuringDeviceName(cloud::ThingsboardClient& client, cloud::EntityId point)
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
        if (relation.from.entityType() == cloud::EntityType::DEVICE) {
            const QString id = relation.from.id();
            co_return co_await deviceNameOf(client, id);
        }
    }
    co_return std::nullopt;
}

// A JSON object: the value itself, or a text that decodes as one; else null.
Json objectOf(const Json& value)
{
    if (value.is_object())
        return value;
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
            const QString code = jsonText(value);
            if (!codes.contains(code))
                codes.append(code);
        }
    }
    return codes;
}

MonitoringPointDeviceBinding bindingOf(const cloud::EntityRelation& relation)
{
    const Json info = relation.additionalInfo ? objectOf(*relation.additionalInfo) : Json();
    const Json channel = info.is_object() && info.contains("channel") ? objectOf(info["channel"]) : Json();
    const Json device = info.is_object() && info.contains("device") ? objectOf(info["device"]) : Json();
    MonitoringPointDeviceBinding binding{cloud::DeviceId(relation.from.id()), QString(), {}};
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
    const auto* stored = value ? std::get_if<QString>(&*value) : nullptr;
    if (!stored)
        return {};
    const QString text = stored->trimmed();
    if (text.isEmpty())
        return {};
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
    if (const auto parsed = json::tryParse(id.toUtf8()); parsed && parsed->is_object() && parsed->contains("id"))
        id = jsonText((*parsed)["id"]).trimmed();
    return id.isEmpty() ? std::nullopt : std::optional<QString>(id);
}

QCoro::Task<std::optional<MonitoringPoint>> MonitoringPoint::loadPoint(cloud::EntityId id,
                                                                       cloud::ThingsboardClient& client)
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

        std::optional<QString> deviceName = nonEmptyTrimmed(firstText(entries, QStringLiteral("deviceLabel")));
        if (!deviceName)
            deviceName = nonEmptyTrimmed(firstText(entries, QStringLiteral("deviceName")));
        if (!deviceName) {
            if (const auto bound = firstText(entries, QStringLiteral("boundDeviceId"))) {
                const QString boundId = boundDeviceIdFrom(*bound).value_or(QString());
                deviceName = co_await deviceNameOf(client, boundId);
            }
        }
        if (!deviceName)
            deviceName = co_await measuringDeviceName(client, entity);

        const QString label = asset->label ? asset->label->trimmed() : QString();
        co_return MonitoringPoint{cloud::AssetId(pointId),
                                  asset->name,
                                  label.isEmpty() ? asset->name : label,
                                  std::move(deviceName),
                                  pointFieldsFrom(firstValue(entries, QStringLiteral("fields"))),
                                  asset->createdTime.value_or(0)};
    } catch (const Cancelled&) {
        throw;
    } catch (const std::exception& e) {
        debugLog(QStringLiteral("Error loading monitoring point ") + pointId + QStringLiteral(": ") +
                 describeError(e));
        co_return std::nullopt;
    }
}

QCoro::Task<QList<MonitoringPoint>> MonitoringPoint::loadPointsForProject(cloud::AssetId projectId,
                                                                          cloud::ThingsboardClient& client)
{
    const cloud::EntityId project = projectId;
    const QString type = QString::fromLatin1(kContainsRelation);
    const QList<cloud::EntityRelation> relations = co_await client.getEntityRelationService().findByFrom(project, type);
    // Tasks start at once, so every point loads side by side; they are awaited in order.
    std::vector<QCoro::Task<std::optional<MonitoringPoint>>> loads;
    for (const auto& relation : relations) {
        if (relation.to.entityType() == cloud::EntityType::ASSET)
            loads.push_back(loadPoint(relation.to, client));
    }
    QList<MonitoringPoint> points;
    for (auto& load : loads) {
        if (auto point = co_await std::move(load))
            points.append(std::move(*point));
    }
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
