/*
 * Builds the alarm query for one project and awaits it through the client's entity query service,
 * handing back the total the reply reports.
 */
#include "view_models/office/project_alarm_count.h"

#include "cloud/model/entity_filter.h"
#include "cloud/service/entity_query_service.h"
#include "cloud/thingsboard_client.h"

namespace client {

cloud::AlarmDataQuery activeUnackAlarmQuery(const cloud::AssetId& projectId)
{
    auto filter = std::make_shared<cloud::RelationsQueryFilter>(projectId, cloud::EntitySearchDirection::FROM, 1, false);
    const QList<cloud::AlarmSearchStatus> statuses{cloud::AlarmSearchStatus::ACTIVE, cloud::AlarmSearchStatus::UNACK};
    // A page of one row is enough, because the total is reported apart from the rows.
    cloud::AlarmDataPageLink link(1, 0, statuses);
    const QList<cloud::EntityKey> fields{cloud::EntityKey(cloud::EntityKeyType::ALARM_FIELD, QStringLiteral("status"))};
    return cloud::AlarmDataQuery(std::move(filter), std::move(link), fields);
}

QCoro::Task<qint64> loadActiveUnackAlarmCount(cloud::ThingsboardClient& client, cloud::AssetId projectId)
{
    cloud::AlarmDataQuery query = activeUnackAlarmQuery(projectId);
    // An exception from the query leaves through the task, so a failure is not mistaken for a
    // count of 0.
    const auto page = co_await client.getEntityQueryService().findAlarmDataByQuery(std::move(query));
    co_return page.totalElements;
}

}  // namespace client
