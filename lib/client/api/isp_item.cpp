/*
 * Converts an IspItem to and from JSON and renders it as text. fromJson requires an object and
 * reads the same three integer keys that toJson writes, so both must change together for an item
 * to survive the round trip.
 */
#include "client/api/isp_item.h"

#include "client/api/common/api_utils.h"

namespace client {

IspItem IspItem::fromJson(const Json& json)
{
    json::expectObject(json, "isp");
    return {readWholeInt(json, "cameraId"), readWholeInt(json, "expTime"), readWholeInt(json, "gain")};
}

Json IspItem::toJson() const
{
    Json j = Json::object();
    j["cameraId"] = cameraId;
    j["expTime"] = expTime;
    j["gain"] = gain;
    return j;
}

QString IspItem::toString() const
{
    return textForm("IspItem", {QStringLiteral("cameraId: %1").arg(cameraId), QStringLiteral("expTime: %1").arg(expTime),
                                QStringLiteral("gain: %1").arg(gain)});
}

}  // namespace client
