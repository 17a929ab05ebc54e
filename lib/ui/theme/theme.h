#pragma once

// The light and dark themes, both pure functions of the configuration.

#include "base/config/app_config.h"

#include <QColor>
#include <QRgb>

#include <array>

namespace app {

// A primary colour with its ten shades 50, 100, 200 … 900.
struct ColorSwatch {
    QRgb primary;
    std::array<QRgb, 10> shades;

    // 50, 100, 200 … 900; the primary colour for any other key.
    [[nodiscard]] QRgb shade(int key) const;
};

[[nodiscard]] const ColorSwatch& swatchOf(ThemeColor color);

enum class ThemePlatform { windows, other };
[[nodiscard]] ThemePlatform currentThemePlatform();

struct ThemeData {
    bool dark = false;
    QString fontFamily;  // a configuration font name ("local", "ComicNeue", …)
    QColor primary;
    QColor pageBackground;
    QColor canvas;
    QColor appBarBackground;
    QColor appBarTitle;
    QColor appBarIcon;
    QColor listTileText;
    QColor listTileBackground;
    QColor bottomBarBackground;
    QColor bottomBarSelected;
    QColor fabForeground;
    QColor fabBackground;
    QColor divider;
    QColor textSelection;
    QColor text;
    // What screens draw beyond the toolkit's roles: a quiet fill (chips, idle buttons,
    // input backgrounds) and secondary text.
    QColor fill;
    QColor mutedText;
    int appBarTitleSize = 16;
    int appBarTitleWeight = 700;

    bool operator==(const ThemeData&) const = default;
};

[[nodiscard]] ThemeData lightTheme(const AppConfig& config, ThemePlatform platform = currentThemePlatform());
[[nodiscard]] ThemeData darkTheme(const AppConfig& config);

// One physical pixel in logical units at a device pixel ratio.
[[nodiscard]] qreal hairlineWidth(qreal devicePixelRatio);
// The hairline of the main window, computed once at first use: what dividers draw.
[[nodiscard]] qreal px1();

}  // namespace app
