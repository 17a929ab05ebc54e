// The instrument's own HTTP resources and the power calls of WyApiClient.

#include "instrument/rpc/wy_api_client.h"

#include "base/l10n/gen/app_l10n.h"
#include "instrument/rpc/common/api_exception.h"
#include "instrument/rpc/wy_api_calls.h"

namespace client {

QCoro::Task<HttpReply> WyApiClient::getDeviceProfile()
{
    return get(QStringLiteral("/api/device_profile"));
}

QCoro::Task<HttpReply> WyApiClient::setDeviceProfile(std::optional<QString> model)
{
    // Each instrument has its own serial number and manufacturer: write back what it
    // reports, changing only the model.
    const HttpReply current = co_await getDeviceProfile();
    Json profile;
    try {
        profile = rpc_shape::dataOrEmpty(current);
    } catch (const JsonError& e) {
        throw ApiException(l10n::AppL10n::of().deviceProfileUnreadable(QString::fromUtf8(e.what())));
    }
    const bool given = model && !model->trimmed().isEmpty();
    const QString ownModel = json::hasValue(profile, "model") && profile["model"].is_string()
        ? qs(profile["model"].get<std::string>())
        : QString();
    const QString chosen = given ? *model : ownModel;
    if (chosen.trimmed().isEmpty())
        throw ApiException(l10n::AppL10n::of().deviceProfileNeedsModel());

    // The write carries exactly these three members; anything else the instrument
    // reports about itself is not ours to write back.
    Json body = Json::object();
    body["model"] = str(chosen);
    for (const char* own : {"serialNumber", "manufacturer"}) {
        if (json::hasValue(profile, own))
            body[own] = profile[own];
    }
    const QString path = QStringLiteral("/api/device_profile");
    HttpReply reply = co_await _postAccepted(path, std::move(body));
    co_return reply;
}

QCoro::Task<CloudConnectionStatus> WyApiClient::getCloudStatus()
{
    const QString path = QStringLiteral("/api/cloud/status");
    const HttpReply reply = co_await get(path);
    co_return CloudConnectionStatus::fromJson(rpc_shape::dataOrEmpty(reply));
}

QCoro::Task<CloudConnectionSettingsModel> WyApiClient::getCloudConfig()
{
    const QString path = QStringLiteral("/api/config/cloud");
    const HttpReply reply = co_await get(path);
    co_return CloudConnectionSettingsModel::fromJson(rpc_shape::dataOrEmpty(reply), newPlatformBrokerHost());
}

QCoro::Task<HttpReply> WyApiClient::setCloudConfig(CloudConnectionSettingsUpdate update)
{
    return _postAccepted(QStringLiteral("/api/config/cloud"), update.toJson());
}

QCoro::Task<HttpReply> WyApiClient::shutdown(int duration)
{
    Json params = Json::object();
    params["duration"] = duration;
    return call(rpc::shutdown, std::move(params));
}

QCoro::Task<HttpReply> WyApiClient::reboot()
{
    return call(rpc::reboot, Json::object());
}

}  // namespace client
