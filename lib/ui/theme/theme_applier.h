#pragma once

// Puts a theme on the running Qt Widgets application: the palette, one style sheet
// and the default font. Called by the root view whenever the configuration changes.

#include "ui/theme/app_fonts.h"
#include "ui/theme/theme.h"

#include <QFont>
#include <QString>

namespace app {

// The theme the mode selects; system takes the dark theme when the platform is dark.
[[nodiscard]] ThemeData themeFor(const AppConfig& config, bool platformDark);
// As above, with the platform's current appearance.
[[nodiscard]] ThemeData themeFor(const AppConfig& config);

// The theme applyTheme() put in place last; the light theme of the initial
// configuration before that.
[[nodiscard]] const ThemeData& activeTheme();

// The application font: the theme's family, then a CJK family for Chinese glyphs.
[[nodiscard]] QFont themeFont(const ThemeData& theme, l10n::Language language);
// The same for any configuration font name ("local", "ComicNeue", …).
[[nodiscard]] QFont configFont(const QString& fontName, l10n::Language language);
// The platform's default family, what "local" stands for.
[[nodiscard]] const QString& platformFontFamily();

// The style sheet for the theme's colours.
[[nodiscard]] QString themeStyleSheet(const ThemeData& theme);

void applyTheme(const ThemeData& theme, l10n::Language language);

}  // namespace app
