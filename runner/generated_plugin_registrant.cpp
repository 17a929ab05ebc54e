#include "generated_plugin_registrant.h"

#include "engine_plugin_registry.h"

#include <array>

namespace {

enum class Kind { plugin, registrarOnly };

struct PluginRow {
    const char* name;
    Kind kind;
};

// The order is fixed: later plugins may rely on earlier ones being present.
constexpr std::array<PluginRow, 19> kPlugins = {{
    {"connectivity_plus", Kind::plugin},           // network connectivity monitor
    {"file_picker", Kind::plugin},                 // file picker
    {"file_selector", Kind::plugin},               // open and save panels
    {"webview", Kind::plugin},                     // embedded web view, given its registrar
    {"media_kit_libs", Kind::registrarOnly},       // native video libraries of the player
    {"media_kit_video", Kind::plugin},             // video output of the player
    {"barcode_scanner", Kind::plugin},             // camera barcode and QR-code scanner
    {"open_folder", Kind::plugin},                 // folder in the system's file manager
    {"package_info", Kind::plugin},                // application name and version
    {"path_provider", Kind::plugin},               // application support, documents
    {"screen_info", Kind::plugin},                 // screen information
    {"share", Kind::plugin},                       // share sheet
    {"shared_preferences", Kind::plugin},          // key-value preference store
    {"sqlite", Kind::plugin},                      // SQLite database access
    {"sqlite_native", Kind::registrarOnly},        // SQLite native library
    {"url_launcher", Kind::plugin},                // URL and mail launcher
    {"volume_control", Kind::plugin},              // system volume control
    {"wakelock", Kind::plugin},                    // keeping the display awake
    {"window_manager", Kind::plugin},              // desktop window manager
}};

}  // namespace

void registerGeneratedPlugins(EnginePluginRegistry& registry)
{
    for (const auto& row : kPlugins) {
        auto& registrar = registry.registrarForPlugin(QString::fromLatin1(row.name));
        if (row.kind == Kind::registrarOnly)
            continue;
        // The App reaches these platform services through its own Qt-backed
        // layers for now; a plugin gains a service object here when it needs one.
        registrar.markNotBuilt(QStringLiteral("served inside the App"));
    }
}
