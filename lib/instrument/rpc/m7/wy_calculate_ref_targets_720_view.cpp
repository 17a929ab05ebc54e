/*
 * Builds the params of the 720-view calculation and reads its reply. toJson runs from the request
 * down through each camera's settings to its targets and their regions, while
 * ResponseData::fromJson takes the answer apart only as far as code, msg and an object left as raw
 * JSON. M7WyApiClient sends the one and returns the other without judging the code, so a
 * ResponseData may hold a refusal.
 */
#include "instrument/rpc/m7/wy_calculate_ref_targets_720_view.h"

#include "base/text_form.h"
#include "instrument/rpc/common/value_json.h"

namespace client {

// Regions are compared by their JSON, so two are equal when they would be sent the same; the
// distance is compared exactly, without tolerance. The defaulted comparisons of CameraTarget and
// of the request rest on this one through their lists. A new field has to be added here by hand,
// or two targets that differ in it still count as equal.
bool RefViewTarget::operator==(const RefViewTarget& o) const
{
    return cameraId == o.cameraId && targetId == o.targetId && actualMeasureDistance == o.actualMeasureDistance
        && roi.toJson() == o.roi.toJson() && reInstall == o.reInstall && isBasePoint == o.isBasePoint;
}

Json RefViewTarget::toJson() const
{
    Json j = Json::object();
    j["cameraId"] = cameraId;
    j["targetId"] = str(targetId);
    j["actualMeasureDistance"] = actualMeasureDistance;
    j["roi"] = roi.toJson();
    j["reInstall"] = reInstall;
    j["isBasePoint"] = isBasePoint;
    return j;
}

QString RefViewTarget::toString() const
{
    return TextForm(QStringLiteral("RefViewTarget"))
        .add("cameraId", cameraId)
        .add("targetId", targetId)
        .add("actualMeasureDistance", actualMeasureDistance)
        .add("roi", roi.toString())
        .add("reInstall", reInstall)
        .add("isBasePoint", isBasePoint)
        .text();
}

Json CameraTarget::toJson() const
{
    Json j = Json::object();
    j["duration"] = duration;
    j["cameraId"] = cameraId;
    j["targets"] = value_json::list(targets);
    j["infraRedPWM"] = infraRedPWM;
    j["speed"] = speed;
    j["direction"] = str(direction);
    j["gainX"] = gainX;
    j["gainY"] = gainY;
    j["cruisingPathIndex"] = cruisingPathIndex;
    j["cruisingPointIndex"] = cruisingPointIndex;
    return j;
}

QString CameraTarget::toString() const
{
    return TextForm(QStringLiteral("CameraTarget"))
        .add("duration", duration)
        .add("cameraId", cameraId)
        .add("targets", listText(targets))
        .add("infraRedPWM", infraRedPWM)
        .add("speed", speed)
        .add("direction", direction)
        .add("gainX", gainX)
        .add("gainY", gainY)
        .add("cruisingPathIndex", cruisingPathIndex)
        .add("cruisingPointIndex", cruisingPointIndex)
        .text();
}

Json WyCalculateRefTargets720View::toJson() const
{
    Json j = Json::object();
    j["cameraTargets"] = value_json::list(cameraTargets);
    j["transitionPointDetectionCameraId"] = transitionPointDetectionCameraId;
    return j;
}

QString WyCalculateRefTargets720View::toString() const
{
    return TextForm(QStringLiteral("WyCalculateRefTargets720View"))
        .add("cameraTargets", listText(cameraTargets))
        .add("transitionPointDetectionCameraId", transitionPointDetectionCameraId)
        .text();
}

ResponseData ResponseData::fromJson(const Json& json)
{
    json::expectObject(json, "reply");
    ResponseData r;
    r.code = json::read<QString>(json, "code");
    r.msg = json::read<QString>(json, "msg");
    // Without an object the optional stays empty, while {} is kept as a set but empty object;
    // toJson writes them back as null and {}. The copy lets the result outlive the parsed reply.
    if (const Json* data = json::readObjectOpt(json, "data"))
        r.data = *data;
    return r;
}

Json ResponseData::toJson() const
{
    Json j = Json::object();
    j["code"] = str(code);
    j["msg"] = str(msg);
    j["data"] = data ? *data : Json();
    return j;
}

QString ResponseData::toString() const
{
    return TextForm(QStringLiteral("ResponseData"))
        .add("code", code)
        .add("msg", msg)
        .add("data", data ? valueText(*data) : QStringLiteral("null"))
        .text();
}

}  // namespace client
