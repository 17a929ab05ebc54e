/*
 * Fetches a user from /api/auth/user and reads the reply with User::fromJson; the call takes no
 * user id and puts none in the path.
 */
#include "cloud_client/service/user_service.h"

#include "cloud_client/http_utils.h"
#include "cloud_client/service/reply_body.h"
#include "cloud_client/thingsboard_client.h"

namespace cloud {

QCoro::Task<User> UserService::getUser()
{
    const HttpReply reply = co_await _client.get(QStringLiteral("/api/auth/user"),
                                                 defaultHttpOptionsFromConfig(std::nullopt));
    co_return readReply(reply, &User::fromJson);
}

}  // namespace cloud
