#include "ui/pages/project/project_routes.h"

#include "ui/components/placeholder_page.h"
#include "ui/pages/alarm/project_alarm_config_page.h"
#include "ui/pages/project/device_bind_page.h"
#include "ui/pages/project/device_modify_page.h"
#include "ui/pages/project/point_detail_page.h"
#include "ui/pages/project/project_list_page.h"
#include "ui/pages/project/save_monitoring_point_page.h"
#include "ui/pages/project/save_project_page.h"
#include "ui/shell/route_builders.h"

namespace client {

namespace {

// {"projectId", "name", "pointIds": [ids] or absent}, or the ProjectInfo as context.
QWidget* pointDetailScreen(AppServices& services, const shell::ScreenInputs& inputs)
{
    std::optional<ProjectInfo> project;
    if (const auto* given = std::any_cast<ProjectInfo>(&inputs.context)) {
        project = *given;
    } else {
        const Json id = inputs.json.value("projectId", Json());
        const Json name = inputs.json.value("name", Json(""));
        if (!id.is_string() || !name.is_string())
            return nullptr;
        project = ProjectInfo{.id = cloud::AssetId(qs(id.get<std::string>())), .name = qs(name.get<std::string>())};
    }
    std::optional<QStringList> preselected;
    const Json ids = inputs.json.value("pointIds", Json());
    if (ids.is_array()) {
        preselected.emplace();
        for (const Json& each : ids) {
            if (!each.is_string())
                return nullptr;
            preselected->append(qs(each.get<std::string>()));
        }
    } else if (!ids.is_null()) {
        return nullptr;
    }
    return new PointDetailPage(services, std::move(*project), std::move(preselected));
}

QWidget* pointEditorScreen(AppServices& services, const shell::ScreenInputs& inputs)
{
    const auto* given = std::any_cast<PointEditorInputs>(&inputs.context);
    return given ? new SaveMonitoringPointPage(services, given->project, given->point) : nullptr;
}

}  // namespace

shell::AreaRoutes projectRoutes(AppServices& services)
{
    std::vector<shell::Route> routes{
        shell::guarded(shell::servicesPageRoute<ProjectListPage>("project_list", services),
                       shell::loggedInGuard(services)),
    };
    std::vector<shell::ScreenEntry> screens{
        {QStringLiteral("project_editor"),
         [&services](const shell::ScreenInputs& inputs) -> QWidget* {
             const Json id = inputs.json.value("projectId", Json());
             if (!id.is_null() && !id.is_string())
                 return nullptr;
             return new SaveProjectPage(services, id.is_string() ? std::optional<QString>(qs(id.get<std::string>()))
                                                                  : std::nullopt);
         }},
        {QStringLiteral("project_detail"),
         [](const shell::ScreenInputs&) -> QWidget* { return new PlaceholderPage(&l10n::AppL10n::projectDetail); }},
        // Opened with the project (ProjectInfo) as context.
        {QStringLiteral("device_bind"),
         [&services](const shell::ScreenInputs& inputs) -> QWidget* {
             const auto* project = std::any_cast<ProjectInfo>(&inputs.context);
             return project ? new DeviceBindPage(services, *project) : nullptr;
         }},
        // Opened with the device (cloud::PlatformDevice) as context, "projectId" and
        // "displayName" texts (or null).
        {QStringLiteral("device_modify"),
         [&services](const shell::ScreenInputs& inputs) -> QWidget* {
             const auto* device = std::any_cast<cloud::PlatformDevice>(&inputs.context);
             const Json id = inputs.json.value("projectId", Json());
             const Json name = inputs.json.value("displayName", Json());
             if (!device || (!id.is_null() && !id.is_string()) || (!name.is_null() && !name.is_string()))
                 return nullptr;
             return new DeviceModifyPage(
                 services, *device,
                 id.is_string() ? std::optional<cloud::AssetId>(cloud::AssetId(qs(id.get<std::string>()))) : std::nullopt,
                 name.is_string() ? qs(name.get<std::string>()) : QString());
         }},
        // Opened with PointEditorInputs as context; pops with true after a save.
        {QStringLiteral("monitoring_point_editor"),
         [&services](const shell::ScreenInputs& inputs) -> QWidget* { return pointEditorScreen(services, inputs); }},
        {QStringLiteral("SaveMonitoringPointPage"),
         [&services](const shell::ScreenInputs& inputs) -> QWidget* { return pointEditorScreen(services, inputs); }},
        {QStringLiteral("point_detail"),
         [&services](const shell::ScreenInputs& inputs) -> QWidget* { return pointDetailScreen(services, inputs); }},
        {QStringLiteral("project_alarm_config"),
         [&services](const shell::ScreenInputs& inputs) -> QWidget* {
             if (const auto* project = std::any_cast<ProjectInfo>(&inputs.context))
                 return new ProjectAlarmConfigPage(services, *project);
             // By value only: the contacts are read when the page opens.
             const Json id = inputs.json.value("projectId", Json());
             if (!id.is_string() || id.get<std::string>().empty())
                 return nullptr;
             ProjectInfo project{cloud::AssetId(qs(id.get<std::string>())), {}};
             if (const Json name = inputs.json.value("name", Json()); name.is_string())
                 project.name = qs(name.get<std::string>());
             return new ProjectAlarmConfigPage(services, std::move(project));
         }},
    };
    return {std::move(routes), std::move(screens)};
}

}  // namespace client
