/*
 * Builds the route and screen tables for the project area. Each screen entry pairs a name with a
 * builder that the factory calls later with its inputs; the builder returns a new page, or null
 * when the inputs lack the shape that page needs. Builders differ in what they accept: some take
 * only a typed context object, some only JSON values, and those going through projectFrom take
 * either. The builders hold the services by reference, so the services must outlive the returned
 * tables.
 */
#include "ui/pages/project/project_routes.h"

#include "ui/pages/alarm/alarm_center_page.h"
#include "ui/pages/alarm/alarm_contacts_page.h"
#include "ui/pages/alarm/project_alarm_config_page.h"
#include "ui/pages/data_center/data_center_page.h"
#include "ui/pages/project/asset_manage_page.h"
#include "ui/pages/project/device_bind_page.h"
#include "ui/pages/project/device_modify_page.h"
#include "ui/pages/project/point_detail_page.h"
#include "ui/pages/project/project_detail_page.h"
#include "ui/pages/project/project_list_page.h"
#include "ui/pages/project/save_monitoring_point_page.h"
#include "ui/pages/project/save_project_page.h"
#include "ui/shell/route_builders.h"

namespace client {

namespace {

// The ProjectInfo as context, or {"projectId": a non-empty id, "name": text or absent}.
std::optional<ProjectInfo> projectFrom(const shell::ScreenInputs& inputs)
{
    // The pointer form of any_cast gives null for an empty context or one of another type instead
    // of throwing. A ProjectInfo in the context wins, and the JSON is then not looked at.
    if (const auto* project = std::any_cast<ProjectInfo>(&inputs.context))
        return *project;
    // An absent name becomes empty text, but a name that is present and not text refuses the whole
    // input. {"projectId": "p1"} gives a project with an empty name, while {"projectId": "p1",
    // "name": null} gives nothing.
    const Json id = inputs.json.value("projectId", Json());
    const Json name = inputs.json.value("name", Json(""));
    if (!id.is_string() || id.get<std::string>().empty() || !name.is_string())
        return std::nullopt;
    return ProjectInfo{cloud::AssetId(qs(id.get<std::string>())), qs(name.get<std::string>())};
}

// The project as projectFrom takes it, and "pointIds": [ids] or absent.
QWidget* pointDetailScreen(AppServices& services, const shell::ScreenInputs& inputs)
{
    std::optional<ProjectInfo> project = projectFrom(inputs);
    if (!project)
        return nullptr;
    // Three cases reach the page: no list when "pointIds" is absent or null, an empty list for [],
    // and the given ids otherwise. The optional keeps the first two apart.
    std::optional<QStringList> preselected;
    const Json ids = inputs.json.value("pointIds", Json());
    if (ids.is_array()) {
        // Emplaced before the loop so that an empty array still arrives as a list that is present.
        preselected.emplace();
        for (const Json& each : ids) {
            // One element that is not text refuses the screen; the ids read so far are dropped
            // with it.
            if (!each.is_string())
                return nullptr;
            preselected->append(qs(each.get<std::string>()));
        }
    } else if (!ids.is_null()) {
        // A value that is neither an array nor null, such as a single text "a", is refused and not
        // treated as a list of one.
        return nullptr;
    }
    return new PointDetailPage(services, std::move(*project), std::move(preselected));
}

// Reads only the typed context, never the JSON, because a MonitoringPoint travels as a value. A
// given context without a point opens the editor for a new one. Both editor names below end here,
// so they accept the same inputs.
QWidget* pointEditorScreen(AppServices& services, const shell::ScreenInputs& inputs)
{
    const auto* given = std::any_cast<PointEditorInputs>(&inputs.context);
    return given ? new SaveMonitoringPointPage(services, given->project, given->point) : nullptr;
}

}  // namespace

// The lambdas run long after this function has returned. They may therefore capture the services
// reference, whose target lives on, but no local of this function.
shell::AreaRoutes projectRoutes(AppServices& services)
{
    std::vector<shell::Route> routes{
        shell::guarded(shell::servicesPageRoute<ProjectListPage>("project_list", services),
                       shell::loggedInGuard(services)),
    };
    // Kept as a named lambda because two screen names share it; a change here reaches both
    // entries. The same holds for the next two builders.
    const auto alarmCenter = [&services](const shell::ScreenInputs& inputs) -> QWidget* {
        const auto project = projectFrom(inputs);
        return project ? new AlarmCenterPage(services, *project) : nullptr;
    };
    const auto alarmContacts = [&services](const shell::ScreenInputs& inputs) -> QWidget* {
        const auto project = projectFrom(inputs);
        return project ? new AlarmConfigurePage(services, *project) : nullptr;
    };
    const auto assetManage = [&services](const shell::ScreenInputs& inputs) -> QWidget* {
        const auto project = projectFrom(inputs);
        return project ? new AssetManagePage(services, *project) : nullptr;
    };
    // Some pages are listed twice, under a lower-case name and under a class-like one. Both names
    // of a pair must keep the same builder, or callers would get different behaviour for the same
    // page.
    std::vector<shell::ScreenEntry> screens{
        {QStringLiteral("asset_manage"), assetManage},
        {QStringLiteral("AssetManagePage"), assetManage},
        {QStringLiteral("project_editor"),
         [&services](const shell::ScreenInputs& inputs) -> QWidget* {
             // An absent or null id opens the editor without one, and a text is passed on as the
             // id. Anything else, such as the number 7, is refused.
             const Json id = inputs.json.value("projectId", Json());
             if (!id.is_null() && !id.is_string())
                 return nullptr;
             return new SaveProjectPage(services, id.is_string() ? std::optional<QString>(qs(id.get<std::string>()))
                                                                  : std::nullopt);
         }},
        {QStringLiteral("project_detail"),
         [&services](const shell::ScreenInputs& inputs) -> QWidget* {
             const auto project = projectFrom(inputs);
             return project ? new ProjectDetailPage(services, *project) : nullptr;
         }},
        // The project's own folder of the data center, {"projectId": id}.
        {QStringLiteral("project_data_center"),
         [&services](const shell::ScreenInputs& inputs) -> QWidget* {
             // The id is required here: absent and null both fail the text test, unlike in
             // "project_editor".
             const Json id = inputs.json.value("projectId", Json());
             if (!id.is_string())
                 return nullptr;
             return new DataCenterPage(services, true, qs(id.get<std::string>()));
         }},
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
             // The device is required, while id and name may each be absent or null. With a device
             // and {"displayName": "D"} the page gets no project id and the name "D"; with
             // {"displayName": 5} it is refused.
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
             // Parsed here and not through projectFrom, which is stricter about the name.
             // {"projectId": "p1", "name": 5} opens this page with an empty name, where
             // projectFrom would refuse it. The id must be non-empty in both.
             if (!id.is_string() || id.get<std::string>().empty())
                 return nullptr;
             ProjectInfo project{cloud::AssetId(qs(id.get<std::string>())), {}};
             if (const Json name = inputs.json.value("name", Json()); name.is_string())
                 project.name = qs(name.get<std::string>());
             return new ProjectAlarmConfigPage(services, std::move(project));
         }},
        {QStringLiteral("alarm_center"), alarmCenter},
        {QStringLiteral("AlarmCenterPage"), alarmCenter},
        {QStringLiteral("alarm_contacts"), alarmContacts},
        {QStringLiteral("AlarmConfigurePage"), alarmContacts},
    };
    return {std::move(routes), std::move(screens)};
}

}  // namespace client
