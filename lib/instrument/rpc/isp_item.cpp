/*
 * Reads the image settings of one camera from JSON, writes them back under the same keys and gives
 * them a text form.
 */
#include "instrument/rpc/isp_item.h"

#include "base/text_form.h"

namespace client {

IspItem IspItem::fromJson(const Json& json)
{
    json::expectObject(json, "isp");
    // Filled by position: all three are ints, so a changed order would still compile and mix up
    // the settings.
    return {json::readWholeInt(json, "cameraId"), json::readWholeInt(json, "expTime"),
            json::readWholeInt(json, "gain")};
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
    return TextForm(QStringLiteral("IspItem"))
        .add("cameraId", cameraId)
        .add("expTime", expTime)
        .add("gain", gain)
        .text();
}

}  // namespace client
