/*
 * Checks what the theme makes of the settings: the colours, the font and the thin dividing line. A
 * configuration is turned into a light or dark theme, and the tests read colours and families from
 * it directly or, for the divider, from pixels painted after the theme is applied to the
 * application. The font tests compare the list offered to the user with the table of fonts, the
 * files in the resources and the packages named in the install script.
 */
#include "ui/theme/app_fonts.h"
#include "ui/theme/divider.h"
#include "ui/theme/theme.h"
#include "ui/theme/theme_applier.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QImage>
#include <QRegularExpression>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

using app::AppConfig;
using app::ThemeColor;

struct SwatchRow {
    ThemeColor color;
    QRgb primary;
};

// Makes GoogleTest name the colour in its messages instead of printing the bytes of the row.
void PrintTo(const SwatchRow& row, std::ostream* os) { *os << app::themeColorName(row.color).toStdString(); }

class Swatches : public testing::TestWithParam<SwatchRow> {};

TEST_P(Swatches, LightThemePrimaryIsTheSwatchAndDarkIgnoresIt)
{
    const AppConfig config = AppConfig::initial().copyWith({.themeColor = GetParam().color});
    EXPECT_EQ(app::swatchOf(GetParam().color).primary, GetParam().primary);
    // The primary colour and shade 500 are the same entry of a swatch, so the two must not drift
    // apart.
    EXPECT_EQ(app::swatchOf(GetParam().color).shade(500), GetParam().primary);
    EXPECT_EQ(app::lightTheme(config).primary.rgba(), GetParam().primary);
    // The dark theme has one fixed primary, whatever colour was chosen.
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
    // The swatch of ThemeColor::dark is a grey scale of its own: its shades go from a mid grey at
    // 50 down to black at 900.
    const auto& grey = app::swatchOf(ThemeColor::dark);
    EXPECT_EQ(grey.shade(50), 0xFF8A8A8Au);
    EXPECT_EQ(grey.shade(300), 0xFF484848u);
    EXPECT_EQ(grey.shade(900), 0xFF000000u);
}

TEST(Theme, IndigoSurvivesARoundTripThroughDarkMode)
{
    const AppConfig light = AppConfig::initial().copyWith({.themeColor = ThemeColor::indigo, .themeMode = app::ThemeMode::light});
    // Only the mode changes; the chosen colour stays in the configuration although the dark theme
    // does not show it. That is why indigo is back as soon as the light mode is used again.
    const AppConfig dark = light.copyWith({.themeMode = app::ThemeMode::dark});
    EXPECT_EQ(app::themeFor(light).primary.rgba(), 0xFF3F51B5u);
    EXPECT_EQ(app::themeFor(dark).primary.rgba(), 0xFF4699FBu);
    EXPECT_EQ(app::themeFor(dark).pageBackground.rgba(), 0xFF010201u);
    EXPECT_EQ(app::themeFor(light.copyWith({})).primary.rgba(), 0xFF3F51B5u);
}

TEST(Theme, WindowsLightThemeAlwaysUsesSongti)
{
    const AppConfig config = AppConfig::initial().copyWith({.fontFamily = QStringLiteral("ComicNeue")});
    // On Windows the light theme ignores the chosen font, while the dark theme keeps it; the
    // platform is an argument so that both cases run on any machine.
    EXPECT_EQ(app::lightTheme(config, app::ThemePlatform::windows).fontFamily, QStringLiteral("宋体"));
    EXPECT_EQ(app::lightTheme(config, app::ThemePlatform::other).fontFamily, QStringLiteral("ComicNeue"));
    EXPECT_EQ(app::darkTheme(config).fontFamily, QStringLiteral("ComicNeue"));
}

TEST(Theme, HairlineIsOnePhysicalPixel)
{
    // The width is in logical pixels, so it is one divided by the ratio: 0.5 at ratio 2 is one
    // physical pixel.
    EXPECT_DOUBLE_EQ(app::hairlineWidth(2.0), 0.5);
    EXPECT_DOUBLE_EQ(app::hairlineWidth(1.0), 1.0);
}

// Drawn on a display of pixel ratio 1 and 2, a divider covers exactly one physical row.
class DividerOnDisplay : public testing::TestWithParam<qreal> {};

TEST_P(DividerOnDisplay, PaintsOnePhysicalRowInTheDividerColour)
{
    const qreal dpr = GetParam();
    app::applyTheme(app::darkTheme(AppConfig::initial()), l10n::Language::en_US);
    app::Divider divider(nullptr, app::hairlineWidth(dpr));
    divider.resize(40, divider.height());
    // A widget cannot be half a pixel high, so it stays 1 logical pixel even when the line in it
    // is 0.5 wide.
    ASSERT_EQ(divider.height(), 1);
    // The image holds 40 by 4 logical pixels, which is 80 by 8 real ones at ratio 2. With the
    // ratio set on it the painter scales, while pixel() below still counts real pixels.
    QImage image(QSize(40, 4) * dpr, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    divider.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    EXPECT_EQ(image.pixel(5, 0), 0xFF2F2F2Fu);
    // At ratio 2 row 1 is the lower half of the divider's own logical pixel and has to stay
    // unpainted; at ratio 1 it lies below the widget.
    EXPECT_EQ(qAlpha(image.pixel(5, 1)), 0) << "thicker than one physical pixel";
    // A one-logical-pixel line covers as many rows as the ratio: the drawing is at scale.
    app::Divider logical(nullptr, 1.0);
    logical.resize(40, 1);
    image.fill(Qt::transparent);
    logical.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    // The last row the logical line should cover: row 0 at ratio 1 and row 1 at ratio 2.
    EXPECT_EQ(qAlpha(image.pixel(5, static_cast<int>(dpr) - 1)), 255);
    // The same divider is drawn again after the theme changed, so it must take its colour when it
    // paints and not when it is built.
    app::applyTheme(app::lightTheme(AppConfig::initial()), l10n::Language::en_US);
    divider.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    EXPECT_EQ(image.pixel(5, 0), 0xFFDEE0E2u) << "the light theme's divider colour";
}

INSTANTIATE_TEST_SUITE_P(Ratios, DividerOnDisplay, testing::Values(1.0, 2.0));

TEST(Theme, TheDefaultDividerIsTheHairline)
{
    app::Divider divider;
    EXPECT_DOUBLE_EQ(divider.thickness(), app::px1());
}

// Every font the font list offers is one the App ships or names a package for, so
// the choice never falls back to another family unseen.
TEST(AppFonts, EveryListedFontIsShippedOrInstalledByTheDependencyScript)
{
    QFile script(QStringLiteral(QUORVANE_SOURCE_DIR "/scripts/install-deps.sh"));
    ASSERT_TRUE(script.open(QIODevice::ReadOnly)) << script.fileName().toStdString();
    const QString packages = QString::fromUtf8(script.readAll());
    for (const QString& name : app::fontFamilies()) {
        // local stands for the platform's own font and has no entry in the table.
        if (name == u"local")
            continue;
        const auto font = std::find_if(app::appFonts().begin(), app::appFonts().end(),
                                       [&](const app::AppFont& f) { return f.name == name; });
        ASSERT_NE(font, app::appFonts().end()) << name.toStdString() << " has no source";
        // The second argument is the platform's family; getting the table's family shows that the
        // platform's one was not used.
        EXPECT_EQ(app::resolveFontFamily(name, QStringLiteral("DejaVu Sans")), font->family);
    }
    for (const app::AppFont& font : app::appFonts()) {
        // Comparing the two emptiness tests for being unequal demands exactly one source: either
        // files of its own or a package, not both and not neither.
        EXPECT_NE(font.files.isEmpty(), font.debianPackage.isEmpty()) << font.family.toStdString();
        if (!font.debianPackage.isEmpty()) {
            // The name must stand as a whole word, or a longer package name containing it would
            // pass. It is escaped because characters such as + or . have a meaning in a pattern,
            // and the multiline option lets the ends match at each line.
            const QRegularExpression listed(QStringLiteral("(^|\\s)%1(\\s|$)").arg(QRegularExpression::escape(font.debianPackage)),
                                            QRegularExpression::MultilineOption);
            EXPECT_TRUE(packages.contains(listed)) << font.debianPackage.toStdString() << " is not installed by the script";
        }
    }
}

// The files the App ships load from its own resources and give the family it names.
TEST(AppFonts, TheShippedFilesGiveTheirFamily)
{
    for (const app::AppFont& font : app::appFonts()) {
        for (const QString& file : font.files) {
            QFile data(file);
            ASSERT_TRUE(data.open(QIODevice::ReadOnly)) << file.toStdString() << " is not in the App's resources";
            // The call returns -1 when the data is not a usable font, hence the check for 0 or
            // more before the families are asked for.
            const int id = QFontDatabase::addApplicationFontFromData(data.readAll());
            ASSERT_GE(id, 0) << file.toStdString();
            EXPECT_EQ(QFontDatabase::applicationFontFamilies(id), QStringList{font.family}) << file.toStdString();
            // Taken out again so that the shipped font does not stay registered for the tests that
            // follow in the same process.
            QFontDatabase::removeApplicationFont(id);
        }
    }
}

TEST(AppFonts, LocalIsThePlatformsDefaultAndAnUnknownNameIsAFamily)
{
    EXPECT_EQ(app::resolveFontFamily(QStringLiteral("local"), QStringLiteral("DejaVu Sans")), QStringLiteral("DejaVu Sans"));
    // A name that is not in the table is passed on unchanged, even with no platform family given.
    EXPECT_EQ(app::resolveFontFamily(QStringLiteral("Liberation Serif"), {}), QStringLiteral("Liberation Serif"));
}

TEST(Theme, ChineseGlyphsFallBackToACjkFamily)
{
    const AppConfig config = AppConfig::initial().copyWith({.fontFamily = QStringLiteral("Neucha")});
    // The first family is the chosen one and the second the fallback for Chinese glyphs. value()
    // gives an empty string when the list is too short, so a missing fallback fails the comparison
    // instead of ending the run.
    EXPECT_EQ(app::themeFont(app::lightTheme(config), l10n::Language::zh_CN).families().value(1),
              QStringLiteral("Noto Sans CJK SC"));
    EXPECT_EQ(app::themeFont(app::lightTheme(config), l10n::Language::zh_HK).families().value(1),
              QStringLiteral("Noto Sans CJK HK"));
}

}  // namespace
