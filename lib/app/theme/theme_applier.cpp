/*
 * Turns a configuration into the look of the running application. themeFor picks light or dark
 * theme data from the mode, and applyTheme pushes such data out as palette, font and style sheet.
 * The platform's own palette and font family are captured once, before the first theme replaces
 * them, because system mode and the "local" font still refer to them later. The palette covers
 * Qt's standard colour roles, the style sheet the widgets it selects by name, property or class.
 */
#include "app/theme/theme_applier.h"

#include "client/common/log.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPalette>

namespace app {
namespace {

struct PlatformLook {
    QPalette palette;
    QString fontFamily;
};

// What the platform gave before the first theme was applied.
const PlatformLook& platformLook()
{
    // Filled on the first call and kept, so that call must come before setPalette and setFont;
    // applyTheme makes sure of it.
    static const PlatformLook look{QApplication::palette(), QApplication::font().family()};
    return look;
}

bool platformIsDark()
{
    // Dark means the window background has a lower lightness (0 to 255) than its text: 30 against
    // 240 is dark, 240 against 30 is not, and a tie counts as light.
    const QPalette& p = platformLook().palette;
    return p.color(QPalette::Window).lightness() < p.color(QPalette::WindowText).lightness();
}

QString rgba(const QColor& c)
{
    // Alpha is written as an integer from 0 to 255, not as a CSS fraction: opaque red becomes
    // rgba(255,0,0,255).
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

QPalette paletteFor(const ThemeData& t)
{
    // setColor without a colour group sets the active, inactive and disabled groups alike.
    QPalette p;
    p.setColor(QPalette::Window, t.pageBackground);
    p.setColor(QPalette::WindowText, t.text);
    p.setColor(QPalette::Base, t.canvas);
    p.setColor(QPalette::AlternateBase, t.pageBackground);
    p.setColor(QPalette::Text, t.text);
    p.setColor(QPalette::Button, t.canvas);
    p.setColor(QPalette::ButtonText, t.text);
    p.setColor(QPalette::Highlight, t.primary);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::ToolTipBase, t.canvas);
    p.setColor(QPalette::ToolTipText, t.text);
    p.setColor(QPalette::PlaceholderText, t.dark ? QColor(0x80, 0x80, 0x80) : QColor(0x9E, 0x9E, 0x9E));
    p.setColor(QPalette::Link, t.primary);
    return p;
}

}  // namespace

void registerAppFonts()
{
    // The static initializer runs the loading once per process. A font that fails is logged and
    // not retried, since the result is true either way.
    static const bool done = [] {
        const QStringList files = {
            QStringLiteral(":/assets/fonts/IndieFlower-latin-400.woff"),
            QStringLiteral(":/assets/fonts/BalooBhai2-latin-400.woff"),
            QStringLiteral(":/assets/fonts/BalooBhai2-latin-700.woff"),
            QStringLiteral(":/assets/fonts/Neucha-latin-400.woff"),
            QStringLiteral(":/assets/fonts/Neucha-cyrillic-400.woff"),
        };
        for (const auto& file : files) {
            if (QFontDatabase::addApplicationFont(file) < 0)
                client::warnLog(QStringLiteral("font not loaded: %1").arg(file));
        }
        return true;
    }();
    (void)done;
}

QString resolveFontFamily(const QString& fontName, const QString& platformDefault)
{
    // Only names that differ from the installed family need a case, mostly because the
    // configuration writes them without spaces.
    if (fontName == u"local")
        return platformDefault;
    if (fontName == u"ComicNeue")
        return QStringLiteral("Comic Neue");
    if (fontName == u"IndieFlower")
        return QStringLiteral("Indie Flower");
    if (fontName == u"BalooBhai2")
        return QStringLiteral("Baloo Bhai 2");
    return fontName;  // "Inconsolata", "Neucha" and any other family name as it stands
}

ThemeData themeFor(const AppConfig& config)
{
    switch (config.themeMode) {
    case ThemeMode::dark:
        return darkTheme(config);
    case ThemeMode::light:
        return lightTheme(config);
    case ThemeMode::system:
        // Judged on the captured palette: once a dark theme is applied, QApplication::palette()
        // would report the app's own colours.
        return platformIsDark() ? darkTheme(config) : lightTheme(config);
    }
    // Reached only when the mode holds a value outside the enumerators above.
    return lightTheme(config);
}

QFont themeFont(const ThemeData& theme, l10n::Language language)
{
    // Starting from the current application font keeps its size and weight; only the family list
    // is replaced.
    QFont font = QApplication::font();
    const QString cjk = language == l10n::Language::zh_HK ? QStringLiteral("Noto Sans CJK HK")
                                                           : QStringLiteral("Noto Sans CJK SC");
    // Qt tries the families in order for each missing glyph, so Latin text keeps the theme's font
    // and Chinese falls through to the regional one.
    font.setFamilies({resolveFontFamily(theme.fontFamily, platformLook().fontFamily), cjk});
    return font;
}

QString themeStyleSheet(const ThemeData& t)
{
    const QString primary = rgba(t.primary);
    // The same colour at alpha 110 of 255, about 43 percent, replacing whatever alpha the theme
    // colour had.
    const QString primaryDisabled = rgba(QColor(t.primary.red(), t.primary.green(), t.primary.blue(), 110));
    QString css;
    css += QStringLiteral("QWidget#page, QWidget#shellContent { background: %1; }\n").arg(rgba(t.pageBackground));
    css += QStringLiteral("QWidget#titleBar, QWidget#appBar { background: %1; }\n").arg(rgba(t.appBarBackground));
    css += QStringLiteral("QLabel#titleBarName, QLabel#appBarTitle { color: %1; font-size: %2px; font-weight: %3; }\n")
               .arg(rgba(t.appBarTitle))
               .arg(t.appBarTitleSize)
               .arg(t.appBarTitleWeight);
    css += QStringLiteral("QFrame#divider { background: %1; border: none; }\n").arg(rgba(t.divider));
    // The close button matches both hover rules; the extra role selector makes its rule more
    // specific, so red wins over grey.
    css += QStringLiteral("QToolButton#windowButton { border: none; background: transparent; color: %1; }\n"
                          "QToolButton#windowButton:hover { background: rgba(128,128,128,60); }\n"
                          "QToolButton#windowButton[role=\"close\"]:hover { background: #E81123; color: white; }\n")
               .arg(rgba(t.appBarIcon));
    css += QStringLiteral("QPushButton[kind=\"primary\"] { background: %1; color: white; border: none; "
                          "border-radius: 4px; padding: 8px 20px; }\n"
                          "QPushButton[kind=\"primary\"]:disabled { background: %2; }\n")
               .arg(primary, primaryDisabled);
    css += QStringLiteral("QPushButton[kind=\"danger\"] { background: #F53F3F; color: white; border: none; "
                          "border-radius: 4px; padding: 8px 20px; }\n");
    css += QStringLiteral("QTabBar::tab { padding: 8px 16px; border: none; background: transparent; color: %1; }\n"
                          "QTabBar::tab:selected { color: %2; border-bottom: 2px solid %2; }\n"
                          "QTabWidget::pane { border: none; }\n")
               .arg(rgba(t.text), primary);
    css += QStringLiteral("QTextBrowser { background: %1; border: none; selection-background-color: %2; }\n")
               .arg(rgba(t.canvas), rgba(t.textSelection));
    return css;
}

void applyTheme(const ThemeData& theme, l10n::Language language)
{
    // The cast gives null without an application object or with one that has no widgets support;
    // the call then changes nothing.
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app)
        return;
    (void)platformLook();
    // Fonts are registered before setFont so that the family names it is given can be found.
    registerAppFonts();
    QApplication::setPalette(paletteFor(theme));
    QApplication::setFont(themeFont(theme, language));
    app->setStyleSheet(themeStyleSheet(theme));
}

}  // namespace app
