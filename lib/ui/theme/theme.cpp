/*
 * Turns the configuration into complete sets of theme values, one builder for the light look and
 * one for the dark. The light builder takes its accent from a table of colour swatches, the dark
 * one uses a fixed accent, and both share one selection colour. Apart from the themes, it works
 * out how wide a line of one device pixel is in logical pixels.
 */
#include "ui/theme/theme.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

namespace app {
namespace {

constexpr QRgb kMaterialBluePrimary = 0xFF2196F3;

// The same blue at 30 percent opacity in both themes, whatever theme colour is configured.
QColor selectionColor()
{
    QColor c = QColor::fromRgba(kMaterialBluePrimary);
    c.setAlphaF(0.3f);
    return c;
}

}  // namespace

QRgb ColorSwatch::shade(int key) const
{
    // Runs parallel to the shades, so the orders must agree: key 300 is at index 3, which in the
    // first swatch is 0xFFE57373.
    static const std::array<int, 10> keys = {50, 100, 200, 300, 400, 500, 600, 700, 800, 900};
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (keys[i] == key)
            return shades[i];
    }
    // A key outside the list, such as 350, gives the primary colour.
    return primary;
}

// The enum's number is the index, so the rows must stay in the order of ThemeColor and the value
// must lie between 0 and 7. In each row the primary equals the shade for key 500. The reference
// stays valid for the whole run.
const ColorSwatch& swatchOf(ThemeColor color)
{
    // Material Design palettes; the grey one is the application's own.
    static const std::array<ColorSwatch, 8> swatches = {{
        {0xFFF44336, {0xFFFFEBEE, 0xFFFFCDD2, 0xFFEF9A9A, 0xFFE57373, 0xFFEF5350, 0xFFF44336, 0xFFE53935, 0xFFD32F2F,
                      0xFFC62828, 0xFFB71C1C}},
        {0xFFFF9800, {0xFFFFF3E0, 0xFFFFE0B2, 0xFFFFCC80, 0xFFFFB74D, 0xFFFFA726, 0xFFFF9800, 0xFFFB8C00, 0xFFF57C00,
                      0xFFEF6C00, 0xFFE65100}},
        {0xFFFFEB3B, {0xFFFFFDE7, 0xFFFFF9C4, 0xFFFFF59D, 0xFFFFF176, 0xFFFFEE58, 0xFFFFEB3B, 0xFFFDD835, 0xFFFBC02D,
                      0xFFF9A825, 0xFFF57F17}},
        {0xFF4CAF50, {0xFFE8F5E9, 0xFFC8E6C9, 0xFFA5D6A7, 0xFF81C784, 0xFF66BB6A, 0xFF4CAF50, 0xFF43A047, 0xFF388E3C,
                      0xFF2E7D32, 0xFF1B5E20}},
        {0xFF2196F3, {0xFFE3F2FD, 0xFFBBDEFB, 0xFF90CAF9, 0xFF64B5F6, 0xFF42A5F5, 0xFF2196F3, 0xFF1E88E5, 0xFF1976D2,
                      0xFF1565C0, 0xFF0D47A1}},
        {0xFF3F51B5, {0xFFE8EAF6, 0xFFC5CAE9, 0xFF9FA8DA, 0xFF7986CB, 0xFF5C6BC0, 0xFF3F51B5, 0xFF3949AB, 0xFF303F9F,
                      0xFF283593, 0xFF1A237E}},
        {0xFF9C27B0, {0xFFF3E5F5, 0xFFE1BEE7, 0xFFCE93D8, 0xFFBA68C8, 0xFFAB47BC, 0xFF9C27B0, 0xFF8E24AA, 0xFF7B1FA2,
                      0xFF6A1B9A, 0xFF4A148C}},
        {0xFF2D2D2D, {0xFF8A8A8A, 0xFF747474, 0xFF616161, 0xFF484848, 0xFF3D3D3D, 0xFF2D2D2D, 0xFF252525, 0xFF141414,
                      0xFF050505, 0xFF000000}},
    }};
    return swatches[static_cast<std::size_t>(color)];
}

ThemePlatform currentThemePlatform()
{
#ifdef Q_OS_WIN
    return ThemePlatform::windows;
#else
    return ThemePlatform::other;
#endif
}

ThemeData lightTheme(const AppConfig& config, ThemePlatform platform)
{
    ThemeData t;
    t.dark = false;
    // On Windows a fixed family replaces the configured one.
    t.fontFamily = platform == ThemePlatform::windows ? QStringLiteral("宋体") : config.fontFamily;
    t.primary = QColor::fromRgba(swatchOf(config.themeColor).primary);
    t.pageBackground = QColor::fromRgba(0xFFF3F4F6);
    t.canvas = Qt::white;
    t.appBarBackground = Qt::white;
    t.appBarTitle = Qt::black;
    t.appBarIcon = Qt::black;
    t.listTileText = Qt::black;
    t.listTileBackground = Qt::white;
    t.bottomBarBackground = Qt::white;
    // Copies the accent, as the fabBackground line does, so primary has to be set before them.
    t.bottomBarSelected = t.primary;
    t.fabForeground = Qt::white;
    t.fabBackground = t.primary;
    t.divider = QColor::fromRgba(0xFFDEE0E2);
    t.textSelection = selectionColor();
    t.text = QColor::fromRgba(0xFF1F1F1F);
    t.fill = QColor::fromRgba(0xFFF5F6F8);
    t.mutedText = QColor::fromRgba(0xFF8C8C8C);
    return t;
}

// Only the font family comes from the configuration; the configured theme colour has no effect
// here.
ThemeData darkTheme(const AppConfig& config)
{
    ThemeData t;
    t.dark = true;
    t.fontFamily = config.fontFamily;
    t.primary = QColor::fromRgba(0xFF4699FB);
    t.pageBackground = QColor::fromRgba(0xFF010201);
    t.canvas = QColor::fromRgba(0xFF181818);
    t.appBarBackground = QColor::fromRgba(0xFF181818);
    t.appBarTitle = QColor::fromRgba(0xFFCCCCCC);
    t.appBarIcon = QColor::fromRgba(0xFFCCCCCC);
    t.listTileText = QColor::fromRgba(0xFFD6D6D6);
    t.listTileBackground = QColor::fromRgba(0xFF181818);
    t.bottomBarBackground = QColor::fromRgba(0xFF181818);
    t.bottomBarSelected = QColor::fromRgba(0xFF4699FB);
    t.fabForeground = Qt::white;
    t.fabBackground = QColor::fromRgba(0xFF4699FB);
    t.divider = QColor::fromRgba(0xFF2F2F2F);
    t.textSelection = selectionColor();
    t.text = QColor::fromRgba(0xFFD6D6D6);
    t.fill = QColor::fromRgba(0xFF262626);
    t.mutedText = QColor::fromRgba(0xFF8A8A8A);
    return t;
}

qreal hairlineWidth(qreal devicePixelRatio)
{
    // A ratio of 2 gives 0.5 and 1.25 gives 0.8; a ratio of zero or less counts as 1.
    return devicePixelRatio > 0 ? 1.0 / devicePixelRatio : 1.0;
}

qreal px1()
{
    // Worked out on the first call and kept, so a later move to a screen with another ratio does
    // not change it. The first call should therefore come once the GUI application exists.
    static const qreal width = [] {
        // The main window: the first shown top-level window; the main screen before it shows.
        for (const QWindow* window : QGuiApplication::topLevelWindows()) {
            // Dialogs, popups and tool tips have window types of their own and are passed over.
            if (window->type() == Qt::Window && window->isVisible())
                return hairlineWidth(window->devicePixelRatio());
        }
        const QScreen* screen = QGuiApplication::primaryScreen();
        // Without a screen the width is one logical pixel.
        return hairlineWidth(screen ? screen->devicePixelRatio() : 1.0);
    }();
    return width;
}

}  // namespace app
