// Motor and target-role calls of M7WyApiClient.

#include "instrument/rpc/m7/m7_wy_api_client.h"

#include "base/text_form.h"
#include "instrument/rpc/common/api_exception.h"
#include "instrument/rpc/m7/m7_flag_command.h"
#include "instrument/rpc/m7/m7_wy_api_calls.h"
#include "instrument/rpc/wy_api_client.h"

namespace client {
namespace {

// Being a coroutine, it keeps the exception for a bad angle in its task until flagCommand awaits
// it; there it is logged and turned into false like a failed exchange, with nothing sent.
QCoro::Task<HttpReply> sendMove(WyApiClient& api, WyMoveMotor move)
{
    // Not a number of degrees: nothing to send, and no instrument to surprise.
    const auto angle = normalizeMotorAngle(move.angle);
    if (!angle)
        throw ApiException(QStringLiteral("angle is not a finite number: ") + realText(move.angle));
    // Only the angle changes, motor and speed stay as given: -30 goes out as 330, 725 as 5.
    Json params = move.copyWithAngle(*angle).toJson();
    HttpReply reply = co_await api.call(rpc::m7::wyMoveMotor, std::move(params));
    co_return reply;
}

}  // namespace

QCoro::Task<GetMotorAngleResponse> M7WyApiClient::getMotorAngle() const
{
    return _api->call(rpc::m7::getMotorAngle, Json::object());
}

QCoro::Task<bool> M7WyApiClient::wyMoveMotor(WyMoveMotor move) const
{
    return m7::flagCommand(sendMove(*_api, move), &hasExactCodeOrExactSuccess, QStringLiteral("wyMoveMotor 失败: "),
                           QStringLiteral("wyMoveMotor 异常: "));
}

QCoro::Task<bool> M7WyApiClient::wySetZeroPointMotor(QList<int> motorIds) const
{
    // Starts as an array so that an empty list goes out as [] and not as null. The key is singular
    // but holds the list: motors 1 and 2 give {"motorId": [1, 2]}.
    Json ids = Json::array();
    for (int id : motorIds)
        ids.push_back(id);
    Json params = Json::object();
    params["motorId"] = std::move(ids);
    return m7::flagCommand(_api->call(rpc::m7::wySetZeroPointMotor, std::move(params)), &hasExactCodeOrExactSuccess,
                           std::nullopt, QStringLiteral("wySetZeroPointMotor请求失败: "));
}

QCoro::Task<bool> M7WyApiClient::rebootMotor() const
{
    // hasExactCode is stricter than the rule of the other two motor commands: a msg of "success"
    // doesn't make up for another code.
    return m7::flagCommand(_api->call(rpc::m7::rebootMotor, RebootMotor{}.toJson()), &hasExactCode, std::nullopt,
                           QStringLiteral("rebootMotor-error: "));
}

QCoro::Task<HttpReply> M7WyApiClient::setTargetRole(QList<SetTargetRoleTarget> targets) const
{
    Json items = Json::array();
    for (const auto& target : targets)
        items.push_back(target.toJson());
    Json params = Json::object();
    params["targets"] = std::move(items);
    // No flagCommand here, so refusals and failed exchanges reach the caller as exceptions.
    return _api->call(rpc::m7::setTargetRole, std::move(params));
}

QCoro::Task<ResponseData> M7WyApiClient::wyCalculateRefTargets720View(WyCalculateRefTargets720View request) const
{
    return _api->call(rpc::m7::wyCalculateRefTargets720View, request.toJson());
}

}  // namespace client
