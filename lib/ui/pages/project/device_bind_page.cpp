#include "ui/pages/project/device_bind_page.h"

#include "base/async.h"
#include "base/l10n/gen/app_l10n.h"
#include "base/user_text.h"
#include "cloud/service/attribute_service.h"
#include "cloud/service/entity_query_service.h"
#include "cloud/service/entity_relation_service.h"
#include "cloud/thingsboard_client.h"
#include "services/app_services.h"
#include "services/tb_client_service.h"
#include "ui/components/app_bar.h"
#include "ui/components/failure_report.h"
#include "ui/components/screen_dialogs.h"
#include "ui/components/toast.h"
#include "ui/pages/project/device_form_rows.h"
#include "ui/pages/project/floor_plan_box.h"
#include "ui/pages/project/save_outcome.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QVBoxLayout>

#include <algorithm>

namespace client {

namespace {

const QColor kMarkerColour(0x7b, 0x5e, 0xc9);

class BindFailure final : public std::runtime_error, public UserFacingError {
public:
    explicit BindFailure(const QString& text) : std::runtime_error(text.toStdString()), _text(text) {}
    [[nodiscard]] QString userText() const override { return _text; }

private:
    QString _text;
};

cloud::EntityDataQuery deviceQuery(const QString& type, int page)
{
    const cloud::EntityKey name(cloud::EntityKeyType::ENTITY_FIELD, QStringLiteral("name"));
    auto filter = std::make_shared<cloud::DeviceTypeFilter>(QStringList{type});
    cloud::EntityDataPageLink link(DeviceBindPage::kDevicePageSize, page, std::nullopt,
                                   cloud::EntityDataSortOrder(name, cloud::EntityDataSortOrderDirection::ASC), false);
    return cloud::EntityDataQuery(std::move(filter), std::move(link), QList<cloud::EntityKey>{name});
}

QString twoDecimals(double value)
{
    return QString::number(value, 'f', 2);
}

}  // namespace

QStringList bindableDeviceTypes(const SysDictionaries& dictionaries)
{
    const auto metrics = dictionaries.find(QStringLiteral("monitoring-metric"));
    if (metrics == dictionaries.end())
        return {};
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
    std::sort(types.begin(), types.end());
    return types;
}

DeviceBindPage::DeviceBindPage(AppServices& services, ProjectInfo project, QWidget* parent)
    : QWidget(parent), _services(services), _project(std::move(project))
{
    const auto& t = l10n::AppL10n::of();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    _bar = new AppBar(t.boundDeviceTitle(), this);
    outer->addWidget(_bar);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll, 1);
    auto* body = new QWidget(scroll);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(16, 12, 16, 16);
    column->setSpacing(12);

    _header = new QLabel(body);
    _header->setTextFormat(Qt::PlainText);
    column->addWidget(deviceFormHeader(Glyph::image, _header, nullptr, body));
    _map = new FloorPlanBox(services.floorPlanImages(), body);
    _map->setFixedHeight(kMapHeight);
    _map->setCursor(Qt::CrossCursor);
    const FloorPlan* plan = _project.firstFloorPlan();
    const auto size = plan ? plan->imageSize() : std::nullopt;
    _map->setPlan(plan ? plan->publicLink : std::nullopt,
                  size ? std::optional<QSize>(QSize(size->first, size->second)) : std::nullopt);
    column->addWidget(_map);

    auto* card = new QFrame(body);
    card->setObjectName(QStringLiteral("deviceInfoCard"));
    card->setStyleSheet(QStringLiteral("#deviceInfoCard { background: palette(base); border-radius: 8px; }"));
    auto* cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(12, 12, 12, 12);
    auto* note = new QLabel(requiredMarkText(t.requiredMarkBefore(), t.requiredMarkAfter()));
    note->setTextFormat(Qt::RichText);
    cardColumn->addWidget(deviceFormHeader(Glyph::article, new QLabel(t.deviceInfo()), note, card));
    _type = client::deviceSelector(card);
    _device = client::deviceSelector(card);
    cardColumn->addWidget(deviceFormRow(t.deviceTypeLabel(), _type, true, card));
    auto* divider = new QFrame(card);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: #ebeef5;"));
    cardColumn->addWidget(divider);
    cardColumn->addWidget(deviceFormRow(t.boundDeviceTitle(), _device, true, card));
    alignFormLabels(card);
    column->addWidget(card);
    column->addStretch();
    scroll->setWidget(body);

    auto* bottom = new QWidget(this);
    auto* bottomLine = new QVBoxLayout(bottom);
    bottomLine->setContentsMargins(16, 8, 16, 12);
    _bind = new QPushButton(t.bindDevice(), bottom);
    _bind->setMinimumHeight(44);
    bottomLine->addWidget(_bind);
    outer->addWidget(bottom);

    connect(_map, &FloorPlanBox::pressed, this, &DeviceBindPage::updateMarker);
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
    request.startRow = _chosenType ? std::max<int>(0, int(_deviceTypes.indexOf(*_chosenType))) : 0;
    const std::optional<int> row = co_await dialogsFor(this).pickRow(this, request);
    if (!guard || !row || *row < 0 || *row >= _deviceTypes.size())
        co_return;
    const QString type = _deviceTypes.at(*row);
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
    const quint64 query = ++_deviceQuery;
    _loadingDevices = true;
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
            if (!guard || query != _deviceQuery)
                break;
            for (const cloud::EntityData& row : rows.data) {
                const QString name = row.field(QStringLiteral("name")).value_or(QString());
                if (!name.isEmpty())
                    found.append(DeviceChoice{row.entityId(), name});
            }
            if (!rows.hasNext)
                break;
        }
    } catch (const Cancelled&) {
        throw;
    } catch (const std::exception& e) {
        logFailure(QStringLiteral("Error loading devices: "), e, WithStack::no);
        failed = true;
        if (guard && query == _deviceQuery)
            showToast(this, l10n::AppL10n::of().loadDeviceListFailed(), _services.clock(), ToastKind::failure);
    }
    if (!guard)
        co_return;
    if (query == _deviceQuery) {
        if (!failed)
            _devices = std::move(found);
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
    const auto placed = _map->geometry().placeAt(point);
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
    if (!yes || !guard || _binding)
        co_return;
    _setBinding(true);
    const QPointF marker = _marker;
    cloud::ThingsboardClient& cloud = _services.cloud();
    std::exception_ptr failure;
    try {
        cloud::EntityRelation relation(project, device.id, QStringLiteral("Contains"));
        co_await cloud.getEntityRelationService().saveRelation(std::move(relation));
        Json position = Json::object();
        position["x"] = marker.x();
        position["y"] = marker.y();
        Json attributes = Json::object();
        attributes["floorPlanMarker"] = std::move(position);
        const QString scope = QStringLiteral("SERVER_SCOPE");
        const cloud::EntityId entity = device.id;
        const bool written = co_await cloud.getAttributeService().saveEntityAttributesV2(entity, scope, attributes);
        if (!written)
            throw BindFailure(t.markerWriteRefused());
    } catch (const Cancelled&) {
        throw;
    } catch (const std::exception&) {
        failure = std::current_exception();
    }
    endSave(guard ? this : nullptr, _services.clock(),
            SaveTexts{QStringLiteral("Error binding device: "), t.bindFailed(), t.boundSuccessfully()}, failure,
            [this] { _setBinding(false); }, [this] { Q_EMIT bound(); });
}

void DeviceBindPage::_setBinding(bool binding)
{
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
    if (_chosenDevice)
        setSelectorText(_device, _chosenDevice->name, false);
    else
        setSelectorText(_device, _loadingDevices ? t.deviceListLoading() : t.pleaseSelect(), true);
}

void DeviceBindPage::_showMarker()
{
    _header->setText(l10n::AppL10n::of().markerMapHeader(twoDecimals(_marker.x()), twoDecimals(_marker.y())));
    FloorPlanBoxMarker marker;
    marker.id = QStringLiteral("device");
    marker.percent = _marker;
    marker.color = kMarkerColour;
    _map->setMarkers({marker});
}

}  // namespace client
