/*
 * Builds the monitoring point editor and keeps its widgets in step with the page's state. User
 * actions and finished loads change the state fields and then call _refresh, which writes them
 * back into the widgets. The pickers are coroutines that wait for a wheel dialog, and they check
 * that the page still exists before using the answer. Choosing another device clears the target
 * and the ticked metrics, and only a camera type goes on to fetch targets. Threshold values live
 * in a controller owned by the page, so they survive each rebuild of the table that shows them.
 */
#include "ui/pages/project/save_monitoring_point_page.h"

#include "base/async.h"
#include "base/l10n/gen/app_l10n.h"
#include "services/app_services.h"
#include "services/tb_client_service.h"
#include "ui/components/screen_dialogs.h"
#include "ui/components/toast.h"
#include "ui/pages/alarm/threshold_setting.h"
#include "ui/pages/project/floor_plan_box.h"
#include "view_models/threshold/threshold_setting_controller.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace client {

namespace {

const QColor kMarkerColour(0x2e, 0x6b, 0xde);

}  // namespace

// An existing point switches the titles and the save button to editing and starts the second load.
// The controller is built from _metrics.all, so _metrics must be declared before _thresholds in
// the class: members are initialised in declaration order, not in the order of this list.
SaveMonitoringPointPage::SaveMonitoringPointPage(AppServices& services, ProjectInfo project,
                                                 std::optional<MonitoringPoint> point, QWidget* parent)
    : QWidget(parent),
      _services(services),
      _project(std::move(project)),
      _point(std::move(point)),
      _metrics(loadEnabledMetrics(services.tbClient().sysDictionaries())),
      _thresholds(new ThresholdSettingController(_metrics.all, this))
{
    const auto& t = l10n::AppL10n::of();
    _form = markerForm(this, _point ? t.editMonitoringPointTitle() : t.addMonitoringPointTitle(), _project,
                       services.floorPlanImages(), kMapHeight);

    // The basic information.
    const FormCard info = deviceFormCard(QStringLiteral("pointInfoCard"), _form.body);
    QWidget* basic = info.frame;
    QVBoxLayout* basicColumn = info.column;
    basicColumn->addWidget(requiredFormHeader(Glyph::article, t.projectBasicInfo(), basic));
    _name = new QLineEdit(basic);
    _name->setPlaceholderText(t.enterMonitoringPointName());
    basicColumn->addWidget(deviceFormRow(t.monitoringPointNameLabel(), _name, true, basic));
    auto* systems = new QWidget(basic);
    auto* systemLine = new QHBoxLayout(systems);
    systemLine->setContentsMargins(0, 0, 0, 0);
    // The stored values, the same in every language.
    _local = new QRadioButton(coordinateSystemName(CoordinateSystem::local), systems);
    _global = new QRadioButton(coordinateSystemName(CoordinateSystem::global), systems);
    // Set before the toggled handler is connected, so it does not run during construction.
    _local->setChecked(true);
    systemLine->addWidget(_local);
    systemLine->addWidget(_global);
    systemLine->addStretch();
    basicColumn->addWidget(deviceFormRow(t.coordinateSystemLabel(), systems, false, basic));
    basicColumn->addWidget(deviceFormDivider(basic));
    _device = client::deviceSelector(basic);
    basicColumn->addWidget(deviceFormRow(t.boundDeviceTitle(), _device, false, basic));

    // Holds the target row and the metric boxes, so hiding it without a device hides both. The
    // target row has its own widget because it is also hidden for devices that are not cameras.
    _metricsRow = new QWidget(basic);
    auto* metricsColumn = new QVBoxLayout(_metricsRow);
    metricsColumn->setContentsMargins(0, 0, 0, 0);
    metricsColumn->addWidget(deviceFormDivider(_metricsRow));
    _targetRow = new QWidget(_metricsRow);
    auto* targetColumn = new QVBoxLayout(_targetRow);
    targetColumn->setContentsMargins(0, 0, 0, 0);
    _target = client::deviceSelector(_targetRow);
    targetColumn->addWidget(deviceFormRow(t.monitoringTargetLabel(), _target, false, _targetRow));
    targetColumn->addWidget(deviceFormDivider(_targetRow));
    metricsColumn->addWidget(_targetRow);
    auto* caption = new QLabel(t.monitoringMetricsLabel(), _metricsRow);
    metricsColumn->addWidget(caption);
    // Left empty here; _rebuildMetrics fills it once a device type is known.
    _metricsColumn = new QVBoxLayout;
    metricsColumn->addLayout(_metricsColumn);
    basicColumn->addWidget(_metricsRow);
    alignFormLabels(basic);
    _form.column->addWidget(basic);

    // The alarm thresholds of the selected device's metrics.
    const FormCard thresholds = deviceFormCard(QStringLiteral("pointThresholdCard"), _form.body);
    _thresholdCard = thresholds.frame;
    _thresholdColumn = thresholds.column;
    _thresholdColumn->addWidget(
        deviceFormHeader(Glyph::alarm, new QLabel(t.alarmThresholdSettings()), nullptr, _thresholdCard));
    _form.column->addWidget(_thresholdCard);
    _save = markerFormButton(_form, _point ? t.save() : t.projectAdd());

    connect(_form.map, &FloorPlanBox::pressed, this, &SaveMonitoringPointPage::updateMarker);
    // One connection covers both buttons. They share a parent and are therefore exclusive, so
    // choosing _global switches _local off and arrives here with on == false.
    connect(_local, &QRadioButton::toggled, this, [this](bool on) {
        _system = on ? CoordinateSystem::local : CoordinateSystem::global;
        _refresh();
    });
    connect(_device, &QPushButton::clicked, this, [this] { launch(showDevicePicker(), QStringLiteral("point device")); });
    connect(_target, &QPushButton::clicked, this, [this] { launch(showTargetPicker(), QStringLiteral("point target")); });
    connect(_save, &QPushButton::clicked, this, [this] { launch(handleSave(), QStringLiteral("save point")); });

    // Comes after all widgets exist, since _refresh touches nearly all of them, and before the
    // loads, which call it themselves.
    _refresh();
    launch(_loadDevices(), QStringLiteral("point devices"));
    if (_point)
        launch(_loadEditData(), QStringLiteral("load point"));
}

// Runs while the controller still exists: as a child of the page it is deleted later, by the base
// class destructor.
SaveMonitoringPointPage::~SaveMonitoringPointPage()
{
    _thresholds->dispose();
}

// Empty when no device is selected or its type has no enabled metrics. The order of this list sets
// the order of the check boxes and of orderedSelectedMetricCodes.
QList<ThresholdMetric> SaveMonitoringPointPage::selectedDeviceMetrics() const
{
    if (!_selectedDevice)
        return {};
    const auto found = _metrics.byType.find(_selectedDevice->type);
    return found == _metrics.byType.end() ? QList<ThresholdMetric>() : found->second;
}

bool SaveMonitoringPointPage::selectedDeviceIsZqn() const
{
    return _selectedDevice && isCameraInstrumentType(_selectedDevice->type);
}

// Walks the device's metrics and not the selected codes, so the result has a stable order and
// leaves out codes the device does not offer. With metrics a, b, c and c ticked before a, it gives
// a, c.
QStringList SaveMonitoringPointPage::orderedSelectedMetricCodes() const
{
    QStringList codes;
    for (const ThresholdMetric& metric : selectedDeviceMetrics()) {
        if (_selectedCodes.contains(metric.code))
            codes.append(metric.code);
    }
    return codes;
}

void SaveMonitoringPointPage::updateMarker(QPointF point)
{
    // A press that gives no place on the plan leaves the marker where it was.
    const auto placed = _form.map->geometry().placeAt(point);
    if (!placed)
        return;
    _marker = *placed;
    _refresh();
}

QCoro::Task<> SaveMonitoringPointPage::showDevicePicker()
{
    const LifeGuard guard(this);
    const auto& t = l10n::AppL10n::of();
    if (_loadingDevices) {
        showToast(this, t.deviceListLoadingWait(), _services.clock());
        co_return;
    }
    QList<DevicePickerItem> shown;
    // Devices with a blank display name would be empty rows, so they are left out. From here on a
    // row number counts in this list, not in _devices: if the first of three is blank, row 0 is
    // the second device.
    for (const DevicePickerItem& item : _devices) {
        if (!item.displayName.trimmed().isEmpty())
            shown.append(item);
    }
    if (shown.isEmpty()) {
        showToast(this, t.noProjectDevices(), _services.clock());
        co_return;
    }
    WheelRequest request;
    request.title = t.selectDeviceTitle();
    for (int i = 0; i < shown.size(); ++i) {
        request.options.append(shown[i].displayName);
        // Either id may be missing, so both are tested before they are compared. Without a match
        // the wheel keeps its default start row.
        if (_selectedDevice && _selectedDevice->id && shown[i].device.id &&
            shown[i].device.id->id() == _selectedDevice->id->id())
            request.startRow = i;
    }
    const std::optional<int> row = co_await dialogsFor(this).pickRow(this, request);
    // No row means nothing was chosen. The range test protects the lookup below from a number
    // outside the options.
    if (!guard || !row || *row < 0 || *row >= shown.size())
        co_return;
    const DevicePickerItem chosen = shown.at(*row);
    // Picking the current device again changes nothing, which keeps its target and ticked metrics.
    // If either id is missing the two cannot be matched, and the pick counts as a new device.
    if (_selectedDevice && _selectedDevice->id && chosen.device.id && _selectedDevice->id->id() == chosen.device.id->id())
        co_return;
    // Has to come before the target load, which compares its device with the selected one when the
    // answer arrives.
    _chooseDevice(chosen);
    if (isCameraInstrumentType(chosen.device.type))
        co_await _loadTargetsOf(chosen.device);
}

void SaveMonitoringPointPage::_chooseDevice(const DevicePickerItem& item)
{
    // The thresholds stay: they belong to the metrics, not to the device.
    _selectedDevice = item.device;
    _deviceLabel = item.label;
    _targetId.reset();
    _targets.clear();
    // Set before _refresh, so that a camera's target selector shows the loading text at once.
    _loadingTargets = isCameraInstrumentType(item.device.type);
    _selectedCodes.clear();
    _refresh();
}

// Returns true only if the targets were stored. The device is taken by value because it is needed
// after the wait, when the caller's object or the selection may have changed.
QCoro::Task<bool> SaveMonitoringPointPage::_loadTargetsOf(cloud::PlatformDevice device)
{
    const LifeGuard guard(this);
    QList<Target> targets = co_await fetchTargets(_services.cloud(), device);
    // Drops an answer for a device that is no longer selected. If A is chosen and then B while A's
    // fetch runs, A's targets are ignored and _loadingTargets stays set for B's own load.
    if (!guard || !_selectedDevice || !_selectedDevice->id || !device.id || _selectedDevice->id->id() != device.id->id())
        co_return false;
    _targets = std::move(targets);
    _loadingTargets = false;
    _refresh();
    co_return true;
}

QCoro::Task<> SaveMonitoringPointPage::showTargetPicker()
{
    const LifeGuard guard(this);
    const auto& t = l10n::AppL10n::of();
    if (!_selectedDevice) {
        showToast(this, t.selectDeviceFirst(), _services.clock());
        co_return;
    }
    if (!selectedDeviceIsZqn())
        co_return;
    if (_loadingTargets) {
        showToast(this, t.targetListLoadingWait(), _services.clock());
        co_return;
    }
    // Trimmed, non-blank ids only. The chosen row is looked up in this local list, so skipped
    // targets cannot shift it.
    QStringList ids;
    for (const Target& target : _targets) {
        const QString id = target.targetId.trimmed();
        if (!id.isEmpty())
            ids.append(id);
    }
    if (ids.isEmpty()) {
        showToast(this, t.noDeviceTargets(), _services.clock());
        co_return;
    }
    WheelRequest request;
    request.title = t.targetPickerTitle();
    request.options = ids;
    // indexOf gives -1 for an id that is not listed; max turns that into the first row.
    request.startRow = _targetId ? std::max<int>(0, int(ids.indexOf(_targetId->trimmed()))) : 0;
    const std::optional<int> row = co_await dialogsFor(this).pickRow(this, request);
    if (!guard || !row || *row < 0 || *row >= ids.size())
        co_return;
    _targetId = ids.at(*row);
    _refresh();
}

void SaveMonitoringPointPage::_setSaving(bool saving)
{
    _saving = saving;
    _save->setEnabled(!saving);
}

// Replaces the check boxes and the threshold table with those of the selected device's type.
// Deleting a widget also takes it out of its layout. The pointer is reset because _refresh reads
// it to decide whether the threshold card shows.
void SaveMonitoringPointPage::_rebuildMetrics()
{
    qDeleteAll(_metricBoxes);
    _metricBoxes.clear();
    delete _thresholdTable;
    _thresholdTable = nullptr;
    const QList<ThresholdMetric> metrics = selectedDeviceMetrics();
    for (const ThresholdMetric& metric : metrics) {
        auto* box = new QCheckBox(metric.label, _metricsRow);
        // Lets _refresh find the metric behind a box, since the label is only display text.
        box->setProperty("code", metric.code);
        // The code is captured by value, as the metric list ends with this function. The _refresh
        // in this handler does not delete the box that is sending the signal, because ticking
        // leaves the device type unchanged.
        connect(box, &QCheckBox::toggled, this, [this, code = metric.code](bool on) {
            if (on)
                _selectedCodes.insert(code);
            else
                _selectedCodes.remove(code);
            _refresh();
        });
        _metricsColumn->addWidget(box);
        _metricBoxes.append(box);
    }
    if (!metrics.isEmpty()) {
        _thresholdTable = new ThresholdSetting(*_thresholds, metrics, _thresholdCard);
        _thresholdColumn->addWidget(_thresholdTable);
    }
}

// Writes the whole state into the widgets and can be called at any time after construction. Code
// that changes a shown field has to call it, or the form keeps the old value.
void SaveMonitoringPointPage::_refresh()
{
    const auto& t = l10n::AppL10n::of();
    showFormMarker(_form, _marker, QStringLiteral("point"), kMarkerColour, false);

    {
        // Without the blockers, setting a button would run the toggled handler, which writes
        // _system and calls _refresh again.
        const QSignalBlocker blockLocal(_local);
        const QSignalBlocker blockGlobal(_global);
        _local->setChecked(_system == CoordinateSystem::local);
        _global->setChecked(_system == CoordinateSystem::global);
    }

    if (_selectedDevice) {
        const QString shown = _deviceLabel.isEmpty() ? _selectedDevice->name.trimmed() : _deviceLabel;
        setSelectorText(_device, shown, false);
    } else {
        setSelectorText(_device, _loadingDevices ? t.deviceListLoading() : t.pleaseSelect(), true);
    }
    const QString targetText = _targetId ? _targetId->trimmed() : QString();
    if (!targetText.isEmpty())
        setSelectorText(_target, targetText, false);
    else
        setSelectorText(_target, _loadingTargets ? t.deviceListLoading() : t.pleaseSelect(), true);
    _metricsRow->setVisible(_selectedDevice.has_value());
    _targetRow->setVisible(selectedDeviceIsZqn());

    const std::optional<QString> type = _selectedDevice ? std::optional<QString>(_selectedDevice->type) : std::nullopt;
    // Boxes and table depend on the device type alone, so they are rebuilt only when it changes.
    // Going from one device to another of the same type keeps the widgets, and the loop below just
    // updates the ticks.
    if (type != _shownType) {
        _shownType = type;
        _rebuildMetrics();
    }
    for (QCheckBox* box : _metricBoxes) {
        // Blocked so that restoring a tick is not taken for a click, which would change
        // _selectedCodes and re-enter this function.
        const QSignalBlocker block(box);
        box->setChecked(_selectedCodes.contains(box->property("code").toString()));
    }
    _thresholdCard->setVisible(_thresholdTable != nullptr);
}

}  // namespace client
