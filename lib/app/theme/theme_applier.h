#pragma once

// Puts a theme on the running Qt Widgets application: the palette, one style sheet
// and the default font. Called by the root view whenever the configuration changes.

#include "app/theme/theme.h"

#include <QFont>
#include <QString>

namespace app {

// Loads the fonts the application ships (once); the Debian fonts need no loading.
void registerAppFonts();

// The installed family behind a configuration font name; "local" gives `platformDefault`.
[[nodiscard]] QString resolveFontFamily(const QString& fontName, const QString& platformDefault);

// The theme the mode selects; system follows the platform's palette at start.
[[nodiscard]] ThemeData themeFor(const AppConfig& config);

// The application font: the theme's family, then a CJK family for Chinese glyphs.
[[nodiscard]] QFont themeFont(const ThemeData& theme, l10n::Language language);

// The style sheet for the theme's colours.
[[nodiscard]] QString themeStyleSheet(const ThemeData& theme);

void applyTheme(const ThemeData& theme, l10n::Language language);

}  // namespace app
