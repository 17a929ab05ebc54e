/*
 * Writes the three requests that change cruise paths as JSON params and as printable text.
 * M7WyApiClient calls the toJson methods and sends what they return: one object for placing or
 * removing, a list of objects for the configuration. An unset field keeps its key and goes out as
 * null, which differs from a set 0 or false.
 */
#include "instrument/rpc/m7/set_target_cruise_path.h"

#include "base/text_form.h"
#include "instrument/rpc/common/value_json.h"

namespace client {
namespace {

QString optInt(const std::optional<int>& v)
{
    return v ? QString::number(*v) : QStringLiteral("null");
}

}  // namespace

Json SetTargetCruisePath::toJson() const
{
    Json j = Json::object();
    j["cruisingPath"] = cruisingPath;
    j["cruisingPoint"] = cruisingPoint;
    j["targets"] = value_json::texts(targets);
    j["basePointTarget"] = value_json::nullable(basePointTarget);
    // Takes the same forms that readFallbackFor reads: null, 3 for the whole of path 3, or an
    // object for one point of it.
    j["fallbackFor"] = fallbackForJson(fallbackFor);
    j["order"] = nullptr;
    j["setting"] = nullptr;
    return j;
}

QString SetTargetCruisePath::toString() const
{
    return TextForm(QStringLiteral("SetTargetCruisePath"))
        .add("cruisingPath", cruisingPath)
        .add("cruisingPoint", cruisingPoint)
        .add("targets", listText(targets))
        .add("basePointTarget", basePointTarget)
        .add("fallbackFor", fallbackFor ? fallbackFor->toString() : QStringLiteral("null"))
        .add("order", "null")
        .add("setting", "null")
        .text();
}

Json RemoveTargetCruisePath::toJson() const
{
    Json j = Json::object();
    j["cruisingPath"] = cruisingPath;
    // Null widens the request to the whole path, so an unset point isn't the same as point 0.
    j["cruisingPoint"] = value_json::nullable(cruisingPoint);
    j["targets"] = nullptr;
    return j;
}

QString RemoveTargetCruisePath::toString() const
{
    return TextForm(QStringLiteral("RemoveTargetCruisePath"))
        .add("cruisingPath", cruisingPath)
        .add("cruisingPoint", optInt(cruisingPoint))
        .add("targets", "null")
        .text();
}

// Switching path 3 off and giving no order makes {"cruisingPath": 3, "order": null, "enabled":
// false}.
Json SetCruisePathConfigItem::toJson() const
{
    Json j = Json::object();
    j["cruisingPath"] = cruisingPath;
    j["order"] = value_json::nullable(order);
    j["enabled"] = value_json::nullable(enabled);
    return j;
}

QString SetCruisePathConfigItem::toString() const
{
    return TextForm(QStringLiteral("SetCruisePathConfigItem"))
        .add("cruisingPath", cruisingPath)
        .add("order", optInt(order))
        .add("enabled", enabled)
        .text();
}

}  // namespace client
