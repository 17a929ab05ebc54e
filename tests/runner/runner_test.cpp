/*
 * Checks the runner from the inside out: the plugin registry alone, then the window that fills a
 * registry through its engine, then the engine's handling of a bad App path. The registrant is run
 * against a fresh registry and compared row by row with a fixed table, while a hand-made service
 * shows the path the table's rows do not take. The window test relies on the order of steps inside
 * awakeFromNib, so it listens for the signal before making the call.
 */
#include "engine_plugin_registry.h"
#include "engine_view_controller.h"
#include "generated_plugin_registrant.h"
#include "main_app_window.h"

#include <QCoreApplication>
#include <QLabel>

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

namespace {

using State = EnginePluginRegistrar::State;

// One expected registrar; its position in the table is part of the expectation.
struct PluginRow {
    const char* name;
    State state;
};

// The registration order, and what each entry is. No plugin registers a service object
// yet: each is a named entry whose note says what in the App serves its kind, except
// rows 5 and 15, which are asked for their registrar only.
constexpr std::array<PluginRow, 19> kExpected = {{
    {"connectivity_plus", State::named}, {"file_picker", State::named},     {"file_selector", State::named},
    {"webview", State::named},           {"media_kit_libs", State::registrarOnly},
    {"media_kit_video", State::named},   {"barcode_scanner", State::named}, {"open_folder", State::named},
    {"package_info", State::named},      {"path_provider", State::named},   {"screen_info", State::named},
    {"share", State::named},             {"shared_preferences", State::named}, {"sqlite", State::named},
    {"sqlite_native", State::registrarOnly}, {"url_launcher", State::named}, {"volume_control", State::named},
    {"wakelock", State::named},          {"window_manager", State::named},
}};

// The size is asserted before the loop, so indexing the registrars by the table's positions stays
// in range. Failure messages count rows from 1: index 4 is reported as "row 5".
TEST(PluginRegistrant, NineteenEntriesInTheirFixedOrderEachWhatItSays)
{
    EnginePluginRegistry registry;
    registerGeneratedPlugins(registry);
    ASSERT_EQ(registry.registrars().size(), kExpected.size());
    for (std::size_t i = 0; i < kExpected.size(); ++i) {
        const EnginePluginRegistrar& r = *registry.registrars()[i];
        const std::string row = "row " + std::to_string(i + 1);
        EXPECT_EQ(r.name(), QString::fromLatin1(kExpected[i].name)) << row;
        EXPECT_EQ(r.state(), kExpected[i].state) << row << " " << kExpected[i].name;
        // What is checked next depends on the state: `named` needs a note and no service,
        // `registrarOnly` needs neither. No row of the table is `registered`, so that branch only
        // comes into play when a row changes to it.
        switch (r.state()) {
        case State::registered:
            // A registered plugin is served by its own service, reachable by its name.
            ASSERT_NE(r.service(), nullptr) << row;
            EXPECT_EQ(r.service()->objectName(), r.name()) << row;
            EXPECT_EQ(registry.service(r.name()), r.service()) << row;
            break;
        case State::named:
            EXPECT_EQ(r.service(), nullptr) << row;
            EXPECT_EQ(registry.service(r.name()), nullptr) << row;
            EXPECT_FALSE(r.note().isEmpty()) << row << " does not say what serves it";
            break;
        case State::registrarOnly:
            EXPECT_EQ(r.service(), nullptr) << row;
            EXPECT_TRUE(r.note().isEmpty()) << row;
            break;
        }
    }
    // The second run goes to the same registry, so a registrar created anew instead of looked up
    // by name would raise the count above 19.
    registerGeneratedPlugins(registry);
    EXPECT_EQ(registry.registrars().size(), 19u) << "asking twice reuses the registrars";
}

TEST(PluginRegistrant, ARegisteredServiceIsFoundUnderItsPluginsName)
{
    EnginePluginRegistry registry;
    auto& registrar = registry.registrarForPlugin(QStringLiteral("package_info"));
    auto service = std::make_unique<QObject>();
    // The raw pointer is taken before the move, which leaves `service` null; it is what the lookup
    // result is compared with afterwards.
    QObject* raw = service.get();
    registrar.registerService(std::move(service));
    EXPECT_EQ(registrar.state(), State::registered);
    EXPECT_EQ(raw->objectName(), QStringLiteral("package_info"));
    EXPECT_EQ(registry.service(QStringLiteral("package_info")), raw);
    // "share" was never asked for in this registry, so the lookup has to answer null for an
    // unknown name too.
    EXPECT_EQ(registry.service(QStringLiteral("share")), nullptr);
}

TEST(MainAppWindowTest, AwakePutsTheEngineInAndRegistersBeforeTheInheritedStep)
{
    MainAppWindow window;
    window.setGeometry(40, 50, 700, 500);
    const QRect frame = window.geometry();
    // Starts at 0, so the check for 19 fails both when the signal comes before registration and
    // when it never comes.
    std::size_t registeredAtAwoken = 0;
    QObject::connect(&window, &MainAppWindow::awoken,
                     [&] { registeredAtAwoken = window.engine()->registry().registrars().size(); });
    // The signal is emitted during this call, so the connection above has to exist already.
    window.awakeFromNib();

    ASSERT_NE(window.engine(), nullptr);
    EXPECT_EQ(window.centralWidget(), window.engine());
    EXPECT_EQ(window.geometry(), frame);
    EXPECT_EQ(registeredAtAwoken, 19u);
    EXPECT_TRUE(window.engine()->appLoaded()) << window.engine()->loadError().toStdString();
}

TEST(EngineViewControllerTest, AppLibraryOnlyByAbsolutePath)
{
    // A bare file name is refused for its form, and the error text has to say so.
    EngineViewController relative(QStringLiteral("libquorvane_app.so"));
    EXPECT_FALSE(relative.appLoaded());
    EXPECT_TRUE(relative.loadError().contains(QStringLiteral("not absolute")));

    // This path is absolute, so it gets past the first rule and fails because no such file is
    // there. The controller stays usable: runApp returns 1 and a label takes the place of the App.
    EngineViewController missing(QCoreApplication::applicationDirPath() + QStringLiteral("/no-such-app.so"));
    EXPECT_FALSE(missing.appLoaded());
    EXPECT_EQ(missing.runApp(nullptr), 1);
    EXPECT_NE(missing.findChild<QLabel*>(), nullptr) << "a missing App is shown, not a blank window";
}

}  // namespace
