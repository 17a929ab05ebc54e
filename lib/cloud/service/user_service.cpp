/*
 * Fetches the user of the held login with one GET and reads the reply as a User, keeping no copy
 * between calls.
 */
#include "cloud/service/user_service.h"

#include "cloud/http_utils.h"
#include "cloud/service/reply_body.h"
#include "cloud/thingsboard_client.h"

namespace cloud {

QCoro::Task<User> UserService::getUser()
{
    const HttpReply reply = co_await _client.get(QStringLiteral("/api/auth/user"),
                                                 defaultHttpOptionsFromConfig(std::nullopt));
    co_return readReply(reply, &User::fromJson);
}

}  // namespace cloud
