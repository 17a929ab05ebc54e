/*
 * Loads the player module on first use and hands out its players, or silent ones when it gave
 * none.
 */
#include "services/media_player_library.h"

#include "base/log.h"

namespace client {

LibraryMediaPlayers::LibraryMediaPlayers(QString moduleFile) : _module(std::move(moduleFile), kMediaModuleEntry) {}

std::unique_ptr<MediaPlayer> LibraryMediaPlayers::create()
{
    if (!_loaded) {
        // Set before the attempt, so a failed load is neither repeated nor reported again.
        _loaded = true;
        using Entry = MediaPlayerFactory*();
        if (auto* entry = _module.entry<Entry>())
            _players = entry();
        if (!_players) {
            // Without a module error, the message names the module's path instead.
            const QString reason = _module.error().isEmpty() ? QStringLiteral("%1 built no players").arg(_module.path())
                                                             : _module.error();
            consolePrint(QStringLiteral("The video page cannot play: ") + reason);
        }
    }
    if (!_players)
        return std::make_unique<SilentMediaPlayer>();
    return _players->create();
}

}  // namespace client
