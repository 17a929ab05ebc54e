#pragma once

// A monitoring project as every office screen receives it. A project lives only on
// the cloud platform: an asset of type "MonitoringProject" (its name a generated
// "mp-…" id, its label the name users see) with SERVER_SCOPE attributes
// (kProjectAttributeKeys) and "Contains" relations to its points and instruments.
//
// Two reads: queryById (one project, failures raised) and loadProjects (every project
// as a paged stream that never raises). Both run on the UI thread.

#include "cloud/model/entity_data_query.h"
#include "cloud/model/entity_id.h"
#include "model/floor_plan.h"
#include "services/project/alarm_contact.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace cloud {
class EntityQueryService;
class ThingsboardClient;
}  // namespace cloud

namespace client {

inline constexpr const char* kProjectAssetType = "MonitoringProject";
inline constexpr int kProjectPageSize = 20;

// The attributes a project is read with, in the order they are asked for.
[[nodiscard]] const QStringList& projectAttributeKeys();

enum class ProjectStreamEnd {
    complete,   // after the last page
    cancelled,  // the listener asked to stop
    failed,     // a page could not be had; logged, and what came before stays delivered
};

struct ProjectInfo {
    cloud::AssetId id;
    QString name;  // the asset's label, "" without one
    // The stored text as it is; compare through monitoringTypeCodeFromStoredValue.
    std::optional<QString> monitoringType;
    std::optional<QString> location;
    std::optional<QList<FloorPlan>> floorPlans;
    std::optional<QList<AlarmContact>> externalAlarmContacts;
    std::optional<QString> manager;
    std::optional<QString> managerPhone;
    std::optional<QString> description;
    std::optional<QString> projectCode;

    // The plan views show: the first one, when there is one.
    [[nodiscard]] const FloorPlan* firstFloorPlan() const
    {
        return floorPlans && !floorPlans->isEmpty() ? &floorPlans->first() : nullptr;
    }

    // The asset and its attributes. No asset gives a project named "". Malformed
    // `floorPlans` or `externalAlarmContacts` texts are logged and left none; a plan
    // object whose values have other JSON kinds fails the call (JsonError). Platform
    // failures are raised as they come.
    [[nodiscard]] static QCoro::Task<ProjectInfo> queryById(cloud::ThingsboardClient& client, cloud::AssetId id);

    // Told each project in the platform's order; returning false stops the stream at
    // once, nothing more is requested.
    using Listener = std::function<bool(const ProjectInfo&)>;
    // Every project, a page of kProjectPageSize at a time, the next page asked for only
    // after a full one. Both lists are never none here: missing or malformed ones are
    // empty (a malformed plan list logged). The first failure ends the stream: it is
    // logged (trace level for the platform's general error, debug otherwise), never
    // raised, and the result says so. A client that goes away raises client::Cancelled.
    [[nodiscard]] static QCoro::Task<ProjectStreamEnd> loadProjects(cloud::EntityQueryService& queries,
                                                                    Listener listener);
    // The query of one page of loadProjects.
    [[nodiscard]] static cloud::EntityDataQuery projectQuery(int page);
};

}  // namespace client
