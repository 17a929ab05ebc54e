/*
 * Converts the in-memory configuration to and from its stored record and derives changed copies of
 * it. Going in, fromPo() turns stored indices into values through entryAt(), which throws on an
 * index outside its list; going out, toAppConfigPo() finds the indices again, through positionOf()
 * for font, colour and mode. Both directions depend on the same list orders, so reordering a list
 * changes what existing records mean. Connectivity is never stored and comes back as none.
 */
#include "base/config/app_config.h"

#include "base/config/app_config_po.h"
#include "base/json.h"

#include <string>

namespace app {
namespace {

// The range test runs on the signed index, before the cast to size_t could turn -1 into a huge
// position. With the six fonts, index 6 throws: key "fontFamilyIndex": index 6 outside 0..5.
template <typename List>
auto entryAt(const List& list, int index, const char* key)
{
    if (index < 0 || index >= static_cast<int>(list.size()))
        throw client::JsonError(client::json::keyLabel(key) + ": index " + std::to_string(index)
                                + " outside 0.." + std::to_string(list.size() - 1));
    return list[static_cast<std::size_t>(index)];
}

// Linear search for the first equal entry; -1 means not found, and the caller must handle it
// before storing the result.
template <typename List, typename T>
int positionOf(const List& list, const T& value)
{
    int i = 0;
    for (const auto& entry : list) {
        if (entry == value)
            return i;
        ++i;
    }
    return -1;
}

QString flagText(const std::optional<bool>& flag)
{
    if (!flag)
        return QStringLiteral("null");
    return *flag ? QStringLiteral("true") : QStringLiteral("false");
}

}  // namespace

const QStringList& fontFamilies()
{
    // The position is what gets stored, so a new font belongs at the end; one inserted in front
    // would make a saved 1 name another font.
    static const QStringList fonts = {QStringLiteral("local"),      QStringLiteral("ComicNeue"),
                                      QStringLiteral("IndieFlower"), QStringLiteral("BalooBhai2"),
                                      QStringLiteral("Inconsolata"), QStringLiteral("Neucha")};
    return fonts;
}

QString themeColorName(ThemeColor color)
{
    // Indexed by the enumerator's value, so the names must keep the order of ThemeColor: blue is 4
    // and gives "blue".
    static const std::array<const char*, 8> names = {"red", "orange", "yellow", "green",
                                                     "blue", "indigo", "purple", "dark"};
    return QString::fromLatin1(names[static_cast<std::size_t>(color)]);
}

AppConfig AppConfig::initial()
{
    AppConfig c;
    c.fontFamily = QStringLiteral("宋体");
    c.themeColor = ThemeColor::blue;
    c.showBackGround = true;
    c.showPerformanceOverlay = false;
    c.showOverlayTool = true;
    c.themeMode = ThemeMode::light;
    c.netConnect = NetConnect::none;
    c.language = l10n::Language::zh_CN;
    return c;
}

AppConfig AppConfig::fromPo(const AppConfigPo& po)
{
    AppConfig c;
    c.fontFamily = entryAt(fontFamilies(), po.fontFamilyIndex, "fontFamilyIndex");
    c.themeColor = entryAt(kThemeColors, po.themeColorIndex, "themeColorIndex");
    // The stored mode is applied, so a dark choice survives a restart.
    c.themeMode = entryAt(kThemeModes, po.themeModeIndex, "themeModeIndex");
    c.language = entryAt(l10n::kLanguages, po.languageIndex, "languageIndex");
    c.showBackGround = po.showBackGround;
    c.showOverlayTool = po.showOverlayTool;
    c.showPerformanceOverlay = po.showPerformanceOverlay;
    // The record has no connectivity field, so the kind is unknown until the monitor reports one.
    c.netConnect = NetConnect::none;
    c.debugMode = po.debugMode;
    c.advancedMode = po.advancedMode;
    return c;
}

AppConfigPo AppConfig::toAppConfigPo() const
{
    AppConfigPo po;
    // The font is free text and may be missing from the list. The value from initial() is such a
    // case: its position is -1, so index 1 is stored and the next read gives "ComicNeue".
    const int font = positionOf(fontFamilies(), fontFamily);
    // -1 would make the next start unreadable; keep the reader's default instead.
    po.fontFamilyIndex = font >= 0 ? font : AppConfigPo{}.fontFamilyIndex;
    po.themeColorIndex = positionOf(kThemeColors, themeColor);
    po.themeModeIndex = positionOf(kThemeModes, themeMode);
    po.languageIndex = l10n::languageIndex(language);
    po.showBackGround = showBackGround;
    po.showOverlayTool = showOverlayTool;
    po.showPerformanceOverlay = showPerformanceOverlay;
    po.debugMode = debugMode;
    po.advancedMode = advancedMode;
    return po;
}

AppConfig AppConfig::copyWith(const AppConfigChange& change) const
{
    AppConfig c = *this;
    if (change.fontFamily)
        c.fontFamily = *change.fontFamily;
    if (change.themeColor)
        c.themeColor = *change.themeColor;
    if (change.themeMode)
        c.themeMode = *change.themeMode;
    if (change.netConnect)
        c.netConnect = *change.netConnect;
    if (change.language)
        c.language = *change.language;
    // The optional itself is copied, which is the same as copying its value here because it is
    // known to be set.
    if (change.debugMode)
        c.debugMode = change.debugMode;
    if (change.advancedMode)
        c.advancedMode = change.advancedMode;
    return c;
}

QString AppConfig::toString() const
{
    // The multi-argument arg() replaces the markers in one pass, so a "%2" inside a font name
    // stays as it is.
    return QStringLiteral("AppState{fontFamily: %1, themeColor: ThemeColor.%2, showBackGround: %3, "
                          "showPerformanceOverlay: %4, debugMode: %5, advancedMode: %6}")
        .arg(fontFamily, themeColorName(themeColor), flagText(showBackGround), flagText(showPerformanceOverlay),
             flagText(debugMode), flagText(advancedMode));
}

}  // namespace app
