/*
 * Maps the stored configuration record to and from a JSON object. Writing puts out the full set of
 * keys, while reading fills in a default for an absent or null key, so a record with fewer keys
 * still loads. Key names must match in both directions.
 */
#include "base/config/app_config_po.h"

namespace app {

namespace json = client::json;
using client::Json;

Json AppConfigPo::toJson() const
{
    // Null keeps "never switched" apart from false, and readOpt() turns it back into an unset
    // flag.
    auto flag = [](const std::optional<bool>& v) { return v ? Json(*v) : Json(nullptr); };
    Json out = Json::object();
    out["showBackGround"] = showBackGround;
    out["showOverlayTool"] = showOverlayTool;
    out["showPerformanceOverlay"] = showPerformanceOverlay;
    out["fontFamilyIndex"] = fontFamilyIndex;
    out["themeColorIndex"] = themeColorIndex;
    out["themeModeIndex"] = themeModeIndex;
    out["languageIndex"] = languageIndex;
    out["debugMode"] = flag(debugMode);
    out["advancedMode"] = flag(advancedMode);
    return out;
}

AppConfigPo AppConfigPo::fromPo(const Json& value)
{
    const Json& o = json::expectObject(value, "app-config");
    // The fallbacks repeat the member initialisers and must stay equal to them, since
    // AppConfig::toAppConfigPo() takes its default font index from a fresh record. In list terms
    // they are font 1 "ComicNeue", colour 4 blue and mode 0 system.
    AppConfigPo po;
    po.showBackGround = json::readOr<bool>(o, "showBackGround", false);
    po.showOverlayTool = json::readOr<bool>(o, "showOverlayTool", false);
    po.showPerformanceOverlay = json::readOr<bool>(o, "showPerformanceOverlay", false);
    po.fontFamilyIndex = json::readOr<int>(o, "fontFamilyIndex", 1);
    po.themeColorIndex = json::readOr<int>(o, "themeColorIndex", 4);
    po.themeModeIndex = json::readOr<int>(o, "themeModeIndex", 0);
    po.languageIndex = json::readOr<int>(o, "languageIndex", 0);
    po.debugMode = json::readOpt<bool>(o, "debugMode");
    po.advancedMode = json::readOpt<bool>(o, "advancedMode");
    return po;
}

}  // namespace app
