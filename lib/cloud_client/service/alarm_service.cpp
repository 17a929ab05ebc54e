/*
 * Acknowledges an alarm by a POST with an empty body and reads the reply as AlarmInfo. The id goes
 * through pathSegment() first, so an unusable one throws before a request is sent.
 */
#include "cloud_client/service/alarm_service.h"

#include "cloud_client/http_utils.h"
#include "cloud_client/service/entity_path.h"
#include "cloud_client/service/reply_body.h"
#include "cloud_client/thingsboard_client.h"

namespace cloud {

QCoro::Task<AlarmInfo> AlarmService::ackAlarm(QString alarmId)
{
    const QString path = QStringLiteral("/api/alarm/") + pathSegment(alarmId) + QStringLiteral("/ack");
    const HttpReply reply = co_await _client.post(path, RequestBody(), QueryParams(),
                                                  defaultHttpOptionsFromConfig(std::nullopt));
    co_return readReply(reply, &AlarmInfo::fromJson);
}

}  // namespace cloud
