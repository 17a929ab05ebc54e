/*
 * Translates the alarm center's filters and page number into the query object sent to the cloud.
 * buildAlarmDataQuery() joins a relation filter on the project's asset, a page link with status,
 * severity, text and sort order, and the fixed list of fields to return. No state is kept apart
 * from that list, which is built once.
 */
#include "view_models/alarm/alarm_center_query.h"

#include <memory>

namespace client {

QList<cloud::AlarmSearchStatus> alarmSearchStatuses(const std::optional<cloud::AlarmStatus>& status)
{
    using S = cloud::AlarmSearchStatus;
    // One alarm status is two independent facts, active or cleared and acknowledged or not, so it
    // becomes two search statuses. No filter has to be sent as ANY.
    if (!status)
        return {S::ANY};
    switch (*status) {
    case cloud::AlarmStatus::ACTIVE_UNACK:
        return {S::ACTIVE, S::UNACK};
    case cloud::AlarmStatus::ACTIVE_ACK:
        return {S::ACTIVE, S::ACK};
    case cloud::AlarmStatus::CLEARED_UNACK:
        return {S::CLEARED, S::UNACK};
    case cloud::AlarmStatus::CLEARED_ACK:
        break;
    }
    return {S::CLEARED, S::ACK};
}

const QList<cloud::EntityKey>& alarmCenterFields()
{
    static const QList<cloud::EntityKey> fields = [] {
        QList<cloud::EntityKey> keys;
        for (const char* key : {"severity", "status", "originator", "createdTime", "type", "details"})
            keys.append(cloud::EntityKey(cloud::EntityKeyType::ALARM_FIELD, QString::fromLatin1(key)));
        return keys;
    }();
    return fields;
}

cloud::AlarmDataQuery buildAlarmDataQuery(const cloud::AssetId& project, const AlarmCenterFilters& filters, int page)
{
    auto filter = std::make_shared<cloud::RelationsQueryFilter>(project, cloud::EntitySearchDirection::FROM, 1, false);
    // A search text of blanks only trims to empty and is then left out below, as if nothing had
    // been typed.
    const QString search = filters.searchText.trimmed();
    // Left without a value when no severity is chosen, which is different from passing an empty
    // list.
    std::optional<QList<cloud::AlarmSeverity>> severities;
    if (filters.severity)
        severities = QList<cloud::AlarmSeverity>{*filters.severity};
    const cloud::EntityDataSortOrder newestFirst(
        cloud::EntityKey(cloud::EntityKeyType::ALARM_FIELD, QStringLiteral("createdTime")),
        cloud::EntityDataSortOrderDirection::DESC);
    cloud::AlarmDataPageLink link(kAlarmCenterPageSize, page, alarmSearchStatuses(filters.status),
                                  std::move(severities), search.isEmpty() ? std::nullopt : std::optional<QString>(search),
                                  newestFirst, false);
    return cloud::AlarmDataQuery(std::move(filter), std::move(link), alarmCenterFields());
}

}  // namespace client
