/*
 * Keeps one table of fonts and reads it for two purposes: loading the shipped files into Qt's font
 * database and turning configured names into family names.
 */
#include "ui/theme/app_fonts.h"

#include "base/log.h"

#include <QFontDatabase>

namespace app {

const std::vector<AppFont>& appFonts()
{
    // An entry has either files or a package name. Those with an empty name are fallbacks that no
    // configured name can reach.
    static const std::vector<AppFont> fonts = {
        {QStringLiteral("ComicNeue"), QStringLiteral("Comic Neue"), {}, QStringLiteral("fonts-comic-neue")},
        {QStringLiteral("IndieFlower"), QStringLiteral("Indie Flower"),
         {QStringLiteral(":/assets/fonts/IndieFlower-latin-400.woff")}, {}},
        {QStringLiteral("BalooBhai2"), QStringLiteral("Baloo Bhai 2"),
         {QStringLiteral(":/assets/fonts/BalooBhai2-latin-400.woff"),
          QStringLiteral(":/assets/fonts/BalooBhai2-latin-700.woff")},
         {}},
        {QStringLiteral("Inconsolata"), QStringLiteral("Inconsolata"), {}, QStringLiteral("fonts-inconsolata")},
        {QStringLiteral("Neucha"), QStringLiteral("Neucha"),
         {QStringLiteral(":/assets/fonts/Neucha-latin-400.woff"),
          QStringLiteral(":/assets/fonts/Neucha-cyrillic-400.woff")},
         {}},
        {{}, QString::fromLatin1(kCjkSimplifiedFamily), {}, QStringLiteral("fonts-noto-cjk")},
        {{}, QString::fromLatin1(kCjkTraditionalFamily), {}, QStringLiteral("fonts-noto-cjk")},
    };
    return fonts;
}

void registerAppFonts()
{
    // The static initializer runs on the first call only, so a file that failed is not tried
    // again. Qt needs the GUI application to exist by then.
    static const bool done = [] {
        for (const AppFont& font : appFonts()) {
            for (const QString& file : font.files) {
                // A negative id means failure; it is logged and the remaining files are still
                // loaded.
                if (QFontDatabase::addApplicationFont(file) < 0)
                    client::warnLog(QStringLiteral("font not loaded: %1").arg(file));
            }
        }
        return true;
    }();
    (void)done;
}

QString resolveFontFamily(const QString& fontName, const QString& platformDefault)
{
    if (fontName == u"local")
        return platformDefault;
    for (const AppFont& font : appFonts()) {
        // "IndieFlower" gives "Indie Flower". The check for an empty name keeps an empty setting
        // from matching a fallback entry.
        if (!font.name.isEmpty() && font.name == fontName)
            return font.family;
    }
    return fontName;
}

}  // namespace app
