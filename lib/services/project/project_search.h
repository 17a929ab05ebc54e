#pragma once

// The project list's search: the trimmed search text, lower-cased, found in the name,
// the stored type, the type's label in the given table or the location.

#include <QList>
#include <QString>

namespace l10n {
class AppL10n;
}  // namespace l10n

namespace client {

struct ProjectInfo;

[[nodiscard]] bool projectMatchesSearch(const ProjectInfo& project, const QString& search, const l10n::AppL10n& t);
// The projects that pass, in list order; a blank search passes them all.
[[nodiscard]] QList<ProjectInfo> filterProjects(const QList<ProjectInfo>& projects, const QString& search,
                                                const l10n::AppL10n& t);

}  // namespace client
