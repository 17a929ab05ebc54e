#pragma once

// Work orders, for a logged-in user, and the work-order editor other screens push
// ("workorder_editor", also reachable by its class name "SaveWorkorderPage") with
// the inputs {"workorderId": text, "draft": WorkorderSaveDraft::toJson()}, both
// optional; and the detail of one work order ("workorder_detail", also
// "WorkorderDetailPage") with the cloud::Workorder as its context.

#include "ui/shell/screen_factory.h"

namespace client {

class AppServices;

[[nodiscard]] shell::AreaRoutes workorderRoutes(AppServices& services);

}  // namespace client
