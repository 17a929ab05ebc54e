#pragma once

// The desktop's players, built by the video engine's library (libquorvane_mpv.so,
// which links libmpv), loaded the first time a player is asked for: the app starts
// without libmpv. When the library cannot be loaded, the console says
// why, once, and every player is silent. UI thread only.

#include "base/app_module.h"
#include "services/media_player.h"

namespace client {

inline constexpr const char* kMediaModuleFile = "libquorvane_mpv.so";
inline constexpr const char* kMediaModuleEntry = "quorvane_media_players";

class LibraryMediaPlayers final : public MediaPlayerFactory {
public:
    explicit LibraryMediaPlayers(QString moduleFile = QString::fromLatin1(kMediaModuleFile));

    [[nodiscard]] std::unique_ptr<MediaPlayer> create() override;
    // Why the players are silent; empty while none was asked for or the library loaded.
    [[nodiscard]] QString error() const { return _module.error(); }

private:
    AppModule _module;
    MediaPlayerFactory* _players = nullptr;
    bool _loaded = false;
};

}  // namespace client
