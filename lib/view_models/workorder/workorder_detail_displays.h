#pragma once

// What the work-order detail shows for its people and references: the title and
// subtitle of every RELATED reference, fetched from the platform once per load, and
// the lookups the header, the reference sections and the event timeline share.

#include "cloud/model/workorder_view.h"
#include "model/workorder_draft.h"

#include <QMap>
#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <optional>

namespace cloud {
class ThingsboardClient;
}  // namespace cloud

namespace l10n {
class AppL10n;
}  // namespace l10n

namespace client {

// "TYPE:id" with the id trimmed.
[[nodiscard]] QString workorderRefDisplayKey(const QString& entityType, const QString& entityId);

// By display key.
using WorkorderRefDisplays = QMap<QString, WorkorderRefSelection>;

// Told of every display that could not be fetched (the entity type, the trimmed id,
// the failure); that reference shows its id.
using WorkorderDisplayFailure =
    std::function<void(const QString& entityType, const QString& id, const std::exception& error)>;

// One fetch per RELATED reference, all started together: assets (PROJECT, POINT) by
// label then name, devices by name then label with their type as subtitle, alarms
// from the detail's related alarms, other types by their id. Never raises.
[[nodiscard]] QCoro::Task<WorkorderRefDisplays> loadWorkorderRefDisplays(cloud::ThingsboardClient& cloud,
                                                                         const l10n::AppL10n& t,
                                                                         cloud::WorkorderView detail,
                                                                         WorkorderDisplayFailure onFailure);

// The lookups over one detail and its displays.
class WorkorderDetailLookups final {
public:
    WorkorderDetailLookups(const cloud::WorkorderView& detail, const WorkorderRefDisplays& displays)
        : _detail(detail), _displays(displays)
    {
    }

    // Assignees then collaborators by trimmed userId; empty ids left out, a later
    // entry replacing an earlier one.
    [[nodiscard]] QMap<QString, cloud::WorkorderUserInfo> refUserById() const;
    [[nodiscard]] QString entityDisplayTitle(const QString& entityType, const QString& entityId) const;
    [[nodiscard]] QString entityDisplaySubtitle(const QString& entityType, const QString& entityId) const;
    [[nodiscard]] std::optional<cloud::AlarmInfo> relatedAlarmById(const QString& id) const;
    [[nodiscard]] const WorkorderRefDisplays& displays() const { return _displays; }

    // The editor's start values: title, description, type (GENERAL without one) and
    // every RELATED reference with an id, by its shown title and subtitle.
    [[nodiscard]] WorkorderSaveDraft editDraft() const;

private:
    const cloud::WorkorderView& _detail;
    const WorkorderRefDisplays& _displays;
};

// The first alarm of `detail` with that trimmed id; none for a blank id.
[[nodiscard]] std::optional<cloud::AlarmInfo> workorderRelatedAlarm(const cloud::WorkorderView& detail,
                                                                    const QString& id);

// `detail` with `workorder` in place and everything else kept.
[[nodiscard]] cloud::WorkorderView workorderDetailWith(cloud::WorkorderView detail, cloud::Workorder workorder);

// Info groups of the header per row: 3 from 760 units, 2 from 440, else 1.
[[nodiscard]] int workorderInfoGroupsPerRow(int width);

}  // namespace client
