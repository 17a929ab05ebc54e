/*
 * Fills the fusion editor's device and target lists from the cloud, keeps the pairs and typed
 * texts consistent with the chosen devices, and turns the form into a relation to save.
 * loadDevices() settles the master and slave and then hands over to loadDeviceTargets(), which
 * reads both target lists at once. chooseDevice() just clears state, so its caller has to start
 * the next target load. Edits to the pair list go through _syncRotationControllers(), which keeps
 * _rotationTexts in step with _pairs, and validateForm() reads both together. Coroutines that
 * touch members after an await test a LifeGuard first.
 */
#include "view_models/fusion/fusion_save_model.h"

#include "base/async.h"
#include "base/log.h"
#include "cloud/model/entity_data_query.h"
#include "cloud/service/attribute_service.h"
#include "cloud/service/device_service.h"
#include "cloud/service/entity_query_service.h"
#include "cloud/service/entity_relation_service.h"
#include "cloud/thingsboard_client.h"
#include "model/device_capabilities.h"
#include "store/wy_device_repository.h"

#include <QSet>

#include <algorithm>
#include <memory>

namespace client {
namespace {

constexpr int kDevicePageSize = 50;

// Exact, case-sensitive match against the models in DeviceSpec, so a device whose type is spelt
// differently is left out of the list.
bool isModelKey(const QString& type)
{
    const auto& specs = DeviceSpec::all();
    return std::any_of(specs.begin(), specs.end(), [&](const DeviceSpec& spec) { return spec.model == type; });
}

cloud::EntityDataQuery deviceQuery(const cloud::EntityDataPageLink& link)
{
    using cloud::EntityKey;
    using cloud::EntityKeyType;
    // loadDevices() reads exactly these two fields from each row: the type decides whether the
    // device is kept, the name is what the picker shows.
    QList<EntityKey> fields;
    fields << EntityKey(EntityKeyType::ENTITY_FIELD, QStringLiteral("name"))
           << EntityKey(EntityKeyType::ENTITY_FIELD, QStringLiteral("type"));
    auto filter = std::make_shared<const cloud::EntityTypeFilter>(cloud::EntityType::DEVICE);
    return cloud::EntityDataQuery(std::move(filter), link, fields);
}

// Options by cloud id in the order first added; a later add renames.
class DeviceCollector {
public:
    // Entries without an id or with a blank name are dropped, since the picker could neither
    // select nor show them. A repeated id keeps its place and takes the newer name, so the current
    // device, added first, does not appear twice when a page returns it again.
    void add(const std::optional<QString>& id, const std::optional<QString>& name)
    {
        const QString trimmed = name.value_or(QString()).trimmed();
        if (!id || id->isEmpty() || trimmed.isEmpty())
            return;
        for (auto& option : _options) {
            if (option.id == *id) {
                option.name = trimmed;
                return;
            }
        }
        _options.append({*id, trimmed});
    }

    // Sorts a copy without regard to case, so "beta" comes after "Alpha" and before "Gamma". The
    // stable sort leaves equal names in the order they were added.
    [[nodiscard]] QList<FusionDeviceOption> byName() const
    {
        QList<FusionDeviceOption> sorted = _options;
        std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
            return a.name.toLower() < b.name.toLower();
        });
        return sorted;
    }

private:
    QList<FusionDeviceOption> _options;
};

// An unset id is not offered, which lets callers pass optional choices without testing them first.
bool offers(const QList<FusionDeviceOption>& options, const std::optional<QString>& id)
{
    return id && std::any_of(options.begin(), options.end(), [&](const auto& o) { return o.id == *id; });
}

}  // namespace

FusionSaveModel::FusionSaveModel(cloud::ThingsboardClient& cloud, WyDeviceRepository& devices, QString instrumentId,
                                 std::optional<FusionSaveInitialData> initialData, FailureLog logFailure,
                                 QObject* parent)
    : QObject(parent),
      _cloud(cloud),
      _devices(devices),
      _instrumentId(std::move(instrumentId)),
      _initialData(std::move(initialData)),
      _logFailure(std::move(logFailure))
{
    // Calling an empty std::function throws, and the log is called from catch blocks, so a missing
    // one is replaced here, before a load can run.
    if (!_logFailure)
        _logFailure = [](const QString& prefix, const std::exception& e) { debugLog(prefix + qs(e.what())); };
    _applyInitialData();
}

// Without initial data the defaults from the header stay in place. The pairs must be set before
// the sync, which makes a rotation text for each of them from its angle. No changed() is needed,
// as this runs inside the constructor.
void FusionSaveModel::_applyInitialData()
{
    if (!_initialData)
        return;
    _masterDeviceId = _initialData->masterDeviceId;
    _slaveDeviceId = _initialData->slaveDeviceId;
    distanceText = formatNumber(_initialData->c1C2D);
    heightText = formatNumber(_initialData->c1C2H);
    windowText = QString::number(_initialData->allowAggWindow);
    _pairs = _initialData->pairs;
    _syncRotationControllers();
}

// Falling back to the id matters in edit mode, where the saved devices are kept even if the loaded
// list lacks them.
QString FusionSaveModel::deviceName(const std::optional<QString>& id) const
{
    if (!id)
        return {};
    for (const auto& option : _deviceOptions) {
        if (option.id == *id)
            return option.name;
    }
    return *id;
}

// Creates the text on first use and afterwards returns the stored one, so what the user typed is
// not overwritten by the formatted angle.
QString FusionSaveModel::rotationText(const FusionSaveInitialPair& pair)
{
    const QString key = pairControllerKey(pair);
    auto found = _rotationTexts.find(key);
    if (found == _rotationTexts.end())
        found = _rotationTexts.insert(key, formatNumber(pair.rotationAxisXAngle));
    return *found;
}

QCoro::Task<bool> FusionSaveModel::loadDevices()
{
    // Locals, not members, once an await has passed: the model may be gone.
    LifeGuard guard(this);
    // These copies live in the coroutine frame, so the calls and the catch block below can use
    // them without reaching through `this`.
    cloud::ThingsboardClient& cloud = _cloud;
    const FailureLog logFailure = _logFailure;
    _loadingDevices = true;
    Q_EMIT changed();
    try {
        DeviceCollector collected;
        std::optional<QString> currentId;
        const auto saved = co_await _devices.getSavedDeviceById(_instrumentId);
        if (!guard)
            co_return false;
        // The id stays unset for a record without a cloud device; the list is then built from the
        // pages alone and the default master falls to its first entry.
        if (saved && saved->entityUuid && !saved->entityUuid->trimmed().isEmpty())
            currentId = saved->entityUuid->trimmed();

        // The open instrument is fetched by itself and added without the model check applied to
        // the page rows. A failure here is logged and swallowed so that the rest of the list can
        // still load.
        if (currentId) {
            std::optional<cloud::PlatformDevice> current;
            try {
                current = co_await cloud.getDeviceService().getDevice(*currentId);
            } catch (const std::exception& e) {
                debugLog(QStringLiteral("加载当前设备失败(deviceUuid=") + *currentId + QStringLiteral("): ")
                         + qs(e.what()));
            }
            if (!guard)
                co_return false;
            if (current)
                collected.add(current->id ? current->id->id() : *currentId, current->name);
        }

        // Paging needs one fixed order across requests, or rows could shift between pages and be
        // missed or repeated. The order shown on screen comes from byName() later.
        const cloud::EntityKey byName(cloud::EntityKeyType::ENTITY_FIELD, QStringLiteral("name"));
        cloud::EntityDataPageLink link(kDevicePageSize, 0, std::nullopt,
                                       cloud::EntityDataSortOrder(byName, cloud::EntityDataSortOrderDirection::ASC));
        for (;;) {
            cloud::EntityDataQuery query = deviceQuery(link);
            const auto page = co_await cloud.getEntityQueryService().findEntityDataByQuery(std::move(query));
            if (!guard)
                co_return false;
            // The query asks for every device, so the model filter runs here, and a full page may
            // add few options or none.
            for (const auto& row : page.data) {
                const auto type = row.field(QStringLiteral("type"));
                if (type && isModelKey(*type))
                    collected.add(row.entityId().id(), row.field(QStringLiteral("name")));
            }
            if (!page.hasNext)
                break;
            link = link.nextPageLink();
        }

        // The options are replaced after the last page has arrived, so a failure halfway leaves
        // the earlier list intact.
        _deviceOptions = collected.byName();
        _loadingDevices = false;
        // Editing keeps the saved devices as they are. Otherwise a master still on offer stays,
        // then the open instrument is tried, then the first option, then none.
        if (!isEditMode()) {
            if (!offers(_deviceOptions, _masterDeviceId)) {
                if (offers(_deviceOptions, currentId))
                    _masterDeviceId = currentId;
                else if (!_deviceOptions.isEmpty())
                    _masterDeviceId = _deviceOptions.first().id;
                else
                    _masterDeviceId.reset();
            }
            // Must follow the choice of master, which may just have taken the slave's device. With
            // B as the open instrument and as the old slave, and no master yet, B becomes master
            // and the slave is cleared.
            if (!offers(_deviceOptions, _slaveDeviceId) || _slaveDeviceId == _masterDeviceId)
                _slaveDeviceId.reset();
        }
        Q_EMIT changed();
        // In edit mode the pairs are preserved, because they came with the initial data and not
        // from a choice made on this screen.
        co_await loadDeviceTargets(isEditMode());
        co_return true;
    } catch (const std::exception& e) {
        logFailure(QStringLiteral("加载设备列表失败: "), e);
    }
    // The exception may surface after an await during which the model was destroyed, so members
    // are touched only if it still exists.
    if (guard) {
        _loadingDevices = false;
        Q_EMIT changed();
    }
    co_return false;
}

QCoro::Task<> FusionSaveModel::loadDeviceTargets(bool preserveExistingPairs)
{
    LifeGuard guard(this);
    // Counted up even when there is nothing to fetch, so that a load still under way for earlier
    // devices is made stale too.
    const int load = ++_targetLoads;
    if (_masterDeviceId && _slaveDeviceId && *_masterDeviceId != *_slaveDeviceId) {
        _loadingTargets = true;
        Q_EMIT changed();
        // Both run at once: a task starts when it is made.
        auto masterLoad = loadDeviceTargetOptions(*_masterDeviceId);
        auto slaveLoad = loadDeviceTargetOptions(*_slaveDeviceId);
        auto master = co_await std::move(masterLoad);
        auto slave = co_await std::move(slaveLoad);
        // The guard is tested first because _targetLoads is itself a member. If load 1 is waiting
        // when load 2 starts, the counter reads 2; load 1 then drops its lists and leaves
        // _loadingTargets for load 2 to clear.
        if (!guard || load != _targetLoads)
            co_return;
        _masterTargetOptions = std::move(master);
        _slaveTargetOptions = std::move(slave);
        _resetTargetState(false, !preserveExistingPairs);
    } else {
        // With a side missing, or both sides on one device, no pair can be formed, so both target
        // lists are emptied.
        _resetTargetState(true, !preserveExistingPairs);
    }
    _loadingTargets = false;
    Q_EMIT changed();
}

// The id is taken by value because the coroutine uses it again after its await, when the caller's
// member may have changed or gone.
QCoro::Task<QList<DeviceTargetOption>> FusionSaveModel::loadDeviceTargetOptions(QString deviceId)
{
    cloud::ThingsboardClient& cloud = _cloud;
    const FailureLog logFailure = _logFailure;
    try {
        const cloud::DeviceId entity(deviceId);
        QStringList keys;
        keys << QStringLiteral("targets");
        const auto entries = co_await cloud.getAttributeService().getAttributeKvEntries(entity, keys);
        if (entries.isEmpty())
            co_return QList<DeviceTargetOption>();
        // One key was requested, so the first entry is the one wanted. `text` points into this
        // local copy, which therefore has to outlive the parsing.
        const cloud::KvValue value = entries.first()->getValue();
        const auto* text = std::get_if<QString>(&value);
        // A value stored as anything but a string counts as no targets and is not logged.
        if (!text)
            co_return QList<DeviceTargetOption>();
        Json parsed;
        try {
            parsed = json::parse(text->toUtf8());
        } catch (const std::exception& e) {
            debugLog(QStringLiteral("解析设备标靶失败(deviceUuid=") + deviceId + QStringLiteral("): ")
                     + qs(e.what()));
            co_return QList<DeviceTargetOption>();
        }
        co_return targetOptionsFrom(parsed);
    } catch (const std::exception& e) {
        logFailure(QStringLiteral("加载设备标靶失败(deviceUuid=") + deviceId + QStringLiteral("): "), e);
    }
    co_return QList<DeviceTargetOption>();
}

// The pending choices are dropped whatever the flags say, because they refer to lists that are
// being replaced or cleared. Clearing the pairs also needs the sync, or their rotation texts would
// stay behind.
void FusionSaveModel::_resetTargetState(bool clearOptions, bool clearPairs)
{
    if (clearOptions) {
        _masterTargetOptions.clear();
        _slaveTargetOptions.clear();
    }
    if (clearPairs) {
        _pairs.clear();
        _syncRotationControllers();
    }
    _pendingMasterTargetId.reset();
    _pendingSlaveTargetId.reset();
}

FusionSaveModel::DeviceChoice FusionSaveModel::chooseDevice(bool isMaster, int row)
{
    if (row < 0 || row >= _deviceOptions.size())
        return DeviceChoice::ignored;
    const QString id = _deviceOptions.at(row).id;
    // The other side is checked before this one, so a clash is reported without changing anything.
    // An unset side compares unequal to any id.
    const auto& other = isMaster ? _slaveDeviceId : _masterDeviceId;
    if (other == id)
        return DeviceChoice::sameAsOther;
    auto& side = isMaster ? _masterDeviceId : _slaveDeviceId;
    if (side == id)
        return DeviceChoice::unchanged;
    side = id;
    // Existing pairs name targets of the device just replaced, so they go together with both
    // target lists.
    _resetTargetState(true, true);
    Q_EMIT changed();
    return DeviceChoice::changed;
}

// Row 0 also stands for no choice and for a device that is not in the list, so the result does not
// prove that the first device is chosen.
int FusionSaveModel::deviceRow(bool isMaster) const
{
    const auto& side = isMaster ? _masterDeviceId : _slaveDeviceId;
    for (int row = 0; side && row < _deviceOptions.size(); ++row) {
        if (_deviceOptions.at(row).id == *side)
            return row;
    }
    return 0;
}

// With master targets T1, T2, T3 and a pair using T1, the master side offers T2 and T3, while a
// slave target may serve several pairs. Rows in pendingTargetRow() and choosePendingTarget() index
// this filtered list, not the full options, and they shift as pairs come and go.
QStringList FusionSaveModel::offeredTargetIds(bool isMaster) const
{
    QStringList ids;
    if (!isMaster) {
        for (const auto& option : _slaveTargetOptions)
            ids.append(option.targetId);
        return ids;
    }
    QSet<QString> used;
    for (const auto& pair : _pairs)
        used.insert(pair.masterTargetId);
    for (const auto& option : _masterTargetOptions) {
        if (!used.contains(option.targetId))
            ids.append(option.targetId);
    }
    return ids;
}

int FusionSaveModel::pendingTargetRow(bool isMaster) const
{
    const auto& pending = pendingTargetId(isMaster);
    const int row = pending ? static_cast<int>(offeredTargetIds(isMaster).indexOf(*pending)) : -1;
    // No pending target, or one no longer offered, gives -1 and so opens the picker on row 0.
    return std::max(row, 0);
}

bool FusionSaveModel::choosePendingTarget(bool isMaster, int row)
{
    const QStringList ids = offeredTargetIds(isMaster);
    if (row < 0 || row >= ids.size())
        return false;
    (isMaster ? _pendingMasterTargetId : _pendingSlaveTargetId) = ids.at(row);
    Q_EMIT changed();
    return true;
}

// The pointer leads into the option list and holds until that list changes; do not keep it across
// an await or a reset.
const DeviceTargetOption* FusionSaveModel::_targetOption(bool isMaster, const QString& id) const
{
    const auto& options = isMaster ? _masterTargetOptions : _slaveTargetOptions;
    const auto found = std::find_if(options.begin(), options.end(), [&](const auto& o) { return o.targetId == id; });
    return found != options.end() ? &*found : nullptr;
}

void FusionSaveModel::addPendingPair()
{
    if (!_pendingMasterTargetId || !_pendingSlaveTargetId)
        return;
    const DeviceTargetOption* master = _targetOption(true, *_pendingMasterTargetId);
    const DeviceTargetOption* slave = _targetOption(false, *_pendingSlaveTargetId);
    // A pending id whose option has disappeared adds nothing, and the pending choices stay as they
    // were.
    if (!master || !slave)
        return;
    FusionSaveInitialPair pair;
    // The distances and height differences are copied into the pair, so a later reload of the
    // options does not alter it.
    pair.masterTargetId = master->targetId;
    pair.c1TD = master->distance;
    pair.c1TH = master->heightDiff;
    pair.slaveTargetId = slave->targetId;
    pair.c2TD = slave->distance;
    pair.c2TH = slave->heightDiff;
    _pairs.append(std::move(pair));
    _pendingMasterTargetId.reset();
    _pendingSlaveTargetId.reset();
    // Gives the new pair its rotation text before changed() makes the screen redraw.
    _syncRotationControllers();
    Q_EMIT changed();
}

void FusionSaveModel::removePair(int index)
{
    if (index < 0 || index >= _pairs.size())
        return;
    _pairs.removeAt(index);
    // Drops the removed pair's text, provided no remaining pair has the same key.
    _syncRotationControllers();
    Q_EMIT changed();
}

void FusionSaveModel::updatePairRotationAngle(int index, const QString& text)
{
    if (index < 0 || index >= _pairs.size())
        return;
    const FusionSaveInitialPair& pair = _pairs.at(index);
    // The text is stored even when it is not a valid angle: typing "400" keeps "400" in the input
    // while the pair holds its previous angle. validateForm() passes both on.
    _rotationTexts.insert(pairControllerKey(pair), text);
    const auto angle = parseDecimal(text);
    if (angle && *angle >= 0 && *angle <= 360)
        _pairs[index] = pair.copyWith(*angle);
}

void FusionSaveModel::updatePairClockwise(int index, bool clockwise)
{
    if (index >= 0 && index < _pairs.size())
        _pairs[index] = _pairs.at(index).copyWith(std::nullopt, clockwise);
}

// Erases texts whose key no pair has, then creates the missing ones. Texts of surviving pairs are
// left untouched, including half-typed ones.
void FusionSaveModel::_syncRotationControllers()
{
    QSet<QString> keys;
    for (const auto& pair : _pairs)
        keys.insert(pairControllerKey(pair));
    for (auto it = _rotationTexts.begin(); it != _rotationTexts.end();) {
        if (keys.contains(it.key()))
            ++it;
        else
            it = _rotationTexts.erase(it);
    }
    for (const auto& pair : _pairs)
        (void)rotationText(pair);
}

// Hands over the texts as typed, not parsed numbers. Being const, it cannot create missing
// rotation texts and relies on the sync having run after each change to the list of pairs.
std::variant<QString, FusionSaveInitialData> FusionSaveModel::validateForm() const
{
    FusionFormInput input;
    input.masterDeviceId = _masterDeviceId;
    input.slaveDeviceId = _slaveDeviceId;
    input.pairs = _pairs;
    input.distanceText = distanceText;
    input.heightText = heightText;
    input.windowText = windowText;
    input.rotationTexts = _rotationTexts;
    return validateFusionForm(input);
}

// save() does not touch this flag, so the caller has to set it before saving and clear it
// afterwards, also when save() throws.
void FusionSaveModel::setSaving(bool saving)
{
    _saving = saving;
    Q_EMIT changed();
}

// No LifeGuard is needed, since no member is used once the request has been awaited. The data is
// taken by value and encoded before that point.
QCoro::Task<> FusionSaveModel::save(FusionSaveInitialData data)
{
    cloud::ThingsboardClient& cloud = _cloud;
    cloud::EntityRelation relation = fusionRelation(data);
    co_await cloud.getEntityRelationService().saveRelation(std::move(relation));
}

}  // namespace client
