#pragma once

// A project's asset management: its bound instruments and its monitoring points on
// two tabs that live side by side (switching reloads nothing), one search field
// whose trimmed, lower-cased text filters both, and a create button that follows
// the tab: "device_bind" on the device tab, "monitoring_point_editor" without a point
// on the other, each with the project; a true result reloads only that tab.

#include "services/project/project_info.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace client {

class AppBar;
class AppServices;
class DeviceManageTab;
class PointManageTab;

class AssetManagePage final : public QWidget {
    Q_OBJECT
public:
    enum class Tab { device, monitoringPoint };

    AssetManagePage(AppServices& services, ProjectInfo project, QWidget* parent = nullptr);

    [[nodiscard]] Tab currentTab() const { return _tab; }
    [[nodiscard]] const QString& keyword() const { return _keyword; }
    [[nodiscard]] int deviceReloadCount() const { return _deviceReloads; }
    [[nodiscard]] int pointReloadCount() const { return _pointReloads; }

    [[nodiscard]] AppBar* appBar() const { return _bar; }
    [[nodiscard]] QPushButton* devicesSegment() const { return _devicesSegment; }
    [[nodiscard]] QPushButton* pointsSegment() const { return _pointsSegment; }
    [[nodiscard]] QPushButton* createButton() const { return _create; }
    [[nodiscard]] QLineEdit* searchField() const { return _search; }
    [[nodiscard]] DeviceManageTab* deviceTab() const { return _deviceTab; }
    [[nodiscard]] PointManageTab* pointTab() const { return _pointTab; }

    void selectTab(Tab tab);
    QCoro::Task<> handleCreateAction();

protected:
    void changeEvent(QEvent* event) override;

private:
    void _rebuild();
    void _retranslate();

    AppServices& _services;
    ProjectInfo _project;
    Tab _tab = Tab::device;
    QString _keyword;
    int _deviceReloads = 0;
    int _pointReloads = 0;

    AppBar* _bar;
    QPushButton* _devicesSegment;
    QPushButton* _pointsSegment;
    QPushButton* _create;
    QLineEdit* _search;
    QStackedWidget* _stack;
    DeviceManageTab* _deviceTab;
    PointManageTab* _pointTab;
};

}  // namespace client
