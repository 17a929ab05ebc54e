/*
 * Runs a form in which a device type decides which devices can be chosen, and the chosen device
 * and a marker position are then written to the platform. Picking a new type clears the device and
 * starts a paged query, and a query counter lets a newer query overrule an older one. The pickers,
 * the query and the binding are coroutines, so after a wait they test a LifeGuard before they
 * touch the page's members. The _show methods copy the state into the widgets and have to be
 * called after it changes.
 */
#include "ui/pages/project/device_bind_page.h"

#include "base/async.h"
#include "base/l10n/gen/app_l10n.h"
#include "cloud/service/entity_query_service.h"
#include "cloud/service/entity_relation_service.h"
#include "cloud/thingsboard_client.h"
#include "services/app_services.h"
#include "services/tb_client_service.h"
#include "ui/components/failure_report.h"
#include "ui/components/screen_dialogs.h"
#include "ui/components/toast.h"
#include "ui/pages/project/floor_plan_box.h"
#include "ui/pages/project/save_outcome.h"

#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

#include <algorithm>

namespace client {

namespace {

const QColor kMarkerColour(0x7b, 0x5e, 0xc9);

// Pages count from 0. The ascending name order goes with the request for each page, so the joined
// pages list the devices by name without a sort here.
cloud::EntityDataQuery deviceQuery(const QString& type, int page)
{
    const cloud::EntityKey name(cloud::EntityKeyType::ENTITY_FIELD, QStringLiteral("name"));
    auto filter = std::make_shared<cloud::DeviceTypeFilter>(QStringList{type});
    cloud::EntityDataPageLink link(DeviceBindPage::kDevicePageSize, page, std::nullopt,
                                   cloud::EntityDataSortOrder(name, cloud::EntityDataSortOrderDirection::ASC), false);
    return cloud::EntityDataQuery(std::move(filter), std::move(link), QList<cloud::EntityKey>{name});
}

}  // namespace

QStringList bindableDeviceTypes(const SysDictionaries& dictionaries)
{
    // A missing dictionary gives an empty list, which showDeviceTypePicker() answers with a toast.
    const auto metrics = dictionaries.find(QStringLiteral("monitoring-metric"));
    if (metrics == dictionaries.end())
        return {};
    // The set finds repeats and the list holds the result: options naming B, A and then A, C give
    // A, B, C after the sort.
    QSet<QString> seen;
    QStringList types;
    for (const SysDictOption& option : metrics->second) {
        if (!option.metadata || !option.metadata->deviceTypes)
            continue;
        for (const QString& type : *option.metadata->deviceTypes) {
            if (!seen.contains(type)) {
                seen.insert(type);
                types.append(type);
            }
        }
    }
    // QString's own order compares character codes and ignores the locale, so "Zeta" comes before
    // "alpha".
    std::sort(types.begin(), types.end());
    return types;
}

DeviceBindPage::DeviceBindPage(AppServices& services, ProjectInfo project, QWidget* parent)
    : QWidget(parent), _services(services), _project(std::move(project))
{
    const auto& t = l10n::AppL10n::of();
    // The form comes first because the card needs its body as parent and its column to sit in.
    _form = markerForm(this, t.boundDeviceTitle(), _project, services.floorPlanImages(), kMapHeight);
    const FormCard card = deviceFormCard(QStringLiteral("deviceInfoCard"), _form.body);
    card.column->addWidget(requiredFormHeader(Glyph::article, t.deviceInfo(), card.frame));
    // The qualified name is needed: inside the class, the member deviceSelector() hides the free
    // function that builds the field.
    _type = client::deviceSelector(card.frame);
    _device = client::deviceSelector(card.frame);
    card.column->addWidget(deviceFormRow(t.deviceTypeLabel(), _type, true, card.frame));
    card.column->addWidget(deviceFormDivider(card.frame));
    card.column->addWidget(deviceFormRow(t.boundDeviceTitle(), _device, true, card.frame));
    // Called after both rows are in the card, as it measures the labels it finds there.
    alignFormLabels(card.frame);
    _form.column->addWidget(card.frame);
    _bind = markerFormButton(_form, t.bindDevice());

    connect(_form.map, &FloorPlanBox::pressed, this, &DeviceBindPage::updateMarker);
    connect(_type, &QPushButton::clicked, this, [this] { launch(showDeviceTypePicker(), QStringLiteral("device type")); });
    connect(_device, &QPushButton::clicked, this, [this] { launch(showDevicePicker(), QStringLiteral("device")); });
    connect(_bind, &QPushButton::clicked, this, [this] { launch(handleBind(), QStringLiteral("bind device")); });

    // Read once: a dictionary loaded later is not offered until the page opens again.
    _deviceTypes = bindableDeviceTypes(services.tbClient().sysDictionaries());
    _showType();
    _showDevice();
    _showMarker();
}

QCoro::Task<> DeviceBindPage::showDeviceTypePicker()
{
    const LifeGuard guard(this);
    const auto& t = l10n::AppL10n::of();
    if (_deviceTypes.isEmpty()) {
        showToast(this, t.noDeviceTypes(), _services.clock());
        co_return;
    }
    WheelRequest request;
    request.title = t.selectDeviceTypeTitle();
    request.options = _deviceTypes;
    // indexOf() gives -1 for a type that is not in the list; max() turns that into the first row.
    request.startRow = _chosenType ? std::max<int>(0, int(_deviceTypes.indexOf(*_chosenType))) : 0;
    const std::optional<int> row = co_await dialogsFor(this).pickRow(this, request);
    // The guard is tested first because the page may be destroyed while the picker is open, and
    // _deviceTypes would go with it.
    if (!guard || !row || *row < 0 || *row >= _deviceTypes.size())
        co_return;
    const QString type = _deviceTypes.at(*row);
    // Choosing the same type again keeps the chosen device and the list, and sends no query.
    if (type == _chosenType)
        co_return;
    _chosenType = type;
    _chosenDevice.reset();
    _showType();
    co_await _loadDevices(type);
}

QCoro::Task<> DeviceBindPage::_loadDevices(QString type)
{
    const LifeGuard guard(this);
    // Takes a number for this query. A later call raises _deviceQuery, and the mismatch tells this
    // one that its result is out of date.
    const quint64 query = ++_deviceQuery;
    _loadingDevices = true;
    // The old type's devices go before the first wait, so they cannot be picked under the new
    // type.
    _devices.clear();
    _chosenDevice.reset();
    _showDevice();
    QList<DeviceChoice> found;
    bool failed = false;
    try {
        cloud::EntityQueryService& queries = _services.cloud().getEntityQueryService();
        for (int page = 0;; ++page) {
            cloud::EntityDataQuery request = deviceQuery(type, page);
            const cloud::PageData<cloud::EntityData> rows = co_await queries.findEntityDataByQuery(std::move(request));
            // Stops paging once the page is gone or a newer query runs. The part read so far is
            // dropped, since the same tests below keep it out of _devices. The guard comes first
            // because _deviceQuery is a member.
            if (!guard || query != _deviceQuery)
                break;
            for (const cloud::EntityData& row : rows.data) {
                // Rows without a name are left out, which keeps DeviceChoice::name non-empty.
                const QString name = row.field(QStringLiteral("name")).value_or(QString());
                if (!name.isEmpty())
                    found.append(DeviceChoice{row.entityId(), name});
            }
            // With 120 devices and 50 to a page, pages 0, 1 and 2 bring 50, 50 and 20 rows, and
            // the last one ends the loop.
            if (!rows.hasNext)
                break;
        }
    } catch (const Cancelled&) {
        // A cancellation goes on to the caller without a log line or a toast.
        throw;
    } catch (const std::exception& e) {
        logFailure(QStringLiteral("Error loading devices: "), e, WithStack::no);
        failed = true;
        // The failure is logged in any case, but the toast is shown just for the newest query, as
        // the user has moved on from an older type.
        if (guard && query == _deviceQuery)
            showToast(this, l10n::AppL10n::of().loadDeviceListFailed(), _services.clock(), ToastKind::failure);
    }
    if (!guard)
        co_return;
    if (query == _deviceQuery) {
        // After a failure on a later page the rows already found are not applied: the list stays
        // empty, as it was cleared at the start.
        if (!failed)
            _devices = std::move(found);
        // An outdated query must leave this flag alone, because the newer query is still loading.
        _loadingDevices = false;
        _showDevice();
    }
    Q_EMIT devicesLoaded();
}

QCoro::Task<> DeviceBindPage::showDevicePicker()
{
    const LifeGuard guard(this);
    const auto& t = l10n::AppL10n::of();
    if (!_chosenType) {
        showToast(this, t.selectDeviceTypeFirst(), _services.clock());
        co_return;
    }
    // Tested before the empty list: _devices is empty during a load, so the other order would
    // report that there are no devices.
    if (_loadingDevices) {
        showToast(this, t.deviceListLoadingWait(), _services.clock());
        co_return;
    }
    if (_devices.isEmpty()) {
        showToast(this, t.noBindableDevices(), _services.clock());
        co_return;
    }
    WheelRequest request;
    request.title = t.selectDeviceTitle();
    for (int i = 0; i < _devices.size(); ++i) {
        request.options.append(_devices[i].name);
        // Compares the ids, not the names, since two devices may share a name.
        if (_chosenDevice && _devices[i].id.id() == _chosenDevice->id.id())
            request.startRow = i;
    }
    // The list the picker shows: a query ending meanwhile must not shift the rows.
    const QList<DeviceChoice> shown = _devices;
    const std::optional<int> row = co_await dialogsFor(this).pickRow(this, request);
    if (!guard || !row || *row < 0 || *row >= shown.size())
        co_return;
    _chosenDevice = shown.at(*row);
    _showDevice();
}

void DeviceBindPage::updateMarker(QPointF point)
{
    const auto placed = _form.map->geometry().placeAt(point);
    // A press that gives no position on the plan leaves the marker where it was.
    if (!placed)
        return;
    _marker = *placed;
    _showMarker();
}

QCoro::Task<> DeviceBindPage::handleBind()
{
    if (_binding)
        co_return;
    const LifeGuard guard(this);
    const auto& t = l10n::AppL10n::of();
    if (!_chosenType) {
        showToast(this, t.selectBindDeviceType(), _services.clock());
        co_return;
    }
    if (!_chosenDevice) {
        showToast(this, t.selectDeviceToBind(), _services.clock());
        co_return;
    }
    // What the user confirms is what is written, whatever changes while it runs.
    const DeviceChoice device = *_chosenDevice;
    const cloud::AssetId project = _project.id;
    ConfirmRequest request;
    request.title = t.confirmBindTitle();
    request.message = t.confirmBindText(device.name, _project.name);
    request.cancelText = t.cancel();
    request.confirmText = t.confirm();
    const bool yes = co_await dialogsFor(this).confirm(this, request);
    // _binding is tested again because it is still false while the dialog is open. Two calls can
    // both reach the dialog, and this stops the second from saving while the first one does.
    if (!yes || !guard || _binding)
        co_return;
    _setBinding(true);
    // Copied after the confirmation and before the first save, so a press during the save moves
    // the drawn marker but not the written one.
    const QPointF marker = _marker;
    cloud::ThingsboardClient& cloud = _services.cloud();
    std::exception_ptr failure;
    try {
        cloud::EntityRelation relation(project, device.id, QStringLiteral("Contains"));
        // The relation goes first: if it fails, the exception skips the marker write. If the
        // marker write fails, the relation is already saved.
        co_await cloud.getEntityRelationService().saveRelation(std::move(relation));
        Json position = Json::object();
        position["x"] = marker.x();
        position["y"] = marker.y();
        Json attributes = Json::object();
        // An untouched marker is written as x 10 and y 10, the starting value of _marker.
        attributes["floorPlanMarker"] = std::move(position);
        co_await saveServerAttributes(cloud, device.id, std::move(attributes), t.markerWriteRefused());
    } catch (const Cancelled&) {
        throw;
    } catch (const std::exception&) {
        // Kept so that both outcomes go through the one endSave() call below; it stays null on
        // success.
        failure = std::current_exception();
    }
    // A destroyed page is passed as null. Both callbacks capture the page, so they may run only
    // while it lives.
    endSave(guard ? this : nullptr, _services.clock(),
            SaveTexts{QStringLiteral("Error binding device: "), t.bindFailed(), t.boundSuccessfully()}, failure,
            [this] { _setBinding(false); }, [this] { Q_EMIT bound(); });
}

void DeviceBindPage::_setBinding(bool binding)
{
    // The flag stops handleBind() called from code, and the disabled button stops clicks; they
    // change together here.
    _binding = binding;
    _bind->setEnabled(!binding);
}

void DeviceBindPage::_showType()
{
    const auto& t = l10n::AppL10n::of();
    setSelectorText(_type, _chosenType.value_or(t.pleaseSelect()), !_chosenType);
}

void DeviceBindPage::_showDevice()
{
    const auto& t = l10n::AppL10n::of();
    // A chosen device wins over the loading text, which is why _loadDevices() resets the choice
    // before it calls this.
    if (_chosenDevice)
        setSelectorText(_device, _chosenDevice->name, false);
    else
        setSelectorText(_device, _loadingDevices ? t.deviceListLoading() : t.pleaseSelect(), true);
}

void DeviceBindPage::_showMarker()
{
    showFormMarker(_form, _marker, QStringLiteral("device"), kMarkerColour, true);
}

}  // namespace client
