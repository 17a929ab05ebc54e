// The about, contact and version pages: the version from the package information,
// the links through the launcher, the light look in dark mode.

#include "shell/shell_fixture.h"
#include "support/await.h"
#include "support/log_capture.h"
#include "ui/about/about_app_page.h"
#include "ui/about/about_header.h"
#include "ui/about/about_me_page.h"
#include "ui/about/maker_details.h"
#include "ui/about/version_info.h"
#include "ui/about/version_shower.h"
#include "ui/components/feedback_view.h"
#include "ui/components/toast.h"

#include <QCoreApplication>
#include <QLabel>
#include <QTest>

namespace {

// Gives each test a known application version and clears it afterwards, because the version is
// process-wide and would otherwise reach later tests.
class AboutPages : public shelltest::ShellFixture {
protected:
    AboutPages() { QCoreApplication::setApplicationVersion(QStringLiteral("9.8.7")); }
    ~AboutPages() override { QCoreApplication::setApplicationVersion({}); }

    // Goes to the location, advances the clock by 500 and casts the current page. A page of
    // another type gives null and a recorded failure, but EXPECT does not stop the test, so
    // callers assert on the result before using it.
    template <typename Page>
    Page* open(const char* location)
    {
        router().go(QString::fromLatin1(location));
        clock.advance(500);
        auto* page = qobject_cast<Page*>(router().currentPage());
        EXPECT_NE(page, nullptr) << location;
        return page;
    }

    static void click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton); }
};

TEST_F(AboutPages, AboutPageShowsUnknownUntilThePackageVersionArrives)
{
    // Navigates by hand instead of through open(), whose clock step of 500 would already bring in
    // the version and hide the first text.
    router().go(QStringLiteral("/about_app"));
    auto* page = qobject_cast<app::AboutAppPage*>(router().currentPage());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->versionLine()->text(), QStringLiteral("Version: Unknown"));
    // The smallest clock step is enough: the version arrives after the page is built, not during
    // it.
    clock.advance(1);
    EXPECT_EQ(page->versionLine()->text(), QStringLiteral("Version: 9.8.7"));
}

TEST_F(AboutPages, AboutPageKeepsUnknownWithoutAPackageVersion)
{
    // Replaces the fixture's 9.8.7 before the page is built, so the page has no version to find
    // even after the clock has moved.
    QCoreApplication::setApplicationVersion({});
    auto* page = open<app::AboutAppPage>("/about_app");
    ASSERT_NE(page, nullptr);
    support::processEvents();
    EXPECT_EQ(page->versionLine()->text(), QStringLiteral("Version: Unknown"));
}

TEST_F(AboutPages, AboutPageLinksGoThroughTheLauncherAndTheAvatarOnlyAnimates)
{
    auto* page = open<app::AboutAppPage>("/about_app");
    ASSERT_NE(page, nullptr);
    click(page->avatar());
    // Looks at the avatar 80 into its animation, while it is still below full size. The launcher's
    // list must be empty here, before the links are clicked.
    clock.advance(80);
    EXPECT_LT(page->avatar()->scale(), 1);
    EXPECT_TRUE(services.urlLauncher.asked.isEmpty());

    click(page->productLink());
    click(page->registrationNumber());
    // Comparing the whole list checks the targets, their order, and that each click launched just
    // once.
    EXPECT_EQ(services.urlLauncher.launched, (QList<QUrl>{app::productPageUrl(), app::siteRegistryUrl()}));
    EXPECT_EQ(page->productLink()->text(), app::productPageUrl().toString());
}

TEST_F(AboutPages, AboutAndContactPagesStayLightInDarkMode)
{
    config.changeThemeMode(app::ThemeMode::dark);
    // Each location is paired with the object name of a label on that page, by which findChild()
    // gets the label without knowing the page's type.
    const std::pair<const char*, const char*> pages[] = {{"/about_app", "versionLine"}, {"/about_me", "brandLine"}};
    for (const auto& [location, text] : pages) {
        router().go(QString::fromLatin1(location));
        clock.advance(500);
        QWidget* page = router().currentPage();
        ASSERT_NE(page, nullptr);
        // The background must be exactly white and the text lightness, on a scale of 0 to 255,
        // below 64. Checking both catches a page that keeps its white background but takes light
        // text from the dark theme.
        EXPECT_EQ(page->palette().color(QPalette::Window), QColor(Qt::white)) << location;
        const auto* label = page->findChild<QLabel*>(QString::fromLatin1(text));
        ASSERT_NE(label, nullptr) << location;
        EXPECT_LT(label->palette().color(QPalette::WindowText).lightness(), 64) << location;
    }
}

TEST_F(AboutPages, ContactPageEmailWithoutAMailProgramPrintsAndShowsNothing)
{
    auto* page = open<app::AboutMePage>("/about_me");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->contactLines().value(0), QStringLiteral("Contact Information:"));
    EXPECT_TRUE(page->contactLines().value(2).startsWith(QStringLiteral("Email: ")));

    click(page->websiteButton());
    EXPECT_EQ(services.urlLauncher.launched, QList<QUrl>{app::makerWebsiteUrl()});

    // From here the launcher refuses. The email click must print one line and leave the launched
    // list at its single entry, the website opened above.
    services.urlLauncher.accepts = false;
    support::ConsoleCapture console;
    click(page->emailButton());
    EXPECT_EQ(console.take(), QStringLiteral("Could not launch mailto:") + QString::fromLatin1(app::kMakerEmail) + "\n");
    EXPECT_EQ(services.urlLauncher.launched.size(), 1);
    EXPECT_EQ(client::shownToast(page), nullptr);
}

TEST_F(AboutPages, ContactPageEmailLabelIsEmailInRussianToo)
{
    // The language is switched before the page opens, so the page is built in Russian from the
    // start.
    config.switchLanguage(l10n::Language::ru_RU);
    auto* page = open<app::AboutMePage>("/about_me");
    ASSERT_NE(page, nullptr);
    QStringList texts;
    // The caption is looked for in the button's child labels, and the joined texts are printed if
    // it is not among them.
    for (const QLabel* l : page->emailButton()->findChildren<QLabel*>())
        texts << l->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Email"))) << texts.join(',').toStdString();
}

TEST_F(AboutPages, VersionPageShowsOneDotZeroUntilThePackageVersionArrives)
{
    // As on the about page, open() would step past the first text, here the 1.0.0 placeholder.
    router().go(QStringLiteral("/settings/version"));
    auto* page = qobject_cast<app::VersionInfo*>(router().currentPage());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->versionShower()->text(), QStringLiteral("Version 1.0.0"));
    clock.advance(1);
    EXPECT_EQ(page->versionShower()->text(), QStringLiteral("Version 9.8.7"));
}

}  // namespace
