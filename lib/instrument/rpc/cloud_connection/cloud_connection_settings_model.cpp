/*
 * Combines the two cloud links and the optional link state into one value, and builds the body
 * that writes the links back. Reading and writing are delegated to CloudConnectionConfig and
 * CloudConnectionStatus; this code decides what a missing part becomes. An edit goes through
 * CloudConnectionConfig::copyWith first, and the finished link is then put into Changes here.
 */
#include "instrument/rpc/cloud_connection/cloud_connection_settings_model.h"

#include "base/text_form.h"

namespace client {

CloudConnectionSettingsModel CloudConnectionSettingsModel::defaults(const QString& defaultHost)
{
    return {CloudConnectionConfig::defaults(defaultHost), CloudConnectionConfig::defaults(defaultHost), std::nullopt};
}

CloudConnectionSettingsModel CloudConnectionSettingsModel::fromJson(const Json& json, const QString& defaultHost)
{
    json::expectObject(json, "cloud configuration");
    // A link that is missing or null becomes the default link, the same result as reading an empty
    // object. The other link is unaffected.
    auto link = [&](const char* key) {
        const Json* value = json::readObjectOpt(json, key);
        return value ? CloudConnectionConfig::fromJson(*value, defaultHost)
                     : CloudConnectionConfig::defaults(defaultHost);
    };
    // Braces evaluate left to right, so cloud1 is read first and its failure is the one reported
    // when both are malformed.
    CloudConnectionSettingsModel m{link("cloud1"), link("cloud2"), std::nullopt};
    // Unset means no state was reported, which is distinct from a status with both flags false.
    if (const Json* status = json::readObjectOpt(json, "cloud_connect_status"))
        m.cloudConnectStatus = CloudConnectionStatus::fromJson(*status);
    return m;
}

CloudConnectionSettingsModel CloudConnectionSettingsModel::copyWith(const Changes& c) const
{
    return {c.cloud1.value_or(cloud1), c.cloud2.value_or(cloud2), cloudConnectStatus};
}

Json CloudConnectionSettingsModel::toJson() const
{
    Json j = Json::object();
    j["cloud1"] = cloud1.toJson();
    j["cloud2"] = cloud2.toJson();
    j["cloud_connect_status"] = cloudConnectStatus ? cloudConnectStatus->toJson() : Json();
    return j;
}

QString CloudConnectionSettingsModel::toString() const
{
    return TextForm(QStringLiteral("CloudConnectionSettingsModel"))
        .add("cloud1", cloud1.toString())
        .add("cloud2", cloud2.toString())
        .add("cloudConnectStatus", cloudConnectStatus ? cloudConnectStatus->toString() : QStringLiteral("null"))
        .text();
}

Json CloudConnectionSettingsUpdate::toJson() const
{
    // Carries no link state, only configuration. Each link includes its TLS, retry and
    // provisioning parts, so a link edited through copyWith sends those back as they were read.
    Json j = Json::object();
    j["cloud1"] = cloud1.toJson();
    j["cloud2"] = cloud2.toJson();
    return j;
}

size_t qHash(const CloudConnectionSettingsModel& v, size_t seed)
{
    // The fixed inner seed keeps the result dependent only on the value and the caller's seed.
    const size_t status = v.cloudConnectStatus ? qHash(*v.cloudConnectStatus, 1) : 0;
    return qHashMulti(seed, v.cloud1, v.cloud2, status);
}

}  // namespace client
