/*
 * Loads what the point editor chooses from: the enabled metrics, a project's devices with their
 * labels, a device's targets and a point's floor plan marker. Stored attributes may hold JSON as
 * text or as a plain value, so targets and marker both go through storedJson before their shape is
 * checked. Failed requests and malformed data are logged and give an empty or shorter result,
 * while Cancelled is passed on to the caller. The coroutines hold the client by reference, so it
 * must outlive them; devices and ids come by value.
 */
#include "view_models/point_editor/point_editor_loading.h"

#include "base/async.h"
#include "base/json.h"
#include "base/log.h"
#include "cloud/model/entity_relation.h"
#include "cloud/service/attribute_service.h"
#include "cloud/service/device_service.h"
#include "cloud/service/entity_relation_service.h"
#include "cloud/thingsboard_client.h"
#include "instrument/rpc/common/api_exception.h"
#include "model/floor_plan_geometry.h"
#include "services/project/attribute_values.h"
#include "services/project/monitoring_point.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace client {

namespace {

const char* jsonKind(const Json& value)
{
    return value.type_name();
}

// A JSON text decoded, none when it does not decode.
std::optional<Json> decoded(const QString& text)
{
    try {
        return Json::parse(str(text));
    } catch (const Json::parse_error&) {
        return std::nullopt;
    }
}

// A stored value as JSON: a text decoded (kept as a text when it does not decode).
Json storedJson(const cloud::KvValue& value)
{
    // The text "12" becomes the number 12, while "abc" does not decode and stays a string.
    if (const auto* text = std::get_if<QString>(&value))
        return decoded(*text).value_or(Json(str(*text)));
    if (const auto* flag = std::get_if<bool>(&value))
        return *flag;
    if (const auto* whole = std::get_if<qint64>(&value))
        return *whole;
    // Whatever is left has to be a double; std::get throws for another alternative.
    return std::get<double>(value);
}

QString sortKey(const Target& target)
{
    return target.targetId.trimmed().toLower();
}

}  // namespace

EnabledMetrics loadEnabledMetrics(const SysDictionaries& dictionaries)
{
    EnabledMetrics metrics;
    const auto found = dictionaries.find(QString::fromLatin1(kMetricDictionary));
    if (found == dictionaries.end())
        return metrics;
    QSet<QString> codes;
    for (const SysDictOption& option : found->second) {
        if (!option.enabled)
            continue;
        const QString code = option.code.trimmed();
        if (code.isEmpty())
            continue;
        // The code serves for both fields of the metric, which keeps the contains() test below a
        // comparison by code.
        const ThresholdMetric metric{code, code};
        // A repeated code enters the full list once, yet its row still goes on to the device types
        // below, so two rows of one code can add different types.
        if (!codes.contains(code)) {
            codes.insert(code);
            metrics.all.append(metric);
        }
        if (!option.metadata || !option.metadata->deviceTypes)
            continue;
        for (const QString& type : *option.metadata->deviceTypes) {
            // The list is created on first use and filled right after, so a type is a key of the
            // map just when it has at least one enabled metric.
            QList<ThresholdMetric>& list = metrics.byType[type];
            if (!list.contains(metric))
                list.append(metric);
        }
    }
    return metrics;
}

QCoro::Task<QString> loadDeviceLabel(cloud::ThingsboardClient& client, cloud::PlatformDevice device)
{
    if (!device.id)
        co_return QString();
    const cloud::EntityId id = *device.id;
    try {
        const QStringList keys{QStringLiteral("deviceName")};
        const cloud::AttributeKvEntries entries = co_await client.getAttributeService().getAttributeKvEntries(id, keys);
        // A missing or blank label gives the empty text, the same as a failed request;
        // getDevicesList then falls back to the device's name.
        co_return firstText(entries, keys.first()).value_or(QString()).trimmed();
    } catch (const Cancelled&) {
        throw;
    } catch (const std::exception& e) {
        debugLog(QStringLiteral("获取设备显示名失败(deviceId=") + id.id() + QStringLiteral("): ") + describeError(e));
        co_return QString();
    }
}

QList<Target> targetsFromValue(const cloud::KvValue& value, const QString& deviceName)
{
    const auto* text = std::get_if<QString>(&value);
    // Tested apart from storedJson, which would keep such a text as a string; the check further
    // down could then log its kind but not the text itself.
    if (text && !decoded(*text)) {
        debugLog(QStringLiteral("解析设备(") + deviceName + QStringLiteral(")标靶JSON失败: ") + *text);
        return {};
    }
    Json list = storedJson(value);
    // Accepts both a bare array and an object that wraps it as "targets". An object without that
    // member becomes null and is refused below.
    if (list.is_object())
        list = list.contains("targets") ? list["targets"] : Json();
    if (!list.is_array()) {
        debugLog(QStringLiteral("解析设备(") + deviceName + QStringLiteral(")标靶数据失败: targets字段格式错误(") +
                 QString::fromLatin1(jsonKind(list)) + QLatin1Char(')'));
        return {};
    }
    QList<Target> targets;
    for (const Json& element : list) {
        // A try for each element, so one unreadable target is logged and dropped while the others
        // are kept.
        try {
            if (!element.is_object())
                throw std::runtime_error(std::string("not an object: ") + jsonKind(element));
            targets.append(Target::fromJson(element));
        } catch (const std::exception& e) {
            debugLog(QStringLiteral("解析设备(") + deviceName + QStringLiteral(")标靶失败: ") + describeError(e));
        }
    }
    // Ordered by trimmed id without regard to case, as text and not by number: "T10" comes before
    // "t2". Equal ids keep their stored order.
    std::stable_sort(targets.begin(), targets.end(),
                     [](const Target& a, const Target& b) { return sortKey(a) < sortKey(b); });
    return targets;
}

QCoro::Task<QList<Target>> fetchTargets(cloud::ThingsboardClient& client, cloud::PlatformDevice device)
{
    const QString name = device.name.trimmed();
    if (!device.id) {
        debugLog(QStringLiteral("获取标靶失败：设备(") + name + QStringLiteral(") id为空"));
        co_return QList<Target>();
    }
    const cloud::EntityId id = *device.id;
    try {
        const QStringList keys{QStringLiteral("targets")};
        const cloud::AttributeKvEntries entries = co_await client.getAttributeService().getAttributeKvEntries(id, keys);
        // A device without the attribute simply has no targets, so this is not logged as an error.
        const auto value = firstValue(entries, keys.first());
        co_return value ? targetsFromValue(*value, name) : QList<Target>();
    } catch (const Cancelled&) {
        throw;
    } catch (const std::exception& e) {
        debugLog(QStringLiteral("获取设备(") + name + QStringLiteral(")标靶列表失败: ") + describeError(e));
        co_return QList<Target>();
    }
}

QCoro::Task<QList<DevicePickerItem>> getDevicesList(cloud::ThingsboardClient& client, cloud::AssetId projectId,
                                                    std::map<QString, QList<ThresholdMetric>> metricsByType,
                                                    const QObject* owner)
{
    // Watches the owner, on whose behalf the list is loaded; the results are held in locals and do
    // not touch it.
    const LifeGuard guard(owner);
    QList<DevicePickerItem> items;
    QList<cloud::EntityRelation> relations;
    try {
        const QString type = QString::fromLatin1(kContainsRelation);
        relations = co_await client.getEntityRelationService().findByFrom(projectId, type);
    } catch (const Cancelled&) {
        throw;
    } catch (const std::exception& e) {
        debugLog(QStringLiteral("获取项目设备列表失败(projectId=") + projectId.id() + QStringLiteral("): ") +
                 describeError(e));
        co_return items;
    }
    QSet<QString> seen;
    for (const cloud::EntityRelation& relation : relations) {
        // Stops the remaining requests once the owner is gone. What was gathered so far is still
        // sorted and returned, so the caller must check its own life before using it.
        if (!guard)
            break;
        if (relation.to.entityType() != cloud::EntityType::DEVICE)
            continue;
        const QString id = relation.to.id();
        // Several relations can lead to one device, which is fetched and listed once.
        if (seen.contains(id))
            continue;
        seen.insert(id);
        try {
            const std::optional<cloud::PlatformDevice> device = co_await client.getDeviceService().getDevice(id);
            // Tested before the label is asked for, which spares a request for a device whose type
            // has no enabled metric.
            if (!device || !metricsByType.contains(device->type))
                continue;
            const QString label = co_await loadDeviceLabel(client, *device);
            // The attribute's label wins over the platform's name; a device with neither is left
            // out, as the picker would have nothing to show for it.
            const QString display = label.isEmpty() ? device->name.trimmed() : label;
            if (!display.isEmpty())
                items.append(DevicePickerItem{*device, display, label});
        } catch (const Cancelled&) {
            throw;
        } catch (const std::exception& e) {
            debugLog(QStringLiteral("获取设备失败(deviceId=") + id + QStringLiteral("): ") + describeError(e));
        }
    }
    // Sorted by the shown name in lower case; devices of the same name stay in the order of their
    // relations.
    std::stable_sort(items.begin(), items.end(), [](const DevicePickerItem& a, const DevicePickerItem& b) {
        return a.displayName.toLower() < b.displayName.toLower();
    });
    co_return items;
}

std::optional<QPointF> markerFromValue(const cloud::KvValue& value, const QString& pointId)
{
    const Json stored = storedJson(value);
    // A value that is no object gives no marker, whereas an object lacking a coordinate still
    // gives one, with the default put in.
    if (!stored.is_object()) {
        debugLog(QStringLiteral("监测点(") + pointId + QStringLiteral(") floorPlanMarker 格式错误: ") +
                 QString::fromLatin1(jsonKind(stored)));
        return std::nullopt;
    }
    const auto coordinate = [&stored](const char* key) {
        const auto member = stored.find(key);
        const double raw = member != stored.end() && member->is_number() ? member->get<double>() : 10.0;
        // The finite test comes before the clamp, so an infinite value reads 10 and not the edge,
        // and a NaN does not slip through. {"y": 130} hands 10 for x and 100 for y to
        // toHundredths.
        return FloorPlanGeometry::toHundredths(std::clamp(std::isfinite(raw) ? raw : 10.0, 0.0, 100.0));
    };
    return QPointF(coordinate("x"), coordinate("y"));
}

}  // namespace client
