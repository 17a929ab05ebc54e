/*
 * Turns cruise paths between JSON, structs and printable text. GetCruisePathsResponse::fromJson
 * reads the reply's list of paths; a path reads its points and its fallback reference, and a point
 * its optional setting. A reader that throws ends the read of everything above it, so no
 * half-filled value comes out. The toJson methods write the same tree back, with unset optionals
 * as null. Nothing is kept between calls.
 */
#include "instrument/rpc/m7/cruise_path.h"

#include "base/text_form.h"
#include "instrument/rpc/common/value_json.h"

namespace client {
namespace {

// Prints an unset number as null, so that it can't be mistaken for a set 0.
QString optInt(const std::optional<int>& v)
{
    return v ? QString::number(*v) : QStringLiteral("null");
}

}  // namespace

QString FallbackForRef::toString() const
{
    return TextForm(QStringLiteral("FallbackForRef")).add("pathId", pathId).add("pointId", optInt(pointId)).text();
}

// Both forms end in the same struct: 7 gives path 7 with no point, {"pathId": 7, "pointId": 2}
// gives point 2 of path 7, and an object without pointId again means the whole path.
std::optional<FallbackForRef> readFallbackFor(const Json& object)
{
    if (!json::hasValue(object, "fallbackFor"))
        return std::nullopt;
    const Json& value = object.at("fallbackFor");
    if (value.is_number()) {
        // The bare number is wrapped in an object so that readWholeInt, which looks a member up by
        // key, applies the same whole-number rule to both forms: 7.9 becomes 7 either way.
        const Json wrapped{{"pathId", value}};
        return FallbackForRef{json::readWholeInt(wrapped, "pathId"), std::nullopt};
    }
    if (value.is_object())
        return FallbackForRef{json::readWholeInt(value, "pathId"), value_json::readIntOpt(value, "pointId")};
    // Other kinds end here instead of passing as no fallback, which would make a fallback path
    // look like an ordinary one.
    throw JsonError("Unsupported fallbackFor: " + str(valueText(value)));
}

// Reverses readFallbackFor, except that {"pathId": 7} comes back as the shorter 7; both read to an
// equal ref.
Json fallbackForJson(const std::optional<FallbackForRef>& ref)
{
    if (!ref)
        return Json();
    if (!ref->pointId)
        return Json(ref->pathId);
    Json j = Json::object();
    j["pathId"] = ref->pathId;
    j["pointId"] = *ref->pointId;
    return j;
}

CruisePointSetting CruisePointSetting::fromJson(const Json& json)
{
    json::expectObject(json, "cruise point setting");
    CruisePointSetting s;
    s.pwm = json::readWholeInt(json, "pwm");
    s.brightnessThreshold = json::readWholeInt(json, "brightnessThreshold");
    s.measurementTimeout = value_json::readIntOpt(json, "measurementTimeout");
    s.gainX = value_json::readIntOpt(json, "gainX");
    s.gainY = value_json::readIntOpt(json, "gainY");
    return s;
}

Json CruisePointSetting::toJson() const
{
    Json j = Json::object();
    j["pwm"] = pwm;
    j["brightnessThreshold"] = brightnessThreshold;
    j["measurementTimeout"] = value_json::nullable(measurementTimeout);
    j["gainX"] = value_json::nullable(gainX);
    j["gainY"] = value_json::nullable(gainY);
    return j;
}

QString CruisePointSetting::toString() const
{
    return TextForm(QStringLiteral("CruisePointSetting"))
        .add("pwm", pwm)
        .add("brightnessThreshold", brightnessThreshold)
        .add("measurementTimeout", optInt(measurementTimeout))
        .add("gainX", optInt(gainX))
        .add("gainY", optInt(gainY))
        .text();
}

CruisePoint CruisePoint::fromJson(const Json& json)
{
    json::expectObject(json, "cruise point");
    CruisePoint p;
    p.id = json::readWholeInt(json, "id");
    p.targets = value_json::readTexts(json, "targets");
    p.transitionTarget = json::readOpt<QString>(json, "transitionTarget");
    p.xAngle = json::read<double>(json, "xAngle");
    p.yAngle = json::read<double>(json, "yAngle");
    p.basePointTarget = json::readOpt<QString>(json, "basePointTarget");
    // A null pointer means no setting and leaves the optional empty; a setting that is present
    // must read in full, or the whole point fails.
    if (const Json* setting = json::readObjectOpt(json, "setting"))
        p.setting = CruisePointSetting::fromJson(*setting);
    return p;
}

Json CruisePoint::toJson() const
{
    Json j = Json::object();
    j["id"] = id;
    j["targets"] = value_json::texts(targets);
    j["transitionTarget"] = value_json::nullable(transitionTarget);
    j["xAngle"] = xAngle;
    j["yAngle"] = yAngle;
    j["basePointTarget"] = value_json::nullable(basePointTarget);
    j["setting"] = setting ? setting->toJson() : Json();
    return j;
}

QString CruisePoint::toString() const
{
    return TextForm(QStringLiteral("CruisePoint"))
        .add("id", id)
        .add("targets", listText(targets))
        .add("transitionTarget", transitionTarget)
        .add("xAngle", xAngle)
        .add("yAngle", yAngle)
        .add("basePointTarget", basePointTarget)
        .add("setting", setting ? setting->toString() : QStringLiteral("null"))
        .text();
}

CruisePath CruisePath::fromJson(const Json& json)
{
    json::expectObject(json, "cruise path");
    CruisePath p;
    p.id = json::readWholeInt(json, "id");
    p.enabled = json::read<bool>(json, "enabled");
    // An absent order and a given 0 can't be told apart after this, and toJson writes 0 for both.
    p.order = value_json::readIntOpt(json, "order").value_or(0);
    p.fallbackFor = readFallbackFor(json);
    p.cruisePoints = value_json::readList<CruisePoint>(json, "cruisePoints");
    return p;
}

Json CruisePath::toJson() const
{
    Json j = Json::object();
    j["id"] = id;
    j["enabled"] = enabled;
    j["order"] = order;
    j["fallbackFor"] = fallbackForJson(fallbackFor);
    j["cruisePoints"] = value_json::list(cruisePoints);
    return j;
}

QString CruisePath::toString() const
{
    return TextForm(QStringLiteral("CruisePath"))
        .add("id", id)
        .add("enabled", enabled)
        .add("order", order)
        .add("fallbackFor", fallbackFor ? fallbackFor->toString() : QStringLiteral("null"))
        .add("cruisePoints", listText(cruisePoints))
        .text();
}

Json GetCruisePaths::toJson() const
{
    Json j = Json::object();
    j["includeTargets"] = includeTargets;
    return j;
}

QString GetCruisePaths::toString() const
{
    return TextForm(QStringLiteral("GetCruisePaths")).add("includeTargets", includeTargets).text();
}

GetCruisePathsResponse GetCruisePathsResponse::fromJson(const Json& json)
{
    json::expectObject(json, "reply");
    // The values fill the members by position. code and msg have the same type, so swapping them
    // would still compile and exchange the two.
    return {json::read<QString>(json, "code"), json::read<QString>(json, "msg"),
            value_json::readList<CruisePath>(json, "data")};
}

Json GetCruisePathsResponse::toJson() const
{
    Json j = Json::object();
    j["code"] = str(code);
    j["msg"] = str(msg);
    j["data"] = value_json::list(data);
    return j;
}

QString GetCruisePathsResponse::toString() const
{
    return TextForm(QStringLiteral("GetCruisePathsResponse"))
        .add("code", code)
        .add("msg", msg)
        .add("data", listText(data))
        .text();
}

}  // namespace client
