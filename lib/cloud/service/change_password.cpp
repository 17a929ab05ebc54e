/*
 * Wraps both passwords in a data object and posts it through a ZivService that lives in the
 * coroutine's frame; the client is a reference and must outlive the task.
 */
#include "cloud/service/change_password.h"

#include "cloud/service/ziv_service.h"

namespace cloud {

using client::Json;

QCoro::Task<> changePassword(ThingsboardClient& cloudClient, QString oldPassword, QString newPassword)
{
    Json data = Json::object();
    data["oldPassword"] = client::str(oldPassword);
    data["newPassword"] = client::str(newPassword);
    Json body = Json::object();
    body["data"] = std::move(data);
    ZivService ziv(cloudClient);
    co_await ziv.call(QStringLiteral("ZivAuthUser__qev_changeMyPassword"), std::move(body));
}

}  // namespace cloud
