/*
 * Turns each inbox operation into one named ZIV call with a JSON argument object and reads the
 * reply leniently, so an odd reply to a count or a mark becomes 0 or false while a failed call
 * still throws out of the awaited task. Nothing is kept between calls.
 */
#include "cloud/service/ums_message_service.h"

#include "cloud/model/ziv_values.h"
#include "cloud/service/ziv_service.h"

namespace cloud {

using client::Json;

QCoro::Task<UmsInboxPage> UmsMessageService::getMyInbox(qint64 offset, bool unreadOnly)
{
    // The offset counts messages, not pages: with 10 to a page, the third page starts at 20.
    Json arguments = Json::object();
    arguments["offset"] = offset;
    arguments["limit"] = kInboxPageSize;
    arguments["unreadOnly"] = unreadOnly;
    const Json result = co_await _ziv.call(QStringLiteral("QevUmsInbox__getMyInbox"), std::move(arguments));
    co_return UmsInboxPage::fromJson(ziv::objectValue(result));
}

QCoro::Task<bool> UmsMessageService::markRead(QString inboxId)
{
    Json arguments = Json::object();
    arguments["inboxId"] = client::str(inboxId);
    const Json result = co_await _ziv.call(QStringLiteral("QevUmsInbox__markRead"), std::move(arguments));
    co_return ziv::boolValue(result).value_or(false);
}

QCoro::Task<qint64> UmsMessageService::markAllRead()
{
    const Json result = co_await _ziv.call(QStringLiteral("QevUmsInbox__markAllRead"), Json::object());
    co_return ziv::intValue(result).value_or(0);
}

QCoro::Task<qint64> UmsMessageService::getUnreadCount()
{
    const Json result = co_await _ziv.call(QStringLiteral("QevUmsInbox__getInboxConnectInfo"), Json::object());
    co_return ziv::intValue(ziv::member(result, "unreadCount")).value_or(0);
}

}  // namespace cloud
