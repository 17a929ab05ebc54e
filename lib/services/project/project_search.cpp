/*
 * Narrows the project list to a typed search: one function tests a single project, the other runs
 * it over a list.
 */
#include "services/project/project_search.h"

#include "model/monitoring_type.h"
#include "services/project/project_info.h"

namespace client {

bool projectMatchesSearch(const ProjectInfo& project, const QString& search, const l10n::AppL10n& t)
{
    const QString needle = search.trimmed().toLower();
    if (needle.isEmpty())
        return true;
    const auto has = [&needle](const QString& text) { return text.toLower().contains(needle); };
    // The label is searched as well as the stored text, so a project is found by raw value or
    // displayed wording. A missing type still gets a label lookup.
    return has(project.name) || (project.monitoringType && has(*project.monitoringType)) ||
           has(monitoringTypeLabel(t, monitoringTypeCodeFromStoredValue(project.monitoringType))) ||
           (project.location && has(*project.location));
}

QList<ProjectInfo> filterProjects(const QList<ProjectInfo>& projects, const QString& search, const l10n::AppL10n& t)
{
    QList<ProjectInfo> shown;
    for (const auto& project : projects) {
        if (projectMatchesSearch(project, search, t))
            shown.append(project);
    }
    return shown;
}

}  // namespace client
