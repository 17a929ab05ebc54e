/*
 * Drives the desktop navigation rail, its language control, the page fades and the phone
 * navigation as a user would, and reads the result back from the widgets. The Rail tests share a
 * fixture that opens the shell at Device Home; they change the login flag, the settings or the
 * route and then look at cells, palette or overlays. Fades run on a clock the tests advance
 * themselves, so a half-finished fade can be measured exactly. Where a result arrives only through
 * the event loop, processEvents has to run before the check.
 */
#include "shell_fixture.h"

#include "base/l10n/app_l10n_scope.h"
#include "base/l10n/enum/language.h"
#include "support/await.h"
#include "ui/shell/app_tab.h"
#include "ui/shell/app_tab_icon.h"
#include "ui/shell/desk_navigation_rail.h"
#include "ui/shell/fade_overlay.h"
#include "ui/shell/locale_change_menu.h"
#include "ui/shell/pavonis_menu_cell.h"
#include "ui/shell/unit_phone_navigation.h"
#include "ui/theme/divider.h"
#include "ui/theme/theme.h"

#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>

namespace l10n {
// The test list names the language ("ru_RU"), not its bytes.
inline void PrintTo(Language language, std::ostream* os) { *os << languageLocale(language).name().toStdString(); }
}  // namespace l10n

namespace {

using shelltest::ShellFixture;

// The application starts at the splash, which has no rail, so the constructor goes to a tab first.
// Tests on this fixture begin logged out, on Device Home, with three cells.
class Rail : public ShellFixture {
protected:
    Rail() { router().go(QStringLiteral("/wy_home")); }

    // Searched afresh at each call, so no test keeps a rail that has been replaced. It is null
    // when the shell is not shown, and labels() and activeLabels() use it unchecked.
    [[nodiscard]] shell::DeskNavigationRail* rail() const
    {
        return root->findChild<shell::DeskNavigationRail*>(QStringLiteral("navigationRail"));
    }

    [[nodiscard]] QStringList labels() const
    {
        QStringList out;
        for (auto* cell : rail()->cells())
            out << cell->label();
        return out;
    }

    // Returns a list rather than one label, so that two active cells, or none, show up in a
    // comparison.
    [[nodiscard]] QStringList activeLabels() const
    {
        QStringList out;
        for (auto* cell : rail()->cells()) {
            if (cell->active())
                out << cell->label();
        }
        return out;
    }
};

TEST_F(Rail, TabSetFollowsTheLoginFlagAndKeepsThePage)
{
    ASSERT_NE(rail(), nullptr);
    EXPECT_EQ(labels(), (QStringList{"Device Home", "Data Center", "Other"}));
    login.setValue(true);
    // The extra tab goes in front, so the positions of the others move by one: Data Center is cell
    // 1 when logged out and cell 2 when logged in.
    EXPECT_EQ(labels(), (QStringList{"Project List", "Device Home", "Data Center", "Other"}));
    EXPECT_EQ(router().location(), QStringLiteral("/wy_home"));
}

TEST_F(Rail, ALogoutOnTheProjectListMovesToTheAccountTab)
{
    login.setValue(true);
    router().go(QStringLiteral("/project_list"));
    login.setValue(false);
    EXPECT_EQ(labels(), (QStringList{"Device Home", "Data Center", "Other"}));
    // The cells are checked before this pass and the location after it: the tab set must change
    // within setValue, while the move to the account tab may wait for the event loop.
    support::processEvents();
    EXPECT_EQ(router().location(), QStringLiteral("/account"));
}

TEST_F(Rail, TheActiveCellComesFromTheFirstPathSegment)
{
    EXPECT_EQ(activeLabels(), QStringList{"Device Home"});
    router().go(QStringLiteral("/settings/version"));
    // The first segment, "settings", belongs to no tab, so no cell may stay lit from the page
    // before.
    EXPECT_TRUE(activeLabels().isEmpty());
    router().go(QStringLiteral("/account"));
    EXPECT_EQ(activeLabels(), QStringList{"Other"});
}

class RailLanguages : public Rail, public testing::WithParamInterface<l10n::Language> {};

// Every label is shown whole, on one line or wrapped onto two, active or not.
TEST_P(RailLanguages, TheLabelsFitOrWrapUncut)
{
    config.switchLanguage(GetParam());
    support::processEvents();
    // Logging in adds the Project List cell, so its label is measured as well.
    login.setValue(true);
    // Each path makes another tab the active one. Over the four rounds every label is seen once
    // active and three times inactive, which matters if the two states are drawn with different
    // fonts.
    for (const char* path : {"/project_list", "/wy_home", "/data_center", "/account"}) {
        router().go(QString::fromLatin1(path));
        for (auto* cell : rail()->cells()) {
            EXPECT_FALSE(cell->elided()) << path << " " << cell->shownLines().join(u'|').toStdString()
                                         << (cell->active() ? " active" : "");
            EXPECT_TRUE(cell->toolTip().isEmpty());
        }
    }
    // Back to English, the language whose texts the other rail tests compare with.
    config.switchLanguage(l10n::Language::en_US);
    support::processEvents();
}

INSTANTIATE_TEST_SUITE_P(All, RailLanguages,
                         testing::Values(l10n::Language::en_US, l10n::Language::ru_RU, l10n::Language::zh_CN,
                                         l10n::Language::zh_HK));

TEST_F(Rail, TheRussianDataCenterWrapsOntoTwoLines)
{
    config.switchLanguage(l10n::Language::ru_RU);
    support::processEvents();
    const auto cells = rail()->cells();
    // Logged out there are three cells, and the index 1 below is Data Center.
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_EQ(cells[1]->shownLines(), (QStringList{"Центр", "данных"}));
    config.switchLanguage(l10n::Language::en_US);
    support::processEvents();
}

TEST(MenuCell, ACutLabelHasItsFullTextAsTooltip)
{
    const QString longLabel = QStringLiteral("A label far too long for any cell of the rail");
    shell::PavonisMenuCell cut(shell::AppTab::wyHome, longLabel, false, 140);
    EXPECT_TRUE(cut.elided());
    // A label is cut only after all permitted lines are used up; the ellipsis (U+2026) then closes
    // the last of them.
    EXPECT_EQ(cut.shownLines().size(), shell::PavonisMenuCell::kMaxLines);
    EXPECT_TRUE(cut.shownLines().last().endsWith(QChar(0x2026)));
    EXPECT_EQ(cut.toolTip(), longLabel);
    shell::PavonisMenuCell whole(shell::AppTab::wyHome, QStringLiteral("Other"), false, 140);
    EXPECT_FALSE(whole.elided());
    EXPECT_TRUE(whole.toolTip().isEmpty());
}

// One label with the lines it must break into. The width is given as a text to measure, not in
// pixels, so the rows hold for whatever font the machine has. For example "one two three" at the
// width of "one two" has room for two words, and "three" goes to the second line.
struct FitRow {
    const char* text;
    const char* widthOf;  // the line width: the advance of this text
    std::vector<const char*> lines;
};

void PrintTo(const FitRow& row, std::ostream* os) { *os << row.text; }

class FitLines : public testing::TestWithParam<FitRow> {};

TEST_P(FitLines, BreakAtBlanksAndCutOnlyTheLastLine)
{
    // The same metrics measure the width and go into fitLines; with another font the row's width
    // would not mean what it says.
    const QFontMetrics metrics(QApplication::font());
    const int width = metrics.horizontalAdvance(QString::fromUtf8(GetParam().widthOf));
    const QStringList lines = shell::PavonisMenuCell::fitLines(QString::fromUtf8(GetParam().text), metrics, width, 2);
    QStringList expected;
    for (const char* line : GetParam().lines)
        expected << QString::fromUtf8(line);
    EXPECT_EQ(lines, expected);
    for (const QString& line : lines)
        EXPECT_LE(metrics.horizontalAdvance(line), width) << line.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Table, FitLines,
    testing::Values(FitRow{"Data Center", "Data Center", {"Data Center"}},
                    FitRow{"Центр данных", "данных", {"Центр", "данных"}},
                    FitRow{"one two three", "one two", {"one two", "three"}},
                    FitRow{"数据中心", "数据中心", {"数据中心"}}));

TEST_F(Rail, TheLastLineOfATooLongLabelEndsInAnEllipsis)
{
    const QFontMetrics metrics(QApplication::font());
    // The first two words fill line one exactly. Four words remain for a line that holds about
    // two, so the second line has to be cut.
    const int width = metrics.horizontalAdvance(QStringLiteral("aaaa bbbb"));
    const QStringList lines = shell::PavonisMenuCell::fitLines(QStringLiteral("aaaa bbbb cccc dddd eeee ffff"), metrics, width, 2);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], QStringLiteral("aaaa bbbb"));
    EXPECT_TRUE(lines[1].endsWith(QChar(0x2026))) << lines[1].toStdString();
    // The ellipsis counts towards the width: text has to give way for it.
    EXPECT_LE(metrics.horizontalAdvance(lines[1]), width);
}

// At the smallest window the cells keep their height and the rail scrolls; the
// language control stays whole at the foot.
TEST_F(Rail, AtTheMinimumWindowTheCellsKeepTheirHeightAndTheRailScrolls)
{
    login.setValue(true);
    // Too low for four cells of full height, which forces the choice between squeezing them and
    // scrolling.
    root->resize(640, 320);
    support::processEvents();
    const auto cells = rail()->cells();
    ASSERT_EQ(cells.size(), 4u);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        EXPECT_EQ(cells[i]->height(), shell::PavonisMenuCell::kHeight);
        if (i > 0) {
            // QRect::bottom() is the last row inside the rectangle, hence the + 1. A cell at y 0
            // with height 10 has bottom 9, and the next one may start at 10.
            EXPECT_GE(cells[i]->y(), cells[i - 1]->geometry().bottom() + 1) << "cells overlap";
        }
    }
    QScrollArea* scroll = rail()->scrollArea();
    QScrollBar* bar = scroll->verticalScrollBar();
    // A maximum of 0 would mean that the content fits and nothing can be scrolled.
    EXPECT_GT(bar->maximum(), 0);
    bar->setValue(bar->maximum());
    support::processEvents();
    // The viewport, the last cell and the language control have different parents. Mapping each to
    // the rail gives rectangles in one coordinate system, so they can be compared.
    const QRect viewport(scroll->viewport()->mapTo(rail(), QPoint(0, 0)), scroll->viewport()->size());
    const QRect last(cells.back()->mapTo(rail(), QPoint(0, 0)), cells.back()->size());
    EXPECT_TRUE(viewport.contains(last)) << "the last cell cannot be scrolled into view";
    auto* menu = rail()->findChild<shell::LocaleChangeMenu*>();
    ASSERT_NE(menu, nullptr);
    const QRect control(menu->mapTo(rail(), QPoint(0, 0)), menu->size());
    // The control lies below the scrolled area and not in it, so scrolling the cells can't move it
    // out of sight.
    EXPECT_GE(control.top(), viewport.bottom());
    EXPECT_TRUE(rail()->rect().contains(control));
    EXPECT_TRUE(menu->isVisible());
}

TEST(TabIcons, AreMonochromeGlyphsInTheirTint)
{
    // Holds only the opaque drawing of each tab, for the comparison in pairs at the end.
    std::vector<QImage> drawn;
    for (const auto tab : {shell::AppTab::projectList, shell::AppTab::wyHome, shell::AppTab::dataCenter,
                           shell::AppTab::mine}) {
        for (const QColor tint : {QColor(255, 255, 255), QColor(255, 255, 255, 178)}) {
            // ARGB32 keeps colour and alpha apart. A white pixel at alpha 178 still reads 255 in
            // each channel; in a premultiplied format it would read 178 and fail the check for
            // white.
            const QImage image = shell::appTabGlyph(tab, tint, 22).toImage().convertToFormat(QImage::Format_ARGB32);
            int inked = 0;
            int maxAlpha = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    if (c.alpha() == 0)
                        continue;
                    ++inked;
                    maxAlpha = std::max(maxAlpha, c.alpha());
                    // Nearly transparent pixels are left out: at an alpha of 8 or less,
                    // premultiplied storage has too few steps to give the colour back accurately.
                    if (c.alpha() > 8) {
                        EXPECT_GE(std::min({c.red(), c.green(), c.blue()}), 240) << "not a white glyph";
                    }
                }
            }
            EXPECT_GT(inked, 40) << "the glyph is empty";
            // The most solid pixel carries the tint's own alpha, 255 or 178, with 2 allowed for
            // rounding. A glyph that ignored the tint's transparency would fail in the second
            // round.
            EXPECT_NEAR(maxAlpha, tint.alpha(), 2);
            if (tint.alpha() == 255)
                drawn.push_back(image);
        }
    }
    // Four images give six pairs, each compared once because b starts after a.
    for (std::size_t a = 0; a < drawn.size(); ++a) {
        for (std::size_t b = a + 1; b < drawn.size(); ++b)
            EXPECT_NE(drawn[a], drawn[b]) << "two tabs share a glyph";
    }
}

TEST_F(Rail, TheDividersAreHairlinesInTheThemesDividerColour)
{
    for (const auto mode : {app::ThemeMode::light, app::ThemeMode::dark}) {
        config.changeThemeMode(mode);
        // Moves the clock past the theme fade, so the pixels read below belong to the new theme
        // alone.
        clock.advance(shell::Pavonis3::kThemeFadeMs);
        support::processEvents();
        const QRgb expected = mode == app::ThemeMode::dark ? 0xFF2F2F2F : 0xFFDEE0E2;
        const auto dividers = rail()->findChildren<app::Divider*>();
        ASSERT_EQ(dividers.size(), 2);
        for (auto* divider : dividers) {
            EXPECT_DOUBLE_EQ(divider->thickness(), app::px1());
            const QImage image = divider->grab().toImage();
            // The line may be a single pixel high, so the sample is taken from row 0, in the
            // middle of its width.
            EXPECT_EQ(image.pixel(image.width() / 2, 0), expected);
        }
    }
}

TEST_F(Rail, TappingACellGoesToItsTabAndTheActiveOneDoesNothing)
{
    router().go(QStringLiteral("/account"));
    // Going to a sub-page and back first makes sure the rail still knows its active tab after a
    // pop. The pop also completes the push, so the await after it can return.
    auto pushed = router().push(QStringLiteral("/about_app"));
    router().pop();
    (void)support::await(std::move(pushed));
    const auto cells = rail()->cells();
    QTest::mouseClick(cells[2], Qt::LeftButton);  // Other, active
    EXPECT_EQ(router().location(), QStringLiteral("/account"));
    // The cells are fetched again, not taken from the list made before the first click.
    QTest::mouseClick(rail()->cells()[1], Qt::LeftButton);  // Data Center
    EXPECT_EQ(router().location(), QStringLiteral("/data_center"));
}

TEST_F(Rail, ALanguageSwitchChangesTheVisibleTextsAtOnce)
{
    auto* menu = root->findChild<shell::LocaleChangeMenu*>(QStringLiteral("localeChangeMenu"));
    ASSERT_NE(menu, nullptr);
    menu->openMenu();
    ASSERT_NE(menu->menu(), nullptr);
    const auto actions = menu->menu()->actions();
    QStringList order;
    for (const QAction* action : actions)
        order << action->text();
    // Has to hold before going on, because the entries are picked by position below: 2 is English,
    // the current language, and 3 is Russian.
    ASSERT_EQ(order, (QStringList{"简体中文", "繁体中文", "English", "Русский"}));
    EXPECT_EQ(menu->menu()->width(), menu->width());
    EXPECT_TRUE(actions[2]->isChecked());
    // Triggering the action has the effect of a click on the entry, without aiming the mouse at a
    // pop-up.
    actions[3]->trigger();
    support::processEvents();
    EXPECT_EQ(config.state().language, l10n::Language::ru_RU);
    EXPECT_EQ(labels(), (QStringList{"Устройства", "Центр данных", "Прочее"}));
    // Counts visible cells among the rail's children instead of asking cells(), since cells left
    // over from the old language might no longer be in that list but still be on screen.
    int shown = 0;
    for (const auto* cell : rail()->findChildren<shell::PavonisMenuCell*>())
        shown += cell->isVisible() ? 1 : 0;
    EXPECT_EQ(shown, 3) << "the cells of the previous language are still drawn";
    EXPECT_EQ(menu->currentLabel(), QStringLiteral("Русский"));
    // The choice must also reach the stored settings, where Russian has the index 3.
    EXPECT_TRUE(storage.store().getString(QStringLiteral("app-config"))->contains(QStringLiteral("\"languageIndex\":3")));
}

TEST_F(Rail, ThemeSwitchesApplyToTheWholeApplicationAtOnce)
{
    config.switchThemeColor(app::ThemeColor::indigo);
    config.changeThemeMode(app::ThemeMode::light);
    // No event pass comes between the change and the check, so the palette must be set by the time
    // changeThemeMode returns. The highlight is checked in both modes because the same indigo
    // theme has a different highlight colour in the dark.
    EXPECT_EQ(QApplication::palette().color(QPalette::Highlight).rgba(), 0xFF3F51B5u);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window).rgba(), 0xFFF3F4F6u);
    config.changeThemeMode(app::ThemeMode::dark);
    EXPECT_EQ(QApplication::palette().color(QPalette::Highlight).rgba(), 0xFF4699FBu);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window).rgba(), 0xFF010201u);
    config.switchFontFamily(QStringLiteral("Inconsolata"));
    EXPECT_EQ(QApplication::font().families().value(0), QStringLiteral("Inconsolata"));
    // The palette belongs to the whole application, so the light mode is put back at the end.
    config.changeThemeMode(app::ThemeMode::light);
}

TEST_F(Rail, TheLanguageMenuOpensUpwardWhenTheWindowHasNoRoomBelow)
{
    // Room below on the screen, none below inside the window.
    root->move(0, 0);
    root->resize(640, 320);
    support::processEvents();
    auto* control = root->findChild<shell::LocaleChangeMenu*>(QStringLiteral("localeChangeMenu"));
    ASSERT_NE(control, nullptr);
    const QPoint below = control->mapToGlobal(QPoint(0, control->height()));
    // A menu only 4 pixels high still has room under the control. This shows that the upward
    // opening below depends on the menu's height and isn't fixed.
    EXPECT_EQ(control->menuPosition(QSize(120, 4)), below) << "a menu that fits below opens below";

    control->openMenu();
    QMenu* menu = control->menu();
    ASSERT_NE(menu, nullptr);
    support::processEvents();
    const QRect opened = menu->geometry();
    // The lower edge of the menu may touch the top of the control but not cover it. Together with
    // the next check this keeps the menu between the window's top and the control.
    EXPECT_LE(opened.bottom(), control->mapToGlobal(QPoint(0, 0)).y()) << "opened over the control, not below";
    EXPECT_GE(opened.top(), root->mapToGlobal(QPoint(0, 0)).y()) << "it leaves the window at the top";
    EXPECT_EQ(opened.left(), control->mapToGlobal(QPoint(0, 0)).x());
    for (QAction* action : menu->actions())
        EXPECT_EQ(menu->actionGeometry(action).height(), 44) << action->text().toStdString();
    menu->close();
}

TEST_F(Rail, APageChangeFadesTheNewPageInOverTheOldOne)
{
    auto* content = root->findChild<QStackedWidget*>(QStringLiteral("shellContent"));
    ASSERT_NE(content, nullptr);
    // Lets the change of page made by the fixture run out, so the fade found below is the one
    // started by this test.
    clock.advance(shell::Router::kTransitionMs);
    support::processEvents();
    router().go(QStringLiteral("/data_center"));
    auto* fade = content->findChild<shell::FadeOverlay*>(QStringLiteral("pageFade"));
    ASSERT_NE(fade, nullptr);
    // The overlay carries a picture of the old page over the new one, so full opacity means that
    // only the old page is seen.
    EXPECT_DOUBLE_EQ(fade->opacity(), 1.0);
    // childAt passes over widgets that are transparent for mouse events, so it finds the page
    // beneath the overlay if clicks get through.
    EXPECT_NE(content->childAt(content->rect().center()), fade) << "the fade must not take the pointer";
    clock.advance(shell::Router::kTransitionMs / 2);
    // Ease-in: at half the time the new page shows less than half.
    EXPECT_NEAR(fade->opacity(), 1 - shell::easeIn(0.5), 1e-9);
    // Rules out a linear fade, which would stand at 0.5 here: the old page must still show by more
    // than 0.6, so easeIn(0.5) is below 0.4.
    EXPECT_GT(fade->opacity(), 0.6);
    clock.advance(shell::Router::kTransitionMs / 2);
    EXPECT_TRUE(fade->isHidden()) << "the fade is over";
    // A finished overlay is hidden and not deleted, so the picture must be dropped or its memory
    // would stay in use.
    EXPECT_TRUE(fade->picture().isNull()) << "the picture of the old page is let go";
    EXPECT_EQ(rail()->findChildren<shell::FadeOverlay*>().size(), 0) << "the rail does not fade";
}

TEST_F(Rail, APoppedPageFadesOut)
{
    router().go(QStringLiteral("/account"));
    auto pushed = router().push(QStringLiteral("/about_app"));
    // Finishes the fade of the push; otherwise the pop would start in the middle of it.
    clock.advance(shell::Router::kTransitionMs);
    support::processEvents();
    router().pop();
    auto* content = root->findChild<QStackedWidget*>(QStringLiteral("shellContent"));
    auto* fade = content->findChild<shell::FadeOverlay*>(QStringLiteral("pageFade"));
    ASSERT_NE(fade, nullptr);
    clock.advance(shell::Router::kTransitionMs / 2);
    // The popped page uses the curve the other way round: its opacity at half time is easeIn(0.5),
    // below 0.4, where a page left by go still shows by more than 0.6. It therefore disappears
    // quickly at first and slowly at the end.
    EXPECT_NEAR(fade->opacity(), shell::easeIn(0.5), 1e-9);
    clock.advance(shell::Router::kTransitionMs / 2);
    (void)support::await(std::move(pushed));
}

TEST(PhoneNavigation, ALogoutOnTheProjectListMakesDeviceHomeCurrent)
{
    // This test has no shell fixture, so it sets the language and builds the services itself.
    l10n::activateLanguage(l10n::Language::en_US);
    support::TestServices services;
    client::SettableLoginState& login = services.login;
    // Set before the navigation is built, so that Project List is there to be its first tab.
    login.setValue(true);
    shell::UnitPhoneNavigation phone(*services);
    EXPECT_EQ(phone.currentTab(), shell::AppTab::projectList);
    login.setValue(false);
    EXPECT_EQ(phone.currentTab(), shell::AppTab::wyHome);
    // The std::string on the right makes this a comparison of text; two char pointers would be
    // compared by address.
    EXPECT_EQ(phone.currentPage()->metaObject()->className(), std::string("client::DeviceDiscoveryPage"));
    // The page's first table read comes back before the services go.
    support::spinFor(150);
}

}  // namespace
