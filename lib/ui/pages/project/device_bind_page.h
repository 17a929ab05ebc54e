#pragma once

// Adds a platform device to a project: the user picks a device type (every type the
// "monitoring-metric" options name), one device of that type, places its marker on
// the project's floor plan with a press, and binds. Binding saves the relation
// project "Contains" device, then the device's `floorPlanMarker`; a refused marker
// write is a failure like a failed relation save (a retry is safe: the relation save
// replaces). A device another project already contains gets a second "Contains"
// relation: moving a device between projects is the device edit page's job.
// Pops with true after a bind (and emits bound()).

#include "cloud/model/entity_id.h"
#include "services/project/project_info.h"
#include "services/sys_dictionaries.h"
#include "ui/pages/project/device_form_rows.h"

#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QLabel;
class QPushButton;

namespace client {

class AppBar;
class AppServices;
class FloorPlanBox;

struct DeviceChoice {
    cloud::EntityId id;
    QString name;  // never empty
};

// Every device type the dictionary "monitoring-metric" names, enabled options or not,
// once each, in ascending text order.
[[nodiscard]] QStringList bindableDeviceTypes(const SysDictionaries& dictionaries);

class DeviceBindPage final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDevicePageSize = 50;
    static constexpr int kMapHeight = 200;

    DeviceBindPage(AppServices& services, ProjectInfo project, QWidget* parent = nullptr);

    [[nodiscard]] AppBar* appBar() const { return _form.bar; }
    [[nodiscard]] QLabel* mapHeader() const { return _form.header; }
    [[nodiscard]] FloorPlanBox* map() const { return _form.map; }
    [[nodiscard]] QPushButton* typeSelector() const { return _type; }
    [[nodiscard]] QPushButton* deviceSelector() const { return _device; }
    [[nodiscard]] QPushButton* bindButton() const { return _bind; }

    [[nodiscard]] const QStringList& deviceTypes() const { return _deviceTypes; }
    [[nodiscard]] const QList<DeviceChoice>& devices() const { return _devices; }
    [[nodiscard]] const std::optional<QString>& chosenType() const { return _chosenType; }
    [[nodiscard]] const std::optional<DeviceChoice>& chosenDevice() const { return _chosenDevice; }
    [[nodiscard]] bool isLoadingDevices() const { return _loadingDevices; }
    [[nodiscard]] bool isBinding() const { return _binding; }
    [[nodiscard]] QPointF marker() const { return _marker; }

    QCoro::Task<> showDeviceTypePicker();
    QCoro::Task<> showDevicePicker();
    QCoro::Task<> handleBind();
    // A press in the map at `point` (map coordinates).
    void updateMarker(QPointF point);

Q_SIGNALS:
    void bound();
    // A device query ended (applied or dropped as stale).
    void devicesLoaded();

private:
    QCoro::Task<> _loadDevices(QString type);
    void _showType();
    void _showDevice();
    void _showMarker();
    void _setBinding(bool binding);

    AppServices& _services;
    ProjectInfo _project;
    QStringList _deviceTypes;
    QList<DeviceChoice> _devices;
    std::optional<QString> _chosenType;
    std::optional<DeviceChoice> _chosenDevice;
    bool _loadingDevices = false;
    bool _binding = false;
    quint64 _deviceQuery = 0;  // only the newest query's list is applied
    QPointF _marker{10, 10};

    MarkerForm _form;
    QPushButton* _type;
    QPushButton* _device;
    QPushButton* _bind;
};

}  // namespace client
