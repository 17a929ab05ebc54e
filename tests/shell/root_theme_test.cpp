#include "shell_fixture.h"

#include "support/await.h"
#include "ui/shell/fade_overlay.h"
#include "ui/theme/platform_appearance.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QPointer>
#include <QWindow>

namespace {

using shelltest::ShellFixture;

// Reads the palette and not the screen, so it gives the theme in force even while the old look is
// still fading above it.
QRgb pageBackground()
{
    return QApplication::palette().color(QPalette::Window).rgba();
}

class RootTheme : public ShellFixture {
protected:
    // Waits out the fade of the first page; otherwise the picture taken at a theme change could
    // show two pages mixed.
    RootTheme()
    {
        router().go(QStringLiteral("/wy_home"));
        clock.advance(shell::Router::kTransitionMs);
        support::processEvents();
    }

    // Looks only at direct children of the root, so overlays deeper in the shell are not found.
    // Null means that no theme fade has been made yet.
    [[nodiscard]] shell::FadeOverlay* themeFade() const
    {
        return root->findChild<shell::FadeOverlay*>(QStringLiteral("themeFade"), Qt::FindDirectChildrenOnly);
    }
};

TEST_F(RootTheme, AThemeChangeFadesFromTheOldLookOverTwoHundredMilliseconds)
{
    const QPoint inPage(root->width() / 2, root->height() - 20);  // page, clear of its texts
    config.changeThemeMode(app::ThemeMode::dark);
    shell::FadeOverlay* fade = themeFade();
    ASSERT_NE(fade, nullptr);
    EXPECT_DOUBLE_EQ(fade->opacity(), 1.0);
    // The window point serves as a pixel position, which relies on a picture with one pixel per
    // window unit.
    EXPECT_EQ(fade->picture().toImage().pixel(inPage), 0xFFF3F4F6u) << "the picture holds the light page";
    EXPECT_EQ(pageBackground(), 0xFF010201u) << "the new theme is in place beneath";
    clock.advance(shell::Pavonis3::kThemeFadeMs / 2);
    // Linear, unlike the page fade: half the time gives exactly half the opacity.
    EXPECT_DOUBLE_EQ(fade->opacity(), 0.5);
    clock.advance(shell::Pavonis3::kThemeFadeMs / 2);
    EXPECT_TRUE(fade->isHidden());
    EXPECT_FALSE(fade->running());
}

TEST_F(RootTheme, ALanguageChangeAloneDoesNotFade)
{
    config.switchLanguage(l10n::Language::ru_RU);
    EXPECT_EQ(themeFade(), nullptr);
    config.switchLanguage(l10n::Language::en_US);
}

TEST_F(RootTheme, TheToolkitsOwnControlsSpeakTheChosenLanguage)
{
    config.switchLanguage(l10n::Language::ru_RU);
    QCalendarWidget calendar(root.get());  // made after the change, as a pop-up's is
    EXPECT_EQ(calendar.locale().language(), QLocale::Russian);
    config.switchLanguage(l10n::Language::zh_CN);
    EXPECT_EQ(calendar.locale().language(), QLocale::Chinese) << "and one already open follows";
    config.switchLanguage(l10n::Language::en_US);
}

// A theme mode, the platform's look at the start, and the background that the two must give. In
// the modes light and dark the platform's value has no influence.
struct FollowRow {
    app::ThemeMode mode;
    bool platformDark;
    QRgb background;
};

void PrintTo(const FollowRow& row, std::ostream* os)
{
    *os << static_cast<int>(row.mode) << (row.platformDark ? " on a dark platform" : " on a light platform");
}

class FollowSystem : public RootTheme, public testing::WithParamInterface<FollowRow> {};

// The platform turns dark during the run: only the mode "system" follows it, at once.
TEST_P(FollowSystem, FollowsAPlatformChangeDuringTheRun)
{
    config.changeThemeMode(GetParam().mode);
    appearance.setDark(GetParam().platformDark);
    EXPECT_EQ(pageBackground(), GetParam().background);
    // Turns the platform to its opposite. The row with system and a dark platform goes from
    // 0xFF010201 to the light background; the row with light stays at 0xFFF3F4F6.
    appearance.setDark(!GetParam().platformDark);
    if (GetParam().mode == app::ThemeMode::system)
        EXPECT_NE(pageBackground(), GetParam().background) << "the change back is followed too";
    else
        EXPECT_EQ(pageBackground(), GetParam().background);
}

INSTANTIATE_TEST_SUITE_P(Modes, FollowSystem,
                         testing::Values(FollowRow{app::ThemeMode::system, true, 0xFF010201},
                                         FollowRow{app::ThemeMode::system, false, 0xFFF3F4F6},
                                         FollowRow{app::ThemeMode::light, true, 0xFFF3F4F6},
                                         FollowRow{app::ThemeMode::dark, false, 0xFF010201}));

// The platform's look is read from the platform's palette, not from the theme the
// application put in its place, and reading it leaves the theme in place.
TEST_F(RootTheme, ThePlatformAppearanceIsReadBehindTheApplicationsPalette)
{
    config.changeThemeMode(app::ThemeMode::dark);
    // Created while the dark theme is in place: a reader that looked at the application's palette
    // would report dark here.
    app::QtPlatformAppearance platform;
    EXPECT_FALSE(platform.dark()) << "the offscreen platform is light";
    EXPECT_EQ(pageBackground(), 0xFF010201u);

    bool changed = false;
    QObject::connect(&platform, &app::PlatformAppearance::changed, [&] { changed = true; });
    QEvent themeChange(QEvent::ThemeChange);
    // Sends the window the event Qt uses for a change of theme, as the offscreen platform raises
    // none by itself.
    QCoreApplication::sendEvent(root->windowHandle(), &themeChange);
    support::processEvents();
    EXPECT_FALSE(changed) << "a theme change that keeps the platform light is no change";
    EXPECT_EQ(pageBackground(), 0xFF010201u);
}

}  // namespace
