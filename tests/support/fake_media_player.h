#pragma once

// Players that record what they were asked and open nothing: no stream is opened in
// a test. The test flips a player's playing state, or ends its media, as an engine
// would.

#include "services/media_player.h"

#include <QList>
#include <QPointer>

#include <vector>

namespace support {

class FakeMediaPlayer final : public client::MediaPlayer {
public:
    explicit FakeMediaPlayer(client::VideoRenderer* pictures = nullptr) : _pictures(pictures) {}

    void open(const client::MediaSource& source) override
    {
        opened << source;
        setPlaying(true);
    }
    void play() override { setPlaying(true); }
    void pause() override { setPlaying(false); }
    [[nodiscard]] bool playing() const override { return _playing; }
    [[nodiscard]] client::VideoRenderer* renderer() override { return _pictures; }

    void setPlaying(bool playing)
    {
        if (playing == _playing)
            return;
        _playing = playing;
        Q_EMIT playingChanged(playing);
    }

    // The stream stops by itself: the player goes idle, then says so.
    void end()
    {
        setPlaying(false);
        Q_EMIT playbackEnded();
    }

    QList<client::MediaSource> opened;

private:
    client::VideoRenderer* _pictures;
    bool _playing = false;
};

class FakeMediaPlayers final : public client::MediaPlayerFactory {
public:
    [[nodiscard]] std::unique_ptr<client::MediaPlayer> create() override
    {
        auto player = std::make_unique<FakeMediaPlayer>(pictures);
        created.emplace_back(player.get());
        return player;
    }

    // Null once a player is gone.
    [[nodiscard]] FakeMediaPlayer* last() const { return created.empty() ? nullptr : created.back().data(); }

    // Where the players' pictures come from; null: players that show none.
    client::VideoRenderer* pictures = nullptr;
    std::vector<QPointer<FakeMediaPlayer>> created;
};

}  // namespace support
