/*
 * Loads a project's devices and monitoring points from the platform as rows, and filters and
 * formats what was loaded. Both loads first fetch a list, then query row by row in sequence, and
 * sort at the end. Failures are handled in layers: one in a single row's queries is logged and
 * dealt with there, while one in the list query sets the load's failed flag. Cancelled is rethrown
 * at each layer ahead of the general handler, so stopping a load is not counted as a failure. The
 * filters make no request and expect the keyword in the form that assetKeyword gives.
 */
#include "view_models/office/asset_items.h"

#include "base/clock.h"
#include "base/log.h"
#include "base/user_text.h"
#include "cloud/service/attribute_service.h"
#include "cloud/service/device_service.h"
#include "cloud/service/entity_relation_service.h"
#include "cloud/thingsboard_client.h"
#include "instrument/rpc/common/api_utils.h"
#include "services/project/attribute_values.h"

#include <QDateTime>
#include <QMap>
#include <QSet>

#include <algorithm>

namespace client {

namespace {

QString errorOf(const std::exception& e)
{
    return QString::fromUtf8(e.what());
}

// The sort is stable, so rows with equal times keep the order in which they were appended. Devices
// without a creation time all carry 0 and so stay in relation order, behind the dated ones. The
// comparison must remain a strict ">": with ">=" equal rows would each come before the other,
// which the sort does not allow.
template <typename Item, typename Time>
void newestFirst(QList<Item>& rows, Time time)
{
    std::stable_sort(rows.begin(), rows.end(), [&time](const Item& a, const Item& b) { return time(a) > time(b); });
}

// The serial, name, status and online flag from the device's attributes; the last
// entry of a key counts. None when the device carries no serial.
std::optional<AssetDeviceItem> deviceItemFrom(const cloud::PlatformDevice& device,
                                             const cloud::AttributeKvEntries& entries)
{
    QMap<QString, cloud::KvValue> values;
    for (const auto& entry : entries)
        values.insert(entry->getKey(), entry->getValue());
    // A missing key and a blank text both come out as an empty string, so the checks below need
    // only isEmpty().
    const auto text = [&values](const char* key) {
        const auto found = values.constFind(QString::fromLatin1(key));
        return found == values.constEnd() ? QString() : kvText(*found).trimmed();
    };
    AssetDeviceItem item;
    item.device = device;
    item.serial = text("deviceId");
    if (item.serial.isEmpty())
        return std::nullopt;
    if (const QString name = text("deviceName"); !name.isEmpty())
        item.displayName = name;
    // A missing or blank status leaves the item's default-constructed status untouched.
    if (const QString status = text("wyDeviceStatus"); !status.isEmpty())
        item.wyDeviceStatus = WyDeviceStatus::fromJson(status);
    // The flag is read from the raw value and not through text(), since it may be a bool or a
    // string. Only true or the exact text "true" turns it on; "True" or a number leaves the device
    // offline.
    const auto active = values.constFind(QStringLiteral("active"));
    if (active != values.constEnd()) {
        if (const bool* flag = std::get_if<bool>(&*active))
            item.active = *flag;
        else if (const QString* flagText = std::get_if<QString>(&*active))
            item.active = *flagText == QLatin1String("true");
    }
    return item;
}

// Only the text is lower-cased here. The keyword must arrive in lower case: "ab" finds "Lab-1",
// while "AB" would find nothing.
bool contains(const QString& text, const QString& keyword)
{
    return text.toLower().contains(keyword);
}

}  // namespace

QCoro::Task<AssetLoad<AssetDeviceItem>> loadAssetDevices(cloud::ThingsboardClient& cloud, cloud::AssetId project)
{
    AssetLoad<AssetDeviceItem> load;
    try {
        const QList<cloud::EntityRelation> relations =
            co_await cloud.getEntityRelationService().findByFrom(project, QString::fromLatin1(kContainsRelation));
        QStringList ids;
        for (const cloud::EntityRelation& relation : relations) {
            // Two relations to the same device give one id, kept at the place of its first
            // appearance. Targets of other kinds are passed over.
            if (relation.to.entityType() == cloud::EntityType::DEVICE && !ids.contains(relation.to.id()))
                ids.append(relation.to.id());
        }
        for (const QString& id : ids) {
            try {
                const std::optional<cloud::PlatformDevice> device = co_await cloud.getDeviceService().getDevice(id);
                // A device without a record is skipped without a log line, and the load does not
                // count as failed.
                if (!device)
                    continue;
                const cloud::DeviceId entity(id);
                const QStringList keys{QStringLiteral("deviceId"), QStringLiteral("deviceName"),
                                       QStringLiteral("wyDeviceStatus"), QStringLiteral("active")};
                std::optional<AssetDeviceItem> item;
                // This inner try separates two outcomes. If the attributes cannot be read, the row
                // stays with the platform name in place of the serial; if they are read but hold
                // no `deviceId`, item stays empty and the device is dropped below.
                try {
                    const cloud::AttributeKvEntries entries =
                        co_await cloud.getAttributeService().getAttributeKvEntries(entity, keys);
                    item = deviceItemFrom(*device, entries);
                } catch (const Cancelled&) {
                    throw;
                } catch (const std::exception& e) {
                    debugLog(QStringLiteral("读取设备(") + device->name + QStringLiteral(")属性失败: ") + errorOf(e));
                    // A fresh item has no display name, so shownName() falls back to the serial,
                    // which is the platform name here.
                    item.emplace();
                    item->device = *device;
                    item->serial = device->name;
                }
                if (!item)
                    continue;
                // The time comes from the device record and not from the attributes, so it is set
                // here for both kinds of row. The 0 for a missing time is what formatAssetDate
                // shows as "-".
                item->createdTime = device->createdTime.value_or(0);
                load.rows.append(std::move(*item));
            } catch (const Cancelled&) {
                // Cancelling ends the whole load instead of moving on to the next id.
                throw;
            } catch (const std::exception& e) {
                debugLog(QStringLiteral("加载设备(") + id + QStringLiteral(")失败: ") + errorOf(e));
            }
        }
        newestFirst(load.rows, [](const AssetDeviceItem& item) { return item.createdTime; });
    } catch (const Cancelled&) {
        throw;
    } catch (const std::exception& e) {
        debugLog(QStringLiteral("加载设备数据失败: ") + errorOf(e));
        // Exceptions from single devices are caught inside the loop, so a failed relation query
        // arrives here with the rows still empty.
        load.failed = true;
    }
    co_return load;
}

QCoro::Task<AssetLoad<AssetMonitoringPointItem>> loadAssetPoints(cloud::ThingsboardClient& cloud,
                                                                 cloud::AssetId project)
{
    AssetLoad<AssetMonitoringPointItem> load;
    try {
        const QList<MonitoringPoint> points = co_await MonitoringPoint::loadPointsForProject(project, cloud);
        // Only non-blank names are stored, which lets an empty lookup result mean "not known yet".
        QMap<QString, QString> deviceNames;  // this load's cache: device id → platform name
        for (const MonitoringPoint& point : points) {
            // The name the point itself carries wins. Devices are asked for one only when it is
            // blank or "-".
            QString name = point.deviceName.value_or(QString()).trimmed();
            QString key = QStringLiteral("-");
            try {
                const QList<cloud::EntityRelation> relations = co_await cloud.getEntityRelationService().findByTo(
                    point.id, QString::fromLatin1(kMeasuresRelation), std::nullopt,
                    cloud::UnreadableRelationInfo::skip);
                // Name and key are settled independently and may come from different relations. If
                // the first device has no name but its relation carries the key "ch1", and the
                // second device is called "Cam", the row gets "Cam" and "ch1".
                for (const cloud::EntityRelation& relation : relations) {
                    if (relation.from.entityType() != cloud::EntityType::DEVICE)
                        continue;
                    const QString deviceId = relation.from.id();
                    if (name.isEmpty() || name == QLatin1String("-")) {
                        const QString cached = deviceNames.value(deviceId);
                        if (!cached.isEmpty()) {
                            name = cached;
                        } else {
                            try {
                                const auto device = co_await cloud.getDeviceService().getDevice(deviceId);
                                const QString found = device ? device->name.trimmed() : QString();
                                if (!found.isEmpty()) {
                                    deviceNames.insert(deviceId, found);
                                    name = found;
                                }
                            } catch (const Cancelled&) {
                                throw;
                            } catch (const std::exception& e) {
                                // A failed name lookup is contained here, so the channel key of
                                // the same relation is still read below.
                                debugLog(QStringLiteral("加载监测点设备(") + deviceId + QStringLiteral(")失败: ") +
                                         errorOf(e));
                            }
                        }
                    }
                    if (key == QLatin1String("-") && relation.additionalInfo) {
                        const Json info = safeParse(*relation.additionalInfo);
                        // The is_object() checks keep value() and contains() to real objects;
                        // anything else becomes a null Json, which the next condition turns away.
                        const Json channel = info.is_object() ? info.value("channel", Json()) : Json();
                        if (channel.is_object() && channel.contains("key")) {
                            const QString found = valueText(channel["key"]).trimmed();
                            if (!found.isEmpty())
                                key = found;
                        }
                    }
                }
            } catch (const Cancelled&) {
                throw;
            } catch (const std::exception& e) {
                debugLog(QStringLiteral("读取监测点(") + point.id.id() + QStringLiteral(")关系失败: ") + errorOf(e));
            }
            // The row is added even when the relation query failed, with whatever name and key
            // were found until then.
            load.rows.append(AssetMonitoringPointItem{point, name.isEmpty() ? QStringLiteral("-") : name, key});
        }
        newestFirst(load.rows, [](const AssetMonitoringPointItem& item) { return item.point.createdTime; });
    } catch (const Cancelled&) {
        throw;
    } catch (const std::exception& e) {
        debugLog(QStringLiteral("加载监测点数据失败: ") + errorOf(e));
        load.failed = true;
    }
    co_return load;
}

QList<AssetDeviceItem> filterAssetDevices(const QList<AssetDeviceItem>& rows, const QString& keyword)
{
    if (keyword.isEmpty())
        return rows;
    QList<AssetDeviceItem> out;
    for (const AssetDeviceItem& row : rows) {
        // One matching field is enough. A missing display name counts as empty text, which a
        // non-empty keyword never matches. Kept rows stay in their loaded order.
        if (contains(row.displayName.value_or(QString()), keyword) || contains(row.serial, keyword) ||
            contains(row.deviceModel(), keyword))
            out.append(row);
    }
    return out;
}

QList<AssetMonitoringPointItem> filterAssetPoints(const QList<AssetMonitoringPointItem>& rows, const QString& keyword)
{
    if (keyword.isEmpty())
        return rows;
    QList<AssetMonitoringPointItem> out;
    for (const AssetMonitoringPointItem& row : rows) {
        // Each code is searched by itself, so a keyword cannot match across two of them. The
        // placeholder "-" is searched like real text: the keyword "-" also finds points without a
        // device name or channel key.
        const QStringList& codes = row.point.fields;
        if (contains(row.point.label, keyword) || contains(row.point.name, keyword) ||
            contains(row.deviceName, keyword) || contains(row.channelKey, keyword) ||
            std::any_of(codes.begin(), codes.end(), [&keyword](const QString& code) { return contains(code, keyword); }))
            out.append(row);
    }
    return out;
}

QString formatAssetDate(qint64 ms)
{
    // Without this check a row with no time, stored as 0, would show a date around the start of
    // 1970.
    if (ms < 1)
        return QStringLiteral("-");
    return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("yyyy/MM/dd HH:mm"));
}

// "  AbC 1 " becomes "abc 1"; spaces inside the text stay and must match.
QString assetKeyword(const QString& text)
{
    return text.trimmed().toLower();
}

}  // namespace client
