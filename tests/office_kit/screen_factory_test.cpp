// Screens pushed by name: the router pushes what a module registered and completes
// with what the screen popped with; the App's table holds every area's screens.

#include "support/await.h"
#include "support/fake_clock.h"
#include "support/recording_dialogs.h"
#include "support/test_services.h"
#include "ui/device_home/device_home_registry.h"
#include "ui/device_home/device_home_routes.h"
#include "ui/shell/app_routes.h"
#include "ui/shell/router.h"
#include "ui/shell/screen_factory.h"

#include <QCoreApplication>
#include <QLabel>
#include <QStackedWidget>

#include <gtest/gtest.h>

namespace {

using shell::RegisteredScreens;
using shell::ScreenInputs;

// Sets up a router with a single home page and one registered screen, "editor", shown inside a
// real window. Tests open screens from the home page through the factory found for that widget.
class ScreenFactoryTest : public testing::Test {
protected:
    ScreenFactoryTest()
    {
        shell::Route root;
        root.children.push_back(shell::Route{QStringLiteral("home"),
                                             [](const shell::RouteState&) -> QWidget* { return new QLabel; }, {},
                                             false, {}});
        router = std::make_unique<shell::Router>(
            std::move(root), [](QStackedWidget* content) -> QWidget* { return content; }, clock);
        std::vector<shell::ScreenEntry> entries;
        entries.push_back({QStringLiteral("editor"), [](const ScreenInputs& inputs) -> QWidget* {
                               // Returning null is how a screen refuses its inputs; the caller
                               // then gets no value and nothing is pushed.
                               if (!inputs.json.contains("name"))
                                   return nullptr;
                               auto* page = new QLabel(QString::fromStdString(inputs.json["name"].get<std::string>()));
                               page->setObjectName(QStringLiteral("editor"));
                               return page;
                           }});
        // The screens are registered before the first page is opened, so the home page can already
        // open them by name.
        router->setScreens(std::make_unique<RegisteredScreens>(std::move(entries)));
        router->go(QStringLiteral("/home"));
        window.resize(400, 300);
        // Puts the router's pages under the window, which is what lets a factory installed on the
        // window answer for them.
        router->view()->setParent(&window);
        window.show();
    }

    // This is whatever page is on top, so it is the home page only while nothing is pushed. Take
    // it before opening a screen.
    [[nodiscard]] QWidget* home() const { return router->currentPage(); }

    // The router is built with this clock and is declared after it, so it is destroyed first.
    support::FakeClock clock;
    QWidget window;
    std::unique_ptr<shell::Router> router;
};

// The outer optional stays empty until the opening completes; the inner one is empty when the
// screen gave no value. Name and inputs are taken by value so that they live in the coroutine,
// while the widget and the target must outlast it.
QCoro::Task<> openInto(QWidget* from, QString name, ScreenInputs inputs, std::optional<std::optional<QVariant>>* out)
{
    *out = co_await shell::screensFor(from).open(from, std::move(name), std::move(inputs));
}

TEST_F(ScreenFactoryTest, PushesTheScreenAndCompletesWithItsResult)
{
    QWidget* from = home();
    ScreenInputs inputs;
    inputs.json["name"] = "Bridge";
    std::optional<std::optional<QVariant>> result;
    auto opening = openInto(from, QStringLiteral("editor"), inputs, &result);
    // No events are processed before this check: the push happens within the call to open, and
    // only the result comes later.
    ASSERT_EQ(router->currentPage()->objectName(), QStringLiteral("editor"));
    EXPECT_EQ(qobject_cast<QLabel*>(router->currentPage())->text(), QStringLiteral("Bridge"));
    router->pop(true);
    ASSERT_TRUE(support::waitUntil([&] { return result.has_value(); }));
    EXPECT_EQ(*result, std::optional<QVariant>(true));
}

TEST_F(ScreenFactoryTest, UnknownNamesRefusedInputsAndClosingWithoutAValueGiveNone)
{
    // Three ways to end without a value: a name that is not registered, an editor without its
    // "name" input, and an editor popped with nothing.
    struct Row {
        const char* name;
        QString screen;
        bool withName;
        bool popped;
    };
    const Row table[] = {{"unknown", QStringLiteral("nowhere"), true, false},
                         {"refused", QStringLiteral("editor"), false, false},
                         {"noValue", QStringLiteral("editor"), true, true}};
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        ScreenInputs inputs;
        if (row.withName)
            inputs.json["name"] = "x";
        std::optional<std::optional<QVariant>> result;
        auto opening = openInto(home(), row.screen, inputs, &result);
        if (row.popped)
            router->pop();
        // Waiting for the outer optional matters: an opening that never completed would otherwise
        // look the same as one that completed with no value.
        ASSERT_TRUE(support::waitUntil([&] { return result.has_value(); }));
        EXPECT_EQ(*result, std::nullopt);
        // Only the home page is left, so neither a refused nor a closed screen remains on the
        // stack.
        EXPECT_EQ(router->depth(), 1);
    }
}

TEST_F(ScreenFactoryTest, RecordingFactoryInstalledOnTheWindowAnswersInstead)
{
    support::RecordingScreens recording;
    recording.answers[QStringLiteral("editor")] = true;
    // The factory on the window takes precedence over the router's own, although "editor" is
    // registered there too.
    shell::installScreens(&window, &recording);
    ScreenInputs inputs;
    inputs.json["name"] = "Dam";
    std::optional<std::optional<QVariant>> result;
    auto opening = openInto(home(), QStringLiteral("editor"), inputs, &result);
    // No waiting here: the recorded answer must complete the opening within the call.
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, std::optional<QVariant>(true));
    ASSERT_EQ(recording.opened.size(), 1);
    EXPECT_EQ(recording.opened[0].name, QStringLiteral("editor"));
    EXPECT_EQ(recording.opened[0].inputs["name"], "Dam");
    EXPECT_EQ(router->depth(), 1) << "nothing was pushed";
}

TEST(AppRouteTable, HoldsEveryInstrumentSubPageAsAScreen)
{
    support::TestServices services;
    shell::StartPages start;
    const shell::AppRouteTable table = shell::buildAppRoutes(*services, std::move(start));
    const RegisteredScreens screens(table.screens);
    // Goes through the list of keys itself, so a sub-page added there without a registered screen
    // fails here under its own name.
    for (const QString& key : client::deviceSubPageKeys())
        EXPECT_TRUE(screens.has(client::kDeviceHomeScreenPrefix + key)) << key.toStdString();
    // Being registered is not enough to be built: with empty inputs the screen must refuse by
    // returning null.
    EXPECT_EQ(screens.build(client::kDeviceHomeScreenPrefix + client::device_home::kTargetManage, ScreenInputs{}),
              nullptr)
        << "a sub-page needs the instrument's scope";
}

}  // namespace
