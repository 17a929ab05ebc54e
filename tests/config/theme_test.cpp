#include "app/theme/theme.h"
#include "app/theme/theme_applier.h"

#include <QApplication>
#include <QFontInfo>

#include <gtest/gtest.h>

namespace {

using app::AppConfig;
using app::ThemeColor;

struct SwatchRow {
    ThemeColor color;
    QRgb primary;
};

void PrintTo(const SwatchRow& row, std::ostream* os) { *os << app::themeColorName(row.color).toStdString(); }

class Swatches : public testing::TestWithParam<SwatchRow> {};

TEST_P(Swatches, LightThemePrimaryIsTheSwatchAndDarkIgnoresIt)
{
    const AppConfig config = AppConfig::initial().copyWith({.themeColor = GetParam().color});
    EXPECT_EQ(app::swatchOf(GetParam().color).primary, GetParam().primary);
    EXPECT_EQ(app::swatchOf(GetParam().color).shade(500), GetParam().primary);
    EXPECT_EQ(app::lightTheme(config).primary.rgba(), GetParam().primary);
    EXPECT_EQ(app::darkTheme(config).primary.rgba(), 0xFF4699FBu);
}

INSTANTIATE_TEST_SUITE_P(EightColours, Swatches,
                         testing::Values(SwatchRow{ThemeColor::red, 0xFFF44336}, SwatchRow{ThemeColor::orange, 0xFFFF9800},
                                         SwatchRow{ThemeColor::yellow, 0xFFFFEB3B},
                                         SwatchRow{ThemeColor::green, 0xFF4CAF50}, SwatchRow{ThemeColor::blue, 0xFF2196F3},
                                         SwatchRow{ThemeColor::indigo, 0xFF3F51B5},
                                         SwatchRow{ThemeColor::purple, 0xFF9C27B0}, SwatchRow{ThemeColor::dark, 0xFF2D2D2D}));

TEST(Theme, GreySwatchShades)
{
    const auto& grey = app::swatchOf(ThemeColor::dark);
    EXPECT_EQ(grey.shade(50), 0xFF8A8A8Au);
    EXPECT_EQ(grey.shade(300), 0xFF484848u);
    EXPECT_EQ(grey.shade(900), 0xFF000000u);
}

TEST(Theme, IndigoSurvivesARoundTripThroughDarkMode)
{
    const AppConfig light = AppConfig::initial().copyWith({.themeColor = ThemeColor::indigo, .themeMode = app::ThemeMode::light});
    const AppConfig dark = light.copyWith({.themeMode = app::ThemeMode::dark});
    EXPECT_EQ(app::themeFor(light).primary.rgba(), 0xFF3F51B5u);
    EXPECT_EQ(app::themeFor(dark).primary.rgba(), 0xFF4699FBu);
    EXPECT_EQ(app::themeFor(dark).pageBackground.rgba(), 0xFF010201u);
    EXPECT_EQ(app::themeFor(light.copyWith({})).primary.rgba(), 0xFF3F51B5u);
}

TEST(Theme, WindowsLightThemeAlwaysUsesSongti)
{
    const AppConfig config = AppConfig::initial().copyWith({.fontFamily = QStringLiteral("ComicNeue")});
    EXPECT_EQ(app::lightTheme(config, app::ThemePlatform::windows).fontFamily, QStringLiteral("宋体"));
    EXPECT_EQ(app::lightTheme(config, app::ThemePlatform::other).fontFamily, QStringLiteral("ComicNeue"));
    EXPECT_EQ(app::darkTheme(config).fontFamily, QStringLiteral("ComicNeue"));
}

TEST(Theme, HairlineIsOnePhysicalPixel)
{
    EXPECT_DOUBLE_EQ(app::hairlineWidth(2.0), 0.5);
    EXPECT_DOUBLE_EQ(app::hairlineWidth(1.0), 1.0);
}

// Every font name of the list resolves to an installed family, shipped or Debian's.
class FontNames : public testing::TestWithParam<QString> {};

TEST_P(FontNames, ResolveToAnInstalledFamily)
{
    app::registerAppFonts();
    const QString family = app::resolveFontFamily(GetParam(), QStringLiteral("DejaVu Sans"));
    QFont font(family);
    EXPECT_EQ(QFontInfo(font).family(), family) << GetParam().toStdString();
}

INSTANTIATE_TEST_SUITE_P(List, FontNames, testing::ValuesIn(app::fontFamilies()));

TEST(Theme, ChineseGlyphsFallBackToACjkFamily)
{
    const AppConfig config = AppConfig::initial().copyWith({.fontFamily = QStringLiteral("Neucha")});
    EXPECT_EQ(app::themeFont(app::lightTheme(config), l10n::Language::zh_CN).families().value(1),
              QStringLiteral("Noto Sans CJK SC"));
    EXPECT_EQ(app::themeFont(app::lightTheme(config), l10n::Language::zh_HK).families().value(1),
              QStringLiteral("Noto Sans CJK HK"));
}

}  // namespace
