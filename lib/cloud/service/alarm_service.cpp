/*
 * Acknowledges one alarm: the id becomes a checked path segment, an empty body is posted, and the
 * reply is read as the alarm. An unusable id throws before anything is sent.
 */
#include "cloud/service/alarm_service.h"

#include "cloud/http_utils.h"
#include "cloud/service/entity_path.h"
#include "cloud/service/reply_body.h"
#include "cloud/thingsboard_client.h"

namespace cloud {

QCoro::Task<AlarmInfo> AlarmService::ackAlarm(QString alarmId)
{
    const QString path = QStringLiteral("/api/alarm/") + pathSegment(alarmId) + QStringLiteral("/ack");
    const HttpReply reply = co_await _client.post(path, RequestBody(), QueryParams(),
                                                  defaultHttpOptionsFromConfig(std::nullopt));
    co_return readReply(reply, &AlarmInfo::fromJson);
}

}  // namespace cloud
