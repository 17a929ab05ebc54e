// The theme mode, theme colour and font pages: a choice reaches the configuration
// and the page shows it at once.

#include "settings_fixture.h"
#include "support/await.h"
#include "ui/components/app_bar.h"
#include "ui/components/feedback_view.h"
#include "ui/components/list_tile.h"
#include "ui/settings/font_setting_page.h"
#include "ui/settings/theme_color_setting_page.h"
#include "ui/settings/theme_model_setting.h"
#include "ui/theme/theme_applier.h"

#include <QCheckBox>
#include <QLabel>
#include <QSignalSpy>

namespace {

using settingstest::SettingsFixture;

// Opens the page in the constructor; as a failed open leaves page null, each test asserts it
// before use.
class ThemeModePage : public SettingsFixture {
protected:
    ThemeModePage() : page(open<app::ThemeModelSetting>("/settings/dark_mode")) {}

    // What the page shows: the switch, and which manual rows carry a check mark.
    [[nodiscard]] std::tuple<bool, bool, bool> shown() const
    {
        // An unmarked row still has its trailing label, only with a null pixmap. The static_cast
        // relies on that widget being a QLabel.
        const auto marked = [](client::ListTile* row) {
            const QPixmap mark = static_cast<QLabel*>(row->trailing())->pixmap();
            return !mark.isNull();
        };
        // In the order follow system, light, dark; comparing all three at once also catches two
        // choices shown together.
        return {page->followSystem()->isChecked(), marked(page->lightRow()), marked(page->darkRow())};
    }

    app::ThemeModelSetting* page;
};

// Goes from system to light, back to system, then to dark. A tap on a manual row must also turn
// the follow switch off, and turning the switch on must clear the manual mark.
TEST_F(ThemeModePage, ManualRowsEndFollowingTheSystem)
{
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->appBar()->title(), QStringLiteral("Dark Mode"));
    EXPECT_EQ(page->followRow()->title(), QStringLiteral("Follow System"));
    ASSERT_EQ(config.state().themeMode, app::ThemeMode::system);
    EXPECT_EQ(shown(), std::make_tuple(true, false, false));

    click(page->lightRow());
    EXPECT_EQ(config.state().themeMode, app::ThemeMode::light);
    EXPECT_EQ(shown(), std::make_tuple(false, true, false));

    click(page->followSystem());
    EXPECT_EQ(config.state().themeMode, app::ThemeMode::system);
    EXPECT_EQ(shown(), std::make_tuple(true, false, false));

    click(page->darkRow());
    EXPECT_EQ(config.state().themeMode, app::ThemeMode::dark);
    EXPECT_EQ(shown(), std::make_tuple(false, false, true));
    // The choice has to reach the applied theme too, not just the configuration.
    EXPECT_TRUE(app::activeTheme().dark);
}

// Dark is not remembered: the first click on the switch turns following on, the second turns it
// off and lands on light.
TEST_F(ThemeModePage, TurningFollowingOffGivesLightEvenAfterDark)
{
    ASSERT_NE(page, nullptr);
    click(page->darkRow());
    click(page->followSystem());
    ASSERT_EQ(config.state().themeMode, app::ThemeMode::system);
    click(page->followSystem());
    EXPECT_EQ(config.state().themeMode, app::ThemeMode::light);
    EXPECT_EQ(shown(), std::make_tuple(false, true, false));
}

TEST_F(ThemeModePage, RedrawsInTheNewLanguage)
{
    ASSERT_NE(page, nullptr);
    // The language is changed in the configuration directly, with no language sheet involved, so
    // the page has to react to the configuration itself.
    config.switchLanguage(l10n::Language::zh_CN);
    support::processEvents();
    EXPECT_EQ(page->followRow()->title(), QStringLiteral("跟随系统"));
    EXPECT_EQ(page->lightRow()->title(), QStringLiteral("浅色模式"));
}

class ThemeColorPage : public SettingsFixture {
protected:
    ThemeColorPage() : page(open<app::ThemeColorSettingPage>("/settings/theme_color")) {}

    app::ThemeColorSettingPage* page;
};

// The order matters to the tap test below, which picks cells by index: 4 is blue and 5 is indigo.
// Codes put alpha first, so #FF3F51B5 is the opaque 3F, 51, B5 which that test expects as the
// primary colour.
TEST_F(ThemeColorPage, CellsShowTheirLabelsAndValuesInListOrder)
{
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->appBar()->title(), QStringLiteral("Theme Color"));
    QStringList labels, codes;
    for (const app::ThemeColorCell* cell : page->cells()) {
        labels << app::themeColorLabel(cell->color());
        codes << app::themeColorCode(cell->color());
    }
    EXPECT_EQ(labels, (QStringList{"Destruction Red", "Rage Orange", "Warning Yellow", "Camouflage Green", "Cold Blue",
                                   "Infinite Blue", "Mystery Purple", "Destiny Black"}));
    EXPECT_EQ(codes, (QStringList{"#FFF44336", "#FFFF9800", "#FFFFEB3B", "#FF4CAF50", "#FF2196F3", "#FF3F51B5",
                                  "#FF9C27B0", "#FF2D2D2D"}));
}

TEST_F(ThemeColorPage, ATapSwitchesTheColourAndMovesTheMark)
{
    ASSERT_NE(page, nullptr);
    // Collects every selected cell, so a mark left behind on the old colour fails the comparison
    // as well.
    const auto selected = [this] {
        QList<app::ThemeColor> out;
        for (const app::ThemeColorCell* cell : page->cells()) {
            if (cell->isSelected())
                out << cell->color();
        }
        return out;
    };
    EXPECT_EQ(selected(), QList<app::ThemeColor>{app::ThemeColor::blue});

    click(page->taps()[5]);
    EXPECT_EQ(config.state().themeColor, app::ThemeColor::indigo);
    EXPECT_EQ(selected(), QList<app::ThemeColor>{app::ThemeColor::indigo});
    // The header tells selected from unselected and does not take the cell's own colour: the
    // indigo cell gets a translucent blue, and the blue cell, no longer selected, turns grey.
    EXPECT_EQ(page->cells()[5]->headerColor(), QColor(0x21, 0x96, 0xF3, 88));
    EXPECT_EQ(page->cells()[4]->headerColor(), QColor(0x9E, 0x9E, 0x9E, 55));
    EXPECT_EQ(app::activeTheme().primary, QColor(0x3F, 0x51, 0xB5));

    // The colour already configured changes nothing.
    QSignalSpy published(&config, &app::AppConfigBloc::stateChanged);
    // The spy was set up after the first tap, so it counts only what this repeated tap publishes,
    // which must be nothing.
    click(page->taps()[5]);
    EXPECT_EQ(published.count(), 0);
    EXPECT_EQ(selected(), QList<app::ThemeColor>{app::ThemeColor::indigo});
}

class FontPage : public SettingsFixture {
protected:
    FontPage() : page(open<app::FontSettingPage>("/settings/font_setting")) {}

    app::FontSettingPage* page;
};

TEST_F(FontPage, ATapRedrawsTheApplicationAndTheTitleInTheFont)
{
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->cells().size(), 6u);
    EXPECT_EQ(page->appBar()->title(), QStringLiteral("Font Setting"));
    EXPECT_TRUE(page->cells()[1]->isSelected());  // ComicNeue, the stored default

    // Index 2 is Indie Flower. The configuration stores the key "IndieFlower", while Qt knows the
    // family as "Indie Flower", so the two expectations differ on purpose.
    click(page->taps()[2]);
    EXPECT_EQ(config.state().fontFamily, QStringLiteral("IndieFlower"));
    EXPECT_TRUE(page->cells()[2]->isSelected());
    EXPECT_FALSE(page->cells()[1]->isSelected());
    EXPECT_EQ(page->appBar()->titleLabel()->font().families().value(0), QStringLiteral("Indie Flower"));
    // font() gives the family asked for, fontInfo() the one Qt really found; this line fails if
    // the font is not loaded and another is put in its place.
    EXPECT_EQ(page->appBar()->titleLabel()->fontInfo().family(), QStringLiteral("Indie Flower"));
}

// The first cell is compared with platformFontFamily() because that name depends on the platform;
// the other five are fixed names.
TEST_F(FontPage, EachCellIsDrawnInItsOwnFontLocalInThePlatformDefault)
{
    ASSERT_NE(page, nullptr);
    QStringList families;
    for (const app::FontCell* cell : page->cells())
        families << cell->sampleFont().families().value(0);
    EXPECT_EQ(families, (QStringList{app::platformFontFamily(), "Comic Neue", "Indie Flower", "Baloo Bhai 2",
                                     "Inconsolata", "Neucha"}));
}

}  // namespace
