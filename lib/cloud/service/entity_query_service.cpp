/*
 * Posts entity and alarm queries and reads each reply as one page. The query object writes its own
 * JSON, and a parser from the page readers goes to readReply, which turns a parse failure into a
 * ThingsboardError. One call fetches one page; going on to further pages is up to the caller.
 */
#include "cloud/service/entity_query_service.h"

#include "cloud/service/page_readers.h"
#include "cloud/service/reply_body.h"
#include "cloud/thingsboard_client.h"

namespace cloud {

QCoro::Task<PageData<EntityData>> EntityQueryService::findEntityDataByQuery(EntityDataQuery query)
{
    const HttpReply reply = co_await _client.post(QStringLiteral("/api/entitiesQuery/find"), query.toJson(),
                                                  QueryParams(), defaultHttpOptionsFromConfig(std::nullopt));
    co_return readReply(reply, &parseEntityDataPageData);
}

QCoro::Task<PageData<AlarmData>> EntityQueryService::findAlarmDataByQuery(AlarmDataQuery query)
{
    const HttpReply reply = co_await _client.post(QStringLiteral("/api/alarmsQuery/find"), query.toJson(),
                                                  QueryParams(), defaultHttpOptionsFromConfig(std::nullopt));
    co_return readReply(reply, &parseAlarmDataPageData);
}

}  // namespace cloud
