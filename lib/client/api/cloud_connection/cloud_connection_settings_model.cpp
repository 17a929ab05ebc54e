/*
 * Converts a pair of cloud links and an optional connection status between JSON and values.
 * fromJson builds a link without a value from the default host, and copyWith replaces links but
 * carries the status over. The model writes all three parts back, while the update form writes the
 * two links alone.
 */
#include "client/api/cloud_connection/cloud_connection_settings_model.h"

namespace client {

CloudConnectionSettingsModel CloudConnectionSettingsModel::defaults(const QString& defaultHost)
{
    return {CloudConnectionConfig::defaults(defaultHost), CloudConnectionConfig::defaults(defaultHost), std::nullopt};
}

CloudConnectionSettingsModel CloudConnectionSettingsModel::fromJson(const Json& json, const QString& defaultHost)
{
    json::expectObject(json, "cloud configuration");
    auto link = [&](const char* key) {
        // A link with no value becomes the defaults. One that has a value goes through
        // expectObject first, with a label such as key "cloud1" to tell which link was wrong.
        if (!json::hasValue(json, key))
            return CloudConnectionConfig::defaults(defaultHost);
        return CloudConnectionConfig::fromJson(json::expectObject(json.at(key), std::string("key \"") + key + "\""),
                                               defaultHost);
    };
    CloudConnectionSettingsModel m{link("cloud1"), link("cloud2"), std::nullopt};
    if (json::hasValue(json, "cloud_connect_status"))
        m.cloudConnectStatus = CloudConnectionStatus::fromJson(
            json::expectObject(json.at("cloud_connect_status"), "key \"cloud_connect_status\""));
    return m;
}

CloudConnectionSettingsModel CloudConnectionSettingsModel::copyWith(const Changes& c) const
{
    // The status is taken from this object, so a change of links does not clear it.
    return {c.cloud1.value_or(cloud1), c.cloud2.value_or(cloud2), cloudConnectStatus};
}

Json CloudConnectionSettingsModel::toJson() const
{
    Json j = Json::object();
    j["cloud1"] = cloud1.toJson();
    j["cloud2"] = cloud2.toJson();
    // An unset status still gets its key, with a JSON null as the value.
    j["cloud_connect_status"] = cloudConnectStatus ? cloudConnectStatus->toJson() : Json();
    return j;
}

QString CloudConnectionSettingsModel::toString() const
{
    return QStringLiteral("CloudConnectionSettingsModel(cloud1: %1, cloud2: %2, cloudConnectStatus: %3)")
        .arg(cloud1.toString(), cloud2.toString(),
             cloudConnectStatus ? cloudConnectStatus->toString() : QStringLiteral("null"));
}

Json CloudConnectionSettingsUpdate::toJson() const
{
    Json j = Json::object();
    j["cloud1"] = cloud1.toJson();
    j["cloud2"] = cloud2.toJson();
    return j;
}

size_t qHash(const CloudConnectionSettingsModel& v, size_t seed)
{
    // The status is hashed apart, seeded with 1, and 0 stands for no status. The result enters the
    // mix below as a plain number.
    const size_t status = v.cloudConnectStatus ? qHash(*v.cloudConnectStatus, 1) : 0;
    return qHashMulti(seed, v.cloud1, v.cloud2, status);
}

}  // namespace client
