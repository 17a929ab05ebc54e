// The settings page and the language sheet: a choice reaches the configuration and
// the open sheet and the tile redraw in the new language at once.

#include "settings_fixture.h"
#include "support/await.h"
#include "support/log_capture.h"
#include "ui/about/maker_details.h"
#include "ui/about/version_info.h"
#include "ui/components/app_bar.h"
#include "ui/components/feedback_view.h"
#include "ui/components/list_tile.h"
#include "ui/components/modal_overlay.h"
#include "ui/settings/language_setting_page.h"
#include "ui/settings/language_switch_tile.h"
#include "ui/settings/setting_page.h"

#include <QLabel>
#include <QToolButton>

namespace {

using settingstest::SettingsFixture;

// Each test starts on the settings page, opened by the constructor. page is null if the route led
// to another page, which is why the tests assert it first.
class SettingPageTest : public SettingsFixture {
protected:
    SettingPageTest() : page(open<app::SettingPage>("/settings")) {}

    // Looks the sheet up afresh on each call and gives null when no overlay is open or the topmost
    // one holds something else.
    [[nodiscard]] app::LanguageSettingPage* sheet() const
    {
        client::ModalOverlay* overlay = client::ModalOverlay::topmost(root.get());
        return overlay ? qobject_cast<app::LanguageSettingPage*>(overlay->content()) : nullptr;
    }

    app::SettingPage* page;
};

TEST_F(SettingPageTest, ShowsItsRowsInTheConfiguredLanguage)
{
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->appBar()->title(), QStringLiteral("Settings"));
    EXPECT_EQ(page->languageTile()->tile()->title(), QStringLiteral("Setting Language"));
    EXPECT_EQ(page->languageTile()->tile()->subtitle(), QStringLiteral("English: en_US"));
    EXPECT_EQ(page->versionRow()->title(), QStringLiteral("Version Info"));
}

TEST_F(SettingPageTest, ChoosingALanguageRedrawsTheOpenSheetAndTheTile)
{
    ASSERT_NE(page, nullptr);
    click(page->languageTile()->tile());
    app::LanguageSettingPage* languages = sheet();
    ASSERT_NE(languages, nullptr);
    EXPECT_EQ(languages->title(), QStringLiteral("Setting Language"));
    const auto& rows = languages->list()->rows();
    ASSERT_EQ(rows.size(), 4u);
    // Rows stand in the order of the language index: 2 is English, the configured one, and 3 is
    // Russian.
    EXPECT_TRUE(languages->list()->isChecked(2));

    click(rows[3]);
    EXPECT_EQ(config.state().language, l10n::Language::ru_RU);
    support::processEvents();
    // The same object must still be on top, so the sheet was redrawn in place and not closed and
    // opened again.
    ASSERT_EQ(sheet(), languages);
    EXPECT_TRUE(languages->isVisible());
    EXPECT_EQ(languages->title(), QStringLiteral("Язык интерфейса"));
    EXPECT_TRUE(languages->list()->isChecked(3));
    EXPECT_FALSE(languages->list()->isChecked(2));
    QStringList labels;
    for (const client::ListTile* row : rows)
        labels << row->title();
    // Each language is named in its own script, so these labels stay the same whatever language is
    // chosen.
    EXPECT_EQ(labels, (QStringList{"简体中文", "繁体中文", "English", "Русский"}));
    EXPECT_EQ(page->languageTile()->tile()->subtitle(), QStringLiteral("Русский: ru_RU"));
    EXPECT_EQ(page->appBar()->title(), QStringLiteral("Настройки"));

    // The choice is stored.
    EXPECT_EQ(storage.configStore().read().languageIndex, 3);
}

TEST_F(SettingPageTest, VersionRowOpensTheVersionPage)
{
    ASSERT_NE(page, nullptr);
    click(page->versionRow());
    // The clock is moved by hand, as open() does after its own navigation, before the router is
    // asked where it stands.
    clock.advance(500);
    EXPECT_EQ(router().location(), QStringLiteral("/settings/version"));
    EXPECT_NE(qobject_cast<app::VersionInfo*>(router().currentPage()), nullptr);
    // Its back arrow returns here.
    click(static_cast<app::VersionInfo*>(router().currentPage())->appBar()->backButton());
    clock.advance(500);
    EXPECT_EQ(router().location(), QStringLiteral("/settings"));
}

TEST_F(SettingPageTest, RegistrationNumberOpensTheRegistryThroughTheLauncher)
{
    ASSERT_NE(page, nullptr);
    click(page->registrationNumber());
    EXPECT_EQ(services.urlLauncher.launched, QList<QUrl>{app::siteRegistryUrl()});

    // From here the launcher refuses, so the second click must report the failure on the console
    // and add nothing to launched.
    services.urlLauncher.accepts = false;
    // Capture starts after the successful click, so take() holds the refusal's line alone.
    support::ConsoleCapture console;
    click(page->registrationNumber());
    EXPECT_EQ(console.take(), QStringLiteral("Could not launch ") + app::siteRegistryUrl().toString() + "\n");
    // Still the one address from the first click.
    EXPECT_EQ(services.urlLauncher.launched.size(), 1);
}

}  // namespace
