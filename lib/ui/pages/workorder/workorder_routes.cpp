/*
 * Registers the list page as a guarded route, and the editor and detail pages as screens built
 * from the caller's inputs. Both builders check those inputs first and return null instead of a
 * page when they do not fit. The two names of a screen share one builder, so they behave alike.
 */
#include "ui/pages/workorder/workorder_routes.h"

#include "ui/pages/workorder/save_workorder_page.h"
#include "ui/pages/workorder/workorder_detail_page.h"
#include "ui/pages/workorder/workorder_list_page.h"
#include "ui/shell/route_builders.h"

namespace client {

namespace {

// Null for inputs of the wrong kinds.
QWidget* buildEditor(AppServices& services, const shell::ScreenInputs& inputs)
{
    const Json id = inputs.json.value("workorderId", Json());
    const Json draft = inputs.json.value("draft", Json());
    // A missing key reads as null and counts as not given, so {} opens the editor with neither
    // value, while a workorderId of 7 is refused.
    if ((!id.is_null() && !id.is_string()) || (!draft.is_null() && !draft.is_object()))
        return nullptr;
    std::optional<WorkorderSaveDraft> start;
    try {
        if (draft.is_object())
            start = WorkorderSaveDraft::fromJson(draft);
    } catch (const JsonError&) {
        return nullptr;
    }
    return new SaveWorkorderPage(services, id.is_string() ? std::optional<QString>(qs(id.get<std::string>())) : std::nullopt,
                                 std::move(start));
}

// Null without a work order as the context.
QWidget* buildDetail(AppServices& services, const shell::ScreenInputs& inputs)
{
    // The pointer form of any_cast gives null for an empty or differently typed context instead of
    // throwing.
    const auto* workorder = std::any_cast<cloud::Workorder>(&inputs.context);
    return workorder ? new WorkorderDetailPage(services, *workorder) : nullptr;
}

}  // namespace

shell::AreaRoutes workorderRoutes(AppServices& services)
{
    std::vector<shell::Route> routes{
        shell::guarded(shell::servicesPageRoute<WorkorderListPage>("workorder", services),
                       shell::loggedInGuard(services)),
    };
    // Both builders refer to the services, which must outlive the returned table.
    const auto editor = [&services](const shell::ScreenInputs& inputs) { return buildEditor(services, inputs); };
    const auto detail = [&services](const shell::ScreenInputs& inputs) { return buildDetail(services, inputs); };
    std::vector<shell::ScreenEntry> screens{
        {QStringLiteral("workorder_editor"), editor},
        {QStringLiteral("SaveWorkorderPage"), editor},
        {QStringLiteral("workorder_detail"), detail},
        {QStringLiteral("WorkorderDetailPage"), detail},
    };
    return {std::move(routes), std::move(screens)};
}

}  // namespace client
