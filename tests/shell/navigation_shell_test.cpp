#include "shell_fixture.h"

#include "src/l10n/app_l10n_scope.h"
#include "src/navigation/app_tab.h"
#include "src/navigation/desk_navigation_rail.h"
#include "src/navigation/locale_change_menu.h"
#include "src/navigation/pavonis_menu_cell.h"
#include "src/navigation/unit_phone_navigation.h"
#include "support/await.h"

#include <QApplication>
#include <QMenu>
#include <QTest>

namespace {

using shelltest::ShellFixture;

class Rail : public ShellFixture {
protected:
    Rail() { router().go(QStringLiteral("/wy_home")); }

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
    EXPECT_EQ(labels(), (QStringList{"Project List", "Device Home", "Data Center", "Other"}));
    EXPECT_EQ(router().location(), QStringLiteral("/wy_home"));
}

TEST_F(Rail, ALogoutOnTheProjectListMovesToTheAccountTab)
{
    login.setValue(true);
    router().go(QStringLiteral("/project_list"));
    login.setValue(false);
    EXPECT_EQ(labels(), (QStringList{"Device Home", "Data Center", "Other"}));
    support::processEvents();
    EXPECT_EQ(router().location(), QStringLiteral("/account"));
}

TEST_F(Rail, TheActiveCellComesFromTheFirstPathSegment)
{
    EXPECT_EQ(activeLabels(), QStringList{"Device Home"});
    router().go(QStringLiteral("/settings/version"));
    EXPECT_TRUE(activeLabels().isEmpty());
    router().go(QStringLiteral("/account"));
    EXPECT_EQ(activeLabels(), QStringList{"Other"});
}

TEST_F(Rail, TheLabelsFitTheirCellsUncutInTheDefaultFont)
{
    login.setValue(true);
    for (const char* path : {"/project_list", "/wy_home", "/data_center", "/account"}) {
        router().go(QString::fromLatin1(path));
        for (auto* cell : rail()->cells())
            EXPECT_EQ(cell->shownLabel(), cell->label()) << path << (cell->active() ? " active" : "");
    }
}

TEST_F(Rail, TappingACellGoesToItsTabAndTheActiveOneDoesNothing)
{
    router().go(QStringLiteral("/account"));
    auto pushed = router().push(QStringLiteral("/about_app"));
    router().pop();
    (void)support::await(std::move(pushed));
    const auto cells = rail()->cells();
    QTest::mouseClick(cells[2], Qt::LeftButton);  // Other, active
    EXPECT_EQ(router().location(), QStringLiteral("/account"));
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
    ASSERT_EQ(order, (QStringList{"简体中文", "繁体中文", "English", "Русский"}));
    EXPECT_EQ(menu->menu()->width(), menu->width());
    EXPECT_TRUE(actions[2]->isChecked());
    actions[3]->trigger();
    support::processEvents();
    EXPECT_EQ(config.state().language, l10n::Language::ru_RU);
    EXPECT_EQ(labels(), (QStringList{"Устройства", "Центр данных", "Прочее"}));
    int shown = 0;
    for (const auto* cell : rail()->findChildren<shell::PavonisMenuCell*>())
        shown += cell->isVisible() ? 1 : 0;
    EXPECT_EQ(shown, 3) << "the cells of the previous language are still drawn";
    EXPECT_EQ(menu->currentLabel(), QStringLiteral("Русский"));
    EXPECT_TRUE(storage.store().getString(QStringLiteral("app-config"))->contains(QStringLiteral("\"languageIndex\":3")));
}

TEST_F(Rail, ThemeSwitchesApplyToTheWholeApplicationAtOnce)
{
    config.switchThemeColor(app::ThemeColor::indigo);
    config.changeThemeMode(app::ThemeMode::light);
    EXPECT_EQ(QApplication::palette().color(QPalette::Highlight).rgba(), 0xFF3F51B5u);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window).rgba(), 0xFFF3F4F6u);
    config.changeThemeMode(app::ThemeMode::dark);
    EXPECT_EQ(QApplication::palette().color(QPalette::Highlight).rgba(), 0xFF4699FBu);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window).rgba(), 0xFF010201u);
    config.switchFontFamily(QStringLiteral("Inconsolata"));
    EXPECT_EQ(QApplication::font().families().value(0), QStringLiteral("Inconsolata"));
    config.changeThemeMode(app::ThemeMode::light);
}

TEST(PhoneNavigation, ALogoutOnTheProjectListMakesDeviceHomeCurrent)
{
    l10n::activateLanguage(l10n::Language::en_US);
    client::SettableLoginState login;
    login.setValue(true);
    shell::UnitPhoneNavigation phone(login);
    EXPECT_EQ(phone.currentTab(), shell::AppTab::projectList);
    login.setValue(false);
    EXPECT_EQ(phone.currentTab(), shell::AppTab::wyHome);
    EXPECT_EQ(phone.currentPage()->metaObject()->className(), std::string("client::DeviceDiscoveryPage"));
}

}  // namespace
