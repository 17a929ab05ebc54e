/*
 * Converts the pair of connection flags between JSON and a value, and renders them as text. Both
 * keys are written even when false, so a written status states each link outright and reads back
 * as an equal value.
 */
#include "instrument/rpc/cloud_connection/cloud_connection_status.h"

#include "base/text_form.h"

namespace client {

CloudConnectionStatus CloudConnectionStatus::fromJson(const Json& json)
{
    json::expectObject(json, "cloud connection status");
    CloudConnectionStatus s;
    s.cloud1 = json::readOr<bool>(json, "cloud1", false);
    s.cloud2 = json::readOr<bool>(json, "cloud2", false);
    return s;
}

Json CloudConnectionStatus::toJson() const
{
    Json j = Json::object();
    j["cloud1"] = cloud1;
    j["cloud2"] = cloud2;
    return j;
}

QString CloudConnectionStatus::toString() const
{
    return TextForm(QStringLiteral("CloudConnectionStatus")).add("cloud1", cloud1).add("cloud2", cloud2).text();
}

}  // namespace client
