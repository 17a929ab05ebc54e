/*
 * Turns a configuration into a theme and puts that theme on the running Qt application as a
 * palette, a default font and a style sheet. applyTheme() is the one writer: it stores the theme
 * in a function-local static, which activeTheme() hands out by reference, and derives the three Qt
 * settings from that same value. The platform's own font family and appearance must be read before
 * the first theme goes on, because afterwards the application reports the theme's values instead.
 */
#include "ui/theme/theme_applier.h"

#include "ui/theme/platform_appearance.h"

#include <QApplication>
#include <QPalette>

namespace app {
namespace {

// Built at first use, so activeTheme() has a complete theme even before applyTheme() has run. The
// later assignment takes no lock, so reads and writes belong on the GUI thread.
ThemeData& themeInForce()
{
    static ThemeData theme = lightTheme(AppConfig::initial());
    return theme;
}

QString rgba(const QColor& c)
{
    // Alpha is written as an integer from 0 to 255, so a translucent theme colour stays
    // translucent in the style sheet.
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

QPalette paletteFor(const ThemeData& t)
{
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
    // ThemeData has no placeholder colour, so the dark flag picks one of two greys.
    p.setColor(QPalette::PlaceholderText, t.dark ? QColor(0x80, 0x80, 0x80) : QColor(0x9E, 0x9E, 0x9E));
    p.setColor(QPalette::Link, t.primary);
    // Style sheets name these: palette(mid) for borders, palette(midlight) for quiet
    // fills, palette(dark) for secondary text.
    p.setColor(QPalette::Mid, t.divider);
    p.setColor(QPalette::Midlight, t.fill);
    p.setColor(QPalette::Dark, t.mutedText);
    p.setColor(QPalette::Light, t.canvas);
    return p;
}

}  // namespace

// Read before the first theme replaced the application font.
const QString& platformFontFamily()
{
    // Cached for the life of the process. Asked again after setFont(), Qt would answer with the
    // theme's family, and "local" would then resolve to the font chosen last.
    static const QString family = QApplication::font().family();
    return family;
}

ThemeData themeFor(const AppConfig& config, bool platformDark)
{
    switch (config.themeMode) {
    case ThemeMode::dark:
        return darkTheme(config);
    case ThemeMode::light:
        return lightTheme(config);
    case ThemeMode::system:
        return platformDark ? darkTheme(config) : lightTheme(config);
    }
    // Reached only by a value outside the enumeration, which falls back to light.
    return lightTheme(config);
}

ThemeData themeFor(const AppConfig& config)
{
    return themeFor(config, PlatformAppearance::system().dark());
}

const ThemeData& activeTheme()
{
    // The reference follows the next applyTheme(); copy the theme to compare old with new.
    return themeInForce();
}

QFont themeFont(const ThemeData& theme, l10n::Language language)
{
    return configFont(theme.fontFamily, language);
}

QFont configFont(const QString& fontName, l10n::Language language)
{
    // Starting from the application font keeps its size and other attributes; only the families
    // change. Qt searches them in order, so the CJK family serves glyphs the first one lacks.
    // zh_HK takes the traditional family, any other language the simplified one.
    QFont font = QApplication::font();
    const QString cjk = QString::fromLatin1(language == l10n::Language::zh_HK ? kCjkTraditionalFamily
                                                                               : kCjkSimplifiedFamily);
    font.setFamilies({resolveFontFamily(fontName, platformFontFamily()), cjk});
    return font;
}

QString themeStyleSheet(const ThemeData& t)
{
    const QString primary = rgba(t.primary);
    // The primary colour at alpha 110 of 255, about 43 %; the "light" button below uses 30, about
    // 12 %.
    const QString primaryDisabled = rgba(QColor(t.primary.red(), t.primary.green(), t.primary.blue(), 110));
    QString css;
    css += QStringLiteral("QWidget#page, QWidget#shellContent { background: %1; }\n").arg(rgba(t.pageBackground));
    css += QStringLiteral("QWidget#titleBar, QWidget#appBar { background: %1; }\n").arg(rgba(t.appBarBackground));
    css += QStringLiteral("QLabel#titleBarName, QLabel#appBarTitle { color: %1; font-size: %2px; font-weight: %3; }\n")
               .arg(rgba(t.appBarTitle))
               .arg(t.appBarTitleSize)
               .arg(t.appBarTitleWeight);
    css += QStringLiteral("QToolButton#windowButton { border: none; background: transparent; color: %1; }\n"
                          "QToolButton#windowButton:hover { background: rgba(128,128,128,60); }\n"
                          "QToolButton#windowButton[role=\"close\"]:hover { background: #E81123; color: white; }\n")
               .arg(rgba(t.appBarIcon));
    css += QStringLiteral("QPushButton[kind=\"primary\"] { background: %1; color: white; border: none; "
                          "border-radius: 4px; padding: 8px 20px; }\n"
                          "QPushButton[kind=\"primary\"]:disabled { background: %2; }\n")
               .arg(primary, primaryDisabled);
    css += QStringLiteral("QPushButton[kind=\"light\"] { background: %1; color: %2; border: none; "
                          "border-radius: 4px; padding: 8px 20px; }\n")
               .arg(rgba(QColor(t.primary.red(), t.primary.green(), t.primary.blue(), 30)), primary);
    css += QStringLiteral("QPushButton[kind=\"danger\"] { background: #F53F3F; color: white; border: none; "
                          "border-radius: 4px; padding: 8px 20px; }\n");
    // One argument fills both places of %2, so the selected tab's text and underline share the
    // primary colour.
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
    // Without a QApplication nothing is changed, not even the stored theme.
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app)
        return;
    (void)platformFontFamily();
    // Read before our palette hides the platform's.
    (void)PlatformAppearance::system();
    registerAppFonts();
    // Stored before the Qt setters, because they send change events, and a widget that handles one
    // may ask for activeTheme().
    themeInForce() = theme;
    QApplication::setPalette(paletteFor(theme));
    QApplication::setFont(themeFont(theme, language));
    app->setStyleSheet(themeStyleSheet(theme));
}

}  // namespace app
