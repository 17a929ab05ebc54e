/*
 * Loads the fusions of one instrument and runs the delete and calibrate requests for a row.
 * loadFusionItems looks up the instrument's cloud id, has fusionSides fetch the relations in both
 * directions, asks for the peers' names through peerNames and lets buildItem turn each relation
 * into a row. Results gather in locals and reach the members in one step at the end, after which
 * changed() is emitted. Role and search text only affect filteredItems, which filters the stored
 * rows on every call.
 */
#include "view_models/fusion/fusion_manage_model.h"

#include "base/async.h"
#include "base/clock.h"
#include "base/log.h"
#include "cloud/model/entity_relation.h"
#include "cloud/service/attribute_service.h"
#include "cloud/service/device_service.h"
#include "cloud/service/entity_relation_service.h"
#include "cloud/thingsboard_client.h"
#include "state/wy_device_bloc.h"
#include "store/wy_device_repository.h"
#include "view_models/fusion/fusion_form.h"

#include <QMap>
#include <QSet>

#include <exception>
#include <vector>

namespace client {
namespace {

// One kept relation: this instrument on one side, a device on the other.
struct Side {
    cloud::EntityRelation relation;
    bool asMaster;
    QString peerId;  // trimmed
};

// The id is taken by value because the coroutine outlives the call that starts it. A failed lookup
// or a blank name gives none, so one unreachable peer does not spoil the whole list.
QCoro::Task<std::optional<QString>> peerName(cloud::DeviceService& devices, QString id)
{
    try {
        const auto device = co_await devices.getDevice(id);
        const QString name = device ? device->name.trimmed() : QString();
        if (!name.isEmpty())
            co_return name;
    } catch (const Cancelled&) {
        // Caught ahead of the general handler so that a cancel reaches the caller instead of being
        // logged as a failed lookup.
        throw;
    } catch (const std::exception& e) {
        debugLog(QStringLiteral("加载融合设备 ") + id + QStringLiteral(" 失败: ") + qs(e.what()));
    }
    co_return std::nullopt;
}

// The names of the distinct peers, all asked at once; a peer without one is missing.
QCoro::Task<QMap<QString, QString>> peerNames(cloud::DeviceService& devices, QList<Side> sides)
{
    QStringList ids;
    for (const Side& side : sides) {
        if (!side.peerId.isEmpty() && !ids.contains(side.peerId))
            ids.append(side.peerId);
    }
    // Tasks start at once, so the lookups run side by side; they are awaited in order.
    std::vector<QCoro::Task<std::optional<QString>>> lookups;
    for (const QString& id : std::as_const(ids))
        lookups.push_back(peerName(devices, id));
    QMap<QString, QString> names;
    for (std::size_t i = 0; i < lookups.size(); ++i) {
        if (auto name = co_await std::move(lookups[i]))
            names.insert(ids.at(static_cast<qsizetype>(i)), *name);
    }
    co_return names;
}

// The names and device ids are set before the record is read, so a relation with a missing or
// unparsable record still gives a row, with no pairs, that can be shown and deleted.
FusionItem buildItem(const Side& side, const QString& ownId, const QString& ownName, const QString& peerName)
{
    FusionItem item;
    item.masterName = side.asMaster ? ownName : peerName;
    item.slaveName = side.asMaster ? peerName : ownName;
    FusionSaveInitialData& data = item.initialData;
    data.masterDeviceId = side.asMaster ? ownId : side.peerId;
    data.slaveDeviceId = side.asMaster ? side.peerId : ownId;

    std::optional<FusionAdditionalInfo> record;
    if (side.relation.additionalInfo) {
        try {
            record = FusionAdditionalInfo::fromJson(*side.relation.additionalInfo);
        } catch (const JsonError& e) {
            debugLog(QStringLiteral("解析融合配置失败(") + (side.asMaster ? QStringLiteral("master") : QStringLiteral("slave"))
                     + QStringLiteral("): ") + qs(e.what()));
        }
    }
    if (!record)
        return item;
    data.c1C2D = record->c1C2D;
    data.c1C2H = record->c1C2H;
    data.allowAggWindow = record->allowAggWindow;
    for (const FusionAdditionalInfoPair& pair : record->pairs) {
        const QString targetKey = pair.targetKey.trimmed();
        // A pair without a target key is dropped, since the key serves as the master's target id.
        if (targetKey.isEmpty())
            continue;
        FusionSaveInitialPair edited;
        edited.masterTargetId = targetKey;
        edited.slaveTargetId = parsePeerTargetKey(pair.peerXField, targetKey);
        edited.c1TD = pair.c1TD;
        edited.c1TH = pair.c1TH;
        edited.c2TD = pair.c2TD;
        edited.c2TH = pair.c2TH;
        edited.rotationAxisXAngle = pair.rotationAxisXAngle;
        edited.clockwise = pair.clockwise;
        edited.invertXDirection = pair.invertXDirection;
        edited.invertYDirection = pair.invertYDirection;
        edited.switch3DXY = pair.switch3DXY;
        edited.dm3dCoff = pair.dm3dCoff;
        data.pairs.append(std::move(edited));
        // Pairs may share a target: two pairs on "A" stay two entries in the data but list "A"
        // once here.
        if (!item.targetKeys.contains(targetKey))
            item.targetKeys.append(targetKey);
    }
    return item;
}

// Both relation queries at once; the first failure is raised once both ended, so no
// query is left running unowned.
QCoro::Task<QList<Side>> fusionSides(cloud::EntityRelationService& relations, QString cloudId)
{
    const cloud::DeviceId id(cloudId);
    const QString type = kFusionRelationType;
    const auto group = cloud::RelationTypeGroup::COMMON;
    const auto unreadable = cloud::UnreadableRelationInfo::skip;
    // Both tasks are created before either is awaited, so the requests overlap.
    auto asMaster = relations.findByFrom(id, type, group, unreadable);
    auto asSlave = relations.findByTo(id, type, group, unreadable);
    // Kept as a pointer so that the second query is still awaited after the first fails.
    // Rethrowing it keeps the exception's type, which loadFusionItems needs to tell Cancelled from
    // other failures.
    std::exception_ptr failure;
    QList<cloud::EntityRelation> from;
    QList<cloud::EntityRelation> to;
    try {
        from = co_await std::move(asMaster);
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        to = co_await std::move(asSlave);
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    if (failure)
        std::rethrow_exception(failure);

    QList<Side> sides;
    for (const auto& relation : std::as_const(from)) {
        // Only device peers are kept, because names are looked up by device id. Relations where
        // this instrument is master come first, and that order carries through to the rows.
        if (relation.to.entityType() == cloud::EntityType::DEVICE)
            sides.append({relation, true, relation.to.id().trimmed()});
    }
    for (const auto& relation : std::as_const(to)) {
        if (relation.from.entityType() == cloud::EntityType::DEVICE)
            sides.append({relation, false, relation.from.id().trimmed()});
    }
    co_return sides;
}

// The second argument must already be in lower case; only the value is lowered here.
bool holds(const QString& value, const QString& lowered)
{
    return value.toLower().contains(lowered);
}

}  // namespace

QString parsePeerTargetKey(const QString& peerXField, const QString& targetKey)
{
    const QString field = peerXField.trimmed();
    if (field.isEmpty())
        return targetKey;
    // At most one ending is removed, and the match is case-sensitive: "B1.dx" gives "B1" and
    // "B.1.x" gives "B.1". For ".dx" nothing is left, and as it does not end in ".x" either, it
    // comes back whole.
    if (field.endsWith(QLatin1String(".dx")) || field.endsWith(QLatin1String(".dy"))) {
        const QString base = field.chopped(3).trimmed();
        if (!base.isEmpty())
            return base;
    }
    if (field.endsWith(QLatin1String(".x")) || field.endsWith(QLatin1String(".y"))) {
        const QString base = field.chopped(2).trimmed();
        return base.isEmpty() ? field : base;
    }
    return field;
}

QList<FusionItem> filterFusionItems(const QList<FusionItem>& items, const QString& currentCloudId, FusionRole role,
                                    const QString& searchText)
{
    const QString wanted = searchText.trimmed().toLower();
    QList<FusionItem> out;
    for (const FusionItem& item : items) {
        const FusionSaveInitialData& data = item.initialData;
        const QString& ownSide = role == FusionRole::master ? data.masterDeviceId : data.slaveDeviceId;
        // Compares without trimming; this works because loadFusionItems trims the cloud id once
        // and uses it both for the rows and for the current id.
        if (ownSide != currentCloudId)
            continue;
        if (wanted.isEmpty() || holds(item.masterName, wanted) || holds(data.masterDeviceId, wanted)
            || holds(item.slaveName, wanted) || holds(data.slaveDeviceId, wanted))
            out.append(item);
    }
    return out;
}

QString instrumentHeaderName(const WyDeviceBloc& device)
{
    const WyDeviceState& state = device.state();
    // A name made up only of spaces counts as present here, unlike in loadFusionItems, which trims
    // first.
    if (state.deviceAttribute && !state.deviceAttribute->deviceName.isEmpty())
        return state.deviceAttribute->deviceName;
    return state.deviceId;
}

FusionManageModel::FusionManageModel(cloud::ThingsboardClient& cloud, WyDeviceRepository& devices,
                                     const WyDeviceBloc& device, FallbackName unknownDevice, QObject* parent)
    : QObject(parent), _cloud(cloud), _devices(devices), _device(device), _unknownDevice(std::move(unknownDevice))
{
}

QList<FusionItem> FusionManageModel::filteredItems() const
{
    return filterFusionItems(_items, _currentCloudId, _role, _searchText);
}

void FusionManageModel::setRole(FusionRole role)
{
    // The signal goes out even when the role is unchanged, so a slot must not call this again
    // unconditionally.
    _role = role;
    Q_EMIT changed();
}

void FusionManageModel::setSearchText(const QString& text)
{
    _searchText = text;
    Q_EMIT changed();
}

QCoro::Task<> FusionManageModel::loadFusionItems()
{
    // Locals, not members, once an await has passed: the model may be gone.
    const LifeGuard guard(this);
    // Numbered before the first await, so the numbers follow the order in which loads were
    // started, not the order in which they finish.
    const quint64 load = ++_loads;
    cloud::ThingsboardClient& cloud = _cloud;
    const FallbackName unknownDevice = _unknownDevice;
    const QString deviceId = _device.state().deviceId;
    // A snapshot from the start of the load; changes to the device state while it runs are not
    // picked up.
    const std::optional<WyDeviceAttribute> attribute = _device.state().deviceAttribute;

    QList<FusionItem> items;
    QString cloudId;
    try {
        const auto saved = co_await _devices.getSavedDeviceById(deviceId);
        if (!guard)
            co_return;
        // Without a saved device or its uuid the id stays empty, the requests below are skipped
        // and an empty list is applied.
        if (saved && saved->entityUuid)
            cloudId = saved->entityUuid->trimmed();
        // The instrument's own name comes from the saved device, then the attribute set, then the
        // local device id, so it is blank only if all three are.
        QString ownName = saved ? saved->name.trimmed() : QString();
        if (ownName.isEmpty() && attribute)
            ownName = attribute->deviceName.trimmed();
        if (ownName.isEmpty())
            ownName = deviceId;

        if (!cloudId.isEmpty()) {
            const QList<Side> sides = co_await fusionSides(cloud.getEntityRelationService(), cloudId);
            if (!guard)
                co_return;
            const QMap<QString, QString> names = co_await peerNames(cloud.getDeviceService(), sides);
            if (!guard)
                co_return;
            for (const Side& side : sides) {
                const auto name = names.constFind(side.peerId);
                // The fallback is called for each nameless peer at this moment rather than stored
                // once, so it follows the current language.
                items.append(buildItem(side, cloudId, ownName, name != names.cend() ? *name : unknownDevice()));
            }
        }
    } catch (const Cancelled&) {
        throw;
    } catch (const std::exception& e) {
        debugLog(QStringLiteral("加载融合配置失败: ") + qs(e.what()));
        // A failure empties both results, so the newest load replaces the old rows with none
        // instead of leaving them on display.
        items.clear();
        cloudId.clear();
    }
    // The guard must be tested first, as _loads is a member and cannot be read once the model is
    // gone. If load 1 is still running when load 2 starts, _loads is 2 and load 1 ends here
    // without touching the rows.
    if (!guard || load != _loads)
        co_return;
    // Both members are set before the signal, so slots calling filteredItems see rows and id from
    // the same load.
    _items = std::move(items);
    _currentCloudId = std::move(cloudId);
    Q_EMIT changed();
}

// Leaves the stored rows as they are and emits nothing; the deleted row disappears with the next
// loadFusionItems. No guard is needed, since no member is touched after the await.
QCoro::Task<> FusionManageModel::deleteFusion(FusionItem item)
{
    const cloud::DeviceId master(item.initialData.masterDeviceId.trimmed());
    const cloud::DeviceId slave(item.initialData.slaveDeviceId.trimmed());
    const QString type = kFusionRelationType;
    co_await _cloud.getEntityRelationService().deleteRelation(master, type, slave);
}

QCoro::Task<bool> FusionManageModel::calibrate(FusionItem item)
{
    // The item's master is addressed even when this instrument is the slave, so the telemetry may
    // go to the peer device.
    const cloud::DeviceId master(item.initialData.masterDeviceId.trimmed());
    Json values = Json::object();
    values["calibrate3D"] = true;
    co_return co_await _cloud.getAttributeService().saveEntityTelemetry(master, std::move(values));
}

}  // namespace client
