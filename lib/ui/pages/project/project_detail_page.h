#pragma once

// The screen of one monitoring project: its name in the bar over its data tab. On
// opening it shows the given project at once, reloads it from the platform (the
// reloaded one replaces it; a failure keeps it and says "Failed to load project
// info"), raises the reload count either way, which makes the tab load its marks
// again, and then counts the project's active unacknowledged alarms once ("Failed to
// load alarms" on failure, the count kept).

#include "services/project/project_info.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

namespace client {

class AppBar;
class AppServices;
class DataTab;

class ProjectDetailPage final : public QWidget {
    Q_OBJECT
public:
    ProjectDetailPage(AppServices& services, ProjectInfo project, QWidget* parent = nullptr);

    [[nodiscard]] const ProjectInfo& project() const { return _project; }
    [[nodiscard]] qint64 activeUnackAlarmCount() const { return _activeUnackAlarmCount; }
    [[nodiscard]] int reloadCount() const { return _reloadCount; }
    [[nodiscard]] AppBar* appBar() const { return _bar; }
    [[nodiscard]] DataTab* dataTab() const { return _tab; }

Q_SIGNALS:
    // The project reload and the alarm count after it are both done.
    void loaded();

private:
    QCoro::Task<> _loadProject();
    QCoro::Task<> _loadActiveUnackAlarmCount();
    void _show();

    AppServices& _services;
    ProjectInfo _project;
    qint64 _activeUnackAlarmCount = 0;
    int _reloadCount = 0;
    AppBar* _bar;
    DataTab* _tab;
};

}  // namespace client
