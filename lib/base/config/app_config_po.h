#pragma once

// The persisted form of AppConfig: compact JSON under the preference key "app-config".

#include "base/json.h"

#include <optional>

namespace app {

struct AppConfigPo {
    bool showBackGround = false;
    bool showOverlayTool = false;
    bool showPerformanceOverlay = false;
    int fontFamilyIndex = 1;
    int languageIndex = 0;
    int themeModeIndex = 0;
    int themeColorIndex = 4;
    std::optional<bool> debugMode = std::nullopt;
    std::optional<bool> advancedMode = std::nullopt;

    bool operator==(const AppConfigPo&) const = default;

    // All nine keys, unset flags as null.
    [[nodiscard]] client::Json toJson() const;
    // Absent or null keys take the defaults; any other kind of value throws client::JsonError.
    [[nodiscard]] static AppConfigPo fromPo(const client::Json& json);
};

}  // namespace app
