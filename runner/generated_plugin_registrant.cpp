#include "generated_plugin_registrant.h"

#include "engine_plugin_registry.h"

#include <array>

namespace {

// A plugin row: registrar only, or the App's own Qt-backed layer that serves the kind.
struct PluginRow {
    const char* name;
    const char* servedBy;  // null: registrar only
};

// The order is fixed: later plugins may rely on earlier ones being present.
constexpr std::array<PluginRow, 19> kPlugins = {{
    {"connectivity_plus", "app::SystemConnectivityMonitor (QNetworkInformation)"},
    {"file_picker", "QFileDialog"},
    {"file_selector", "QFileDialog (open and save panels)"},
    {"webview", "Qt WebEngine (single sign-on page)"},
    {"media_kit_libs", nullptr},  // native video libraries of the player
    {"media_kit_video", "libmpv render API (video page)"},
    {"barcode_scanner", "nothing: the App scans no codes"},
    {"open_folder", "QDesktopServices"},
    {"package_info", "QCoreApplication name and version"},
    {"path_provider", "QStandardPaths (client::AppRoots)"},
    {"screen_info", "QScreen"},
    {"share", "nothing: the App shares no files"},
    {"shared_preferences", "client::PreferenceStore (QSettings)"},
    {"sqlite", "client::SqliteDatabase (SQLiteCpp)"},
    {"sqlite_native", nullptr},  // SQLite native library
    {"url_launcher", "QDesktopServices"},
    {"volume_control", "nothing: the App sets no volume"},
    {"wakelock", "nothing yet: the video page keeps no wake lock"},
    {"window_manager", "shell::applyDesktopWindowOptions (QWidget window)"},
}};

}  // namespace

void registerGeneratedPlugins(EnginePluginRegistry& registry)
{
    for (const auto& row : kPlugins) {
        auto& registrar = registry.registrarForPlugin(QString::fromLatin1(row.name));
        if (row.servedBy)
            registrar.markNamed(QString::fromUtf8(row.servedBy));
    }
}
