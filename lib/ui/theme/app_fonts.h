#pragma once

// The fonts behind the configuration's font names and the Chinese fallback: each one
// either ships with the App (font files in the asset store) or comes from a Debian
// package that the install script puts on the machine.

#include <QString>
#include <QStringList>

#include <vector>

namespace app {

struct AppFont {
    QString name;           // the configuration's font name; empty for a fallback
    QString family;         // the family the font installs
    QStringList files;      // asset paths of the files the App ships, or none
    QString debianPackage;  // the package that installs it, when the App ships no files
};

// Every font the App uses, "local" (the platform's default) aside.
[[nodiscard]] const std::vector<AppFont>& appFonts();

// The fallbacks for Chinese glyphs, simplified and traditional (Hong Kong).
inline constexpr const char* kCjkSimplifiedFamily = "Noto Sans CJK SC";
inline constexpr const char* kCjkTraditionalFamily = "Noto Sans CJK HK";

// Loads the font files the App ships (once).
void registerAppFonts();

// The installed family behind a configuration font name; "local" gives `platformDefault`,
// a name of no font of the App is taken as a family name.
[[nodiscard]] QString resolveFontFamily(const QString& fontName, const QString& platformDefault);

}  // namespace app
