#pragma once

// Projects, for a logged-in user: the list route and the screens it opens
// ("project_editor" with {"projectId": id or null}; "project_detail" and
// "project_alarm_config" with the ProjectInfo as context; "project_data_center"
// with {"projectId": id}, the project's folder of the data center;
// "point_detail" with {"projectId", "name", "pointIds": [ids] or absent} or the
// ProjectInfo as context; "monitoring_point_editor" with PointEditorInputs as
// context; "asset_manage" and "alarm_center" with the ProjectInfo as context;
// "alarm_center" and "alarm_contacts" also with {"projectId", "name"}).

#include "services/project/monitoring_point.h"
#include "services/project/project_info.h"
#include "ui/shell/screen_factory.h"

#include <optional>

namespace client {

class AppServices;

// The point editor's context: the project, and the point when it edits one.
struct PointEditorInputs {
    ProjectInfo project;
    std::optional<MonitoringPoint> point;
};

[[nodiscard]] shell::AreaRoutes projectRoutes(AppServices& services);

}  // namespace client
