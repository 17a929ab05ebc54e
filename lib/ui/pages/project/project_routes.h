#pragma once

// Projects, for a logged-in user: the list route and the screens it opens
// ("project_editor" with {"projectId": id or null}; "project_detail" and
// "project_alarm_config" with the ProjectInfo as context, placeholders until built;
// "point_detail" with {"projectId", "name", "pointIds": [ids] or absent} or the
// ProjectInfo as context).

#include "ui/shell/screen_factory.h"

namespace client {

class AppServices;

[[nodiscard]] shell::AreaRoutes projectRoutes(AppServices& services);

}  // namespace client
