#pragma once

// The app-wide configuration value every view reads. Immutable; change it with
// copyWith through AppConfigBloc.

#include "base/l10n/enum/language.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace app {

enum class ThemeColor { red, orange, yellow, green, blue, indigo, purple, dark };
inline constexpr std::array<ThemeColor, 8> kThemeColors = {ThemeColor::red,    ThemeColor::orange, ThemeColor::yellow,
                                                          ThemeColor::green,  ThemeColor::blue,   ThemeColor::indigo,
                                                          ThemeColor::purple, ThemeColor::dark};

enum class ThemeMode { system, light, dark };
inline constexpr std::array<ThemeMode, 3> kThemeModes = {ThemeMode::system, ThemeMode::light, ThemeMode::dark};

// Connectivity kinds, as the platform's connectivity monitor reports them.
enum class NetConnect { wifi, ethernet, mobile, vpn, bluetooth, other, none };

// The fonts a user can choose, by stored index. "local" is the platform's default font.
[[nodiscard]] const QStringList& fontFamilies();

[[nodiscard]] QString themeColorName(ThemeColor color);  // "red" … "dark"

struct AppConfigPo;

// The fields copyWith may change; an absent one keeps the current value.
struct AppConfigChange {
    std::optional<QString> fontFamily = std::nullopt;
    std::optional<ThemeColor> themeColor = std::nullopt;
    std::optional<ThemeMode> themeMode = std::nullopt;
    std::optional<NetConnect> netConnect = std::nullopt;
    std::optional<l10n::Language> language = std::nullopt;
    std::optional<bool> debugMode = std::nullopt;
    std::optional<bool> advancedMode = std::nullopt;
};

struct AppConfig {
    QString fontFamily;
    ThemeColor themeColor = ThemeColor::blue;
    bool showBackGround = false;
    bool showPerformanceOverlay = false;
    bool showOverlayTool = false;
    ThemeMode themeMode = ThemeMode::light;
    NetConnect netConnect = NetConnect::none;
    l10n::Language language = l10n::Language::zh_CN;
    std::optional<bool> debugMode;     // unset until first switched; unset counts as off
    std::optional<bool> advancedMode;  // unset until first switched; unset counts as off

    bool operator==(const AppConfig&) const = default;

    // The holder's value until start-up publishes the stored one.
    [[nodiscard]] static AppConfig initial();

    // Throws client::JsonError when an index lies outside its list.
    [[nodiscard]] static AppConfig fromPo(const AppConfigPo& po);
    // A font outside the list is stored as the reader's default index.
    [[nodiscard]] AppConfigPo toAppConfigPo() const;

    // The display flags are never changed by a copy; a set flag never turns unset.
    [[nodiscard]] AppConfig copyWith(const AppConfigChange& change) const;

    // "AppState{fontFamily: …, themeColor: ThemeColor.blue, …}"
    [[nodiscard]] QString toString() const;
};

}  // namespace app
