// The back arrow of every page opened over a main tab, clicked as a user clicks it in
// the whole window: it closes the page and the tab it was opened from shows again.

#include "base/config/app_config_bloc.h"
#include "support/await.h"
#include "support/test_services.h"
#include "ui/discovery/device_discovery_page.h"
#include "ui/discovery/device_save.h"
#include "ui/pages/account/account_management_page.h"
#include "ui/shell/pavonis3.h"
#include "ui/shell/router.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace e2e {
namespace {

// One page to open and close: the name labels the case, and the tab is both the starting point and
// the location expected after the click.
struct BackRow {
    const char* name;
    const char* tab;
    // Opens the page from the tab, as its menu entry or button does.
    std::function<void(shell::Router&, client::AppServices&)> open;
};

// GoogleTest finds this by argument lookup and prints the name when a case fails; otherwise it
// would print the raw bytes of the struct.
void PrintTo(const BackRow& row, std::ostream* os)
{
    *os << row.name;
}

class BackArrow : public testing::TestWithParam<BackRow> {
protected:
    BackArrow()
    {
        // Published before the shell is built, so the shell has this configuration from its first
        // page on.
        services->config().publish(app::AppConfig::fromPo(app::AppConfigPo{.languageIndex = 2}));
        // Plain labels take the place of the splash and agreement pages, which these tests never
        // look at.
        shell::StartPages pages;
        pages.splash = [] { return new QLabel(QStringLiteral("splash")); };
        pages.agreement = [] { return new QLabel(QStringLiteral("agreement")); };
        root = std::make_unique<shell::Pavonis3>(*services, std::move(pages));
        root->resize(1100, 760);
        // The test depends on a shown window, because isVisible() is false for widgets of a hidden
        // one.
        root->show();
    }

    ~BackArrow() override
    {
        // The shell is built on the services, so it is taken down first, and what it leaves posted
        // can run while they still exist.
        root.reset();
        support::spinFor(150);
    }

    // Page transitions run on the fake clock and would never end by themselves. One millisecond
    // past their length finishes them, and the event run then delivers what follows.
    void settle()
    {
        services.clock.advance(shell::Router::kTransitionMs + 1);
        support::processEvents();
    }

    support::TestServices services;
    std::unique_ptr<shell::Pavonis3> root;
};

TEST_P(BackArrow, ClosesThePageAndShowsTheTabAgain)
{
    shell::Router& router = root->router();
    router.go(QString::fromLatin1(GetParam().tab));
    settle();
    // Later depths are compared with this one, so the test does not depend on how many pages lie
    // under the tab.
    const int depth = router.depth();
    QWidget* tabPage = router.currentPage();
    GetParam().open(router, *services);
    // Also catches an opener that failed: an ASSERT inside its lambda leaves only the lambda, and
    // then the depth never grows.
    ASSERT_TRUE(support::waitUntil([&] { return router.depth() == depth + 1; })) << "the page did not open";
    settle();
    QWidget* page = router.currentPage();
    ASSERT_NE(page, tabPage);

    QToolButton* back = nullptr;
    // Hidden buttons of the same name are passed over; if several are visible, the last one found
    // is used.
    for (QToolButton* button : page->findChildren<QToolButton*>(QStringLiteral("appBarBack"))) {
        if (button->isVisible())
            back = button;
    }
    ASSERT_NE(back, nullptr) << "no back arrow on the page";
    // Clicked where it is drawn, through the window, so a widget over it would take the click.
    const QPoint at = back->mapTo(root.get(), back->rect().center());
    // childAt() gives the innermost visible widget at the point. The arrow or a child of it is
    // right; anything else lies over the arrow.
    QWidget* hit = root->childAt(at);
    ASSERT_NE(hit, nullptr);
    EXPECT_TRUE(hit == back || back->isAncestorOf(hit)) << "covered by " << hit->objectName().toStdString();
    // The click goes to whatever was hit, with the point mapped into that widget. A covering
    // widget would therefore swallow it, and the depth check would fail as well.
    QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(root.get(), at));
    settle();
    // The depth shows that exactly the opened page was closed, and the location that the tab is
    // the current place again.
    EXPECT_EQ(router.depth(), depth);
    EXPECT_EQ(router.location(), QString::fromLatin1(GetParam().tab));
}

// Three rows push a route and one pushes a page object it has made. The last clicks the button on
// the tab's own page, which has to be the current page by then; hence the settle() before the
// opener runs.
INSTANTIATE_TEST_SUITE_P(
    Pages, BackArrow,
    testing::Values(
        BackRow{"about", "/account", [](shell::Router& r, client::AppServices&) { (void)r.push(QStringLiteral("/about_app")); }},
        BackRow{"contact", "/account", [](shell::Router& r, client::AppServices&) { (void)r.push(QStringLiteral("/about_me")); }},
        BackRow{"log_viewer", "/account", [](shell::Router& r, client::AppServices&) { (void)r.push(QStringLiteral("/app_log")); }},
        BackRow{"account", "/account",
                [](shell::Router& r, client::AppServices& s) { (void)r.pushPage(new client::AccountManagementPage(s)); }},
        BackRow{"add_device", "/wy_home",
                [](shell::Router& r, client::AppServices&) {
                    auto* list = r.currentPage()->findChild<QToolButton*>(QStringLiteral("discoveryAddTop"));
                    ASSERT_NE(list, nullptr);
                    list->click();
                }}),
    [](const testing::TestParamInfo<BackRow>& info) { return std::string(info.param.name); });

TEST(AddForm, EnterInAFieldSubmitsTheForm)
{
    support::TestServices services;
    // Stays empty until the form calls back, which tells "not submitted" apart from any submitted
    // values.
    std::optional<client::DeviceSaveItem> saved;
    client::DeviceSave form([&](const client::DeviceSaveItem& item) { saved = item; }, services.clock);
    form.show();
    QTest::keyClicks(form.idField(), QStringLiteral("WY0042"));
    // Address and port are typed into one field. The form has to split them, so 9998 is expected
    // as a port of its own.
    QTest::keyClicks(form.ipField(), QStringLiteral("127.0.0.1:9998"));
    QTest::keyClick(form.ipField(), Qt::Key_Return);
    ASSERT_TRUE(saved.has_value()) << "Enter did not add the instrument";
    EXPECT_EQ(saved->deviceId, QStringLiteral("WY0042"));
    EXPECT_EQ(saved->port, std::optional<quint16>(9998));
}

TEST(AddForm, EnterDoesNothingWhileTheEntryIsRefused)
{
    support::TestServices services;
    bool saved = false;
    client::DeviceSave form([&](const client::DeviceSaveItem&) { saved = true; }, services.clock);
    form.show();
    // Only an address is entered and the id stays empty, so Enter must not reach the callback.
    QTest::keyClicks(form.ipField(), QStringLiteral("127.0.0.1"));
    QTest::keyClick(form.ipField(), Qt::Key_Return);
    EXPECT_FALSE(saved) << "added without an id";
}

}  // namespace
}  // namespace e2e
