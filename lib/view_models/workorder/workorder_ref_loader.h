#pragma once

// The candidates of the related-entity selector: one first page per platform query
// (50 entities or alarms, 20 users) with the platform doing the text search; only a
// project's monitoring points are fetched whole and filtered here.

#include "model/workorder_draft.h"

#include <QList>
#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace cloud {
class ThingsboardClient;
}  // namespace cloud

namespace l10n {
class AppL10n;
}  // namespace l10n

namespace client {

inline constexpr int kWorkorderRefPageSize = 50;

// What the selector offers: entities of one type, points and alarms limited to a
// project, never the excluded ids.
struct WorkorderRefScope {
    QString entityType;
    std::optional<QString> projectId;
    QSet<QString> excludedIds;
};

// The candidates for `keyword` (trimmed by the caller). Alarms without a project and
// unknown types give none without a query. Failures of the platform are raised.
[[nodiscard]] QCoro::Task<QList<WorkorderRefSelection>> loadWorkorderRefSelections(
    cloud::ThingsboardClient& cloud, const l10n::AppL10n& t, WorkorderRefScope scope, QString keyword);

// Absent ones and excluded ids left out, the first of each id kept; with
// `sortByTitle`, ordered by the lower-cased title, then the id, by code units.
[[nodiscard]] QList<WorkorderRefSelection> normalizeWorkorderSelections(
    const QList<std::optional<WorkorderRefSelection>>& selections, const QSet<QString>& excludedIds,
    bool sortByTitle = true);

}  // namespace client
