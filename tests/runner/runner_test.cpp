#include "engine_plugin_registry.h"
#include "engine_view_controller.h"
#include "generated_plugin_registrant.h"
#include "main_app_window.h"

#include <QCoreApplication>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

using State = EnginePluginRegistrar::State;

TEST(PluginRegistrant, NineteenPluginsInTheirFixedOrder)
{
    EnginePluginRegistry registry;
    registerGeneratedPlugins(registry);
    const QStringList expected = {
        "connectivity_plus", "file_picker", "file_selector", "webview", "media_kit_libs", "media_kit_video",
        "barcode_scanner", "open_folder", "package_info", "path_provider", "screen_info", "share",
        "shared_preferences", "sqlite", "sqlite_native", "url_launcher", "volume_control", "wakelock",
        "window_manager"};
    EXPECT_EQ(registry.names(), expected);
    for (int row = 1; row <= 19; ++row) {
        const auto& r = *registry.registrars()[row - 1];
        if (row == 5 || row == 15)
            EXPECT_EQ(r.state(), State::registrarOnly) << row;
        else
            EXPECT_NE(r.state(), State::registrarOnly) << "row " << row << " was only asked for its registrar";
    }
    registerGeneratedPlugins(registry);
    EXPECT_EQ(registry.registrars().size(), 19u) << "asking twice reuses the registrars";
}

TEST(MainAppWindowTest, AwakePutsTheEngineInAndRegistersBeforeTheInheritedStep)
{
    MainAppWindow window;
    window.setGeometry(40, 50, 700, 500);
    const QRect frame = window.geometry();
    std::size_t registeredAtAwoken = 0;
    QObject::connect(&window, &MainAppWindow::awoken,
                     [&] { registeredAtAwoken = window.engine()->registry().registrars().size(); });
    window.awakeFromNib();

    ASSERT_NE(window.engine(), nullptr);
    EXPECT_EQ(window.centralWidget(), window.engine());
    EXPECT_EQ(window.geometry(), frame);
    EXPECT_EQ(registeredAtAwoken, 19u);
    EXPECT_TRUE(window.engine()->appLoaded()) << window.engine()->loadError().toStdString();
}

TEST(EngineViewControllerTest, AppLibraryOnlyByAbsolutePath)
{
    EngineViewController relative(QStringLiteral("libquorvane_app.so"));
    EXPECT_FALSE(relative.appLoaded());
    EXPECT_TRUE(relative.loadError().contains(QStringLiteral("not absolute")));

    EngineViewController missing(QCoreApplication::applicationDirPath() + QStringLiteral("/no-such-app.so"));
    EXPECT_FALSE(missing.appLoaded());
    EXPECT_EQ(missing.runApp(nullptr), 1);
    EXPECT_NE(missing.findChild<QLabel*>(), nullptr) << "a missing App is shown, not a blank window";
}

}  // namespace
