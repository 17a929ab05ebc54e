#pragma once

// Creates a monitoring point of a project, or edits one: its name, coordinate system,
// marker on the project's first floor plan, bound device, target (camera instruments
// only), metrics and alarm thresholds. When it opens it reads the enabled metrics,
// then loads the project's devices and, when editing, the point's stored values side
// by side. The bottom button saves (point_save.h) and pops the page with true.
//
// A result of a load is applied only while the page is open, a target list only
// while its device is still the selected one. The marker map follows the shared
// floor-plan geometry, band included, so a marker at 100 % stays inside the box.

#include "model/target.h"
#include "services/project/measures_binding.h"
#include "services/project/monitoring_point.h"
#include "services/project/project_info.h"
#include "ui/pages/project/device_form_rows.h"
#include "view_models/point_editor/point_editor_loading.h"
#include "view_models/point_editor/point_save.h"

#include <QList>
#include <QPointF>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

namespace client {

class AppBar;
class AppServices;
class FloorPlanBox;
class ThresholdSetting;
class ThresholdSettingController;

class SaveMonitoringPointPage final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMapHeight = 200;

    SaveMonitoringPointPage(AppServices& services, ProjectInfo project, std::optional<MonitoringPoint> point,
                            QWidget* parent = nullptr);
    ~SaveMonitoringPointPage() override;

    [[nodiscard]] AppBar* appBar() const { return _form.bar; }
    [[nodiscard]] QLabel* mapHeader() const { return _form.header; }
    [[nodiscard]] FloorPlanBox* map() const { return _form.map; }
    [[nodiscard]] QLineEdit* nameField() const { return _name; }
    [[nodiscard]] QRadioButton* localButton() const { return _local; }
    [[nodiscard]] QRadioButton* globalButton() const { return _global; }
    [[nodiscard]] QPushButton* deviceSelector() const { return _device; }
    // Shown only for a camera instrument.
    [[nodiscard]] QWidget* targetRow() const { return _targetRow; }
    [[nodiscard]] QPushButton* targetSelector() const { return _target; }
    // Shown only with a device.
    [[nodiscard]] QWidget* metricsRow() const { return _metricsRow; }
    [[nodiscard]] const QList<QCheckBox*>& metricBoxes() const { return _metricBoxes; }
    // Null while the selected device's type has no metrics.
    [[nodiscard]] ThresholdSetting* thresholdTable() const { return _thresholdTable; }
    [[nodiscard]] QPushButton* saveButton() const { return _save; }

    [[nodiscard]] ThresholdSettingController& thresholds() const { return *_thresholds; }
    [[nodiscard]] const EnabledMetrics& metrics() const { return _metrics; }
    [[nodiscard]] const QList<DevicePickerItem>& devices() const { return _devices; }
    [[nodiscard]] bool isLoadingDevices() const { return _loadingDevices; }
    [[nodiscard]] const std::optional<cloud::PlatformDevice>& selectedDevice() const { return _selectedDevice; }
    [[nodiscard]] const QString& deviceLabel() const { return _deviceLabel; }
    [[nodiscard]] const std::optional<QString>& targetId() const { return _targetId; }
    [[nodiscard]] const std::optional<QString>& previousDeviceId() const { return _previousDeviceId; }
    [[nodiscard]] const QList<Target>& targets() const { return _targets; }
    [[nodiscard]] bool isLoadingTargets() const { return _loadingTargets; }
    [[nodiscard]] const QSet<QString>& selectedCodes() const { return _selectedCodes; }
    [[nodiscard]] QPointF marker() const { return _marker; }
    [[nodiscard]] CoordinateSystem coordinateSystem() const { return _system; }
    [[nodiscard]] bool isSaving() const { return _saving; }
    [[nodiscard]] bool isEditLoading() const { return _editLoading; }

    // The metrics of the selected device's type (none without a device).
    [[nodiscard]] QList<ThresholdMetric> selectedDeviceMetrics() const;
    [[nodiscard]] bool selectedDeviceIsZqn() const;
    [[nodiscard]] QStringList orderedSelectedMetricCodes() const;

    QCoro::Task<> showDevicePicker();
    QCoro::Task<> showTargetPicker();
    QCoro::Task<> handleSave();
    // A press in the map at `point` (map coordinates).
    void updateMarker(QPointF point);

Q_SIGNALS:
    void saved();

private:
    QCoro::Task<> _loadDevices();
    QCoro::Task<> _loadEditData();
    // Fetches the targets of `device` and applies them while it is still selected;
    // true when they were applied.
    QCoro::Task<bool> _loadTargetsOf(cloud::PlatformDevice device);
    void _chooseDevice(const DevicePickerItem& item);
    void _refresh();
    void _rebuildMetrics();
    void _setSaving(bool saving);

    AppServices& _services;
    ProjectInfo _project;
    std::optional<MonitoringPoint> _point;
    EnabledMetrics _metrics;
    ThresholdSettingController* _thresholds;

    std::optional<cloud::PlatformDevice> _selectedDevice;
    QString _deviceLabel;
    QList<DevicePickerItem> _devices;
    bool _loadingDevices = false;
    QSet<QString> _selectedCodes;
    std::optional<QString> _targetId;
    std::optional<QString> _previousDeviceId;
    QList<Target> _targets;
    bool _loadingTargets = false;
    QPointF _marker{10, 10};
    bool _saving = false;
    bool _editLoading = false;
    CoordinateSystem _system = CoordinateSystem::local;
    // Kept across attempts of a new point's save.
    std::shared_ptr<PointSaveProgress> _progress = std::make_shared<PointSaveProgress>();
    std::optional<QString> _shownType;  // the type the metric boxes and table were built for

    MarkerForm _form;
    QLineEdit* _name;
    QRadioButton* _local;
    QRadioButton* _global;
    QPushButton* _device;
    QWidget* _targetRow;
    QPushButton* _target;
    QWidget* _metricsRow;
    QVBoxLayout* _metricsColumn;
    QList<QCheckBox*> _metricBoxes;
    QFrame* _thresholdCard;
    QVBoxLayout* _thresholdColumn;
    ThresholdSetting* _thresholdTable = nullptr;
    QPushButton* _save;
};

}  // namespace client
