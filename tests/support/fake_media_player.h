#pragma once

// Players that record what they were asked and open nothing: no stream is opened in
// a test. The test flips a player's playing state as an engine would.

#include "services/media_player.h"

#include <QPointer>
#include <QStringList>

#include <vector>

namespace support {

class FakeMediaPlayer final : public client::MediaPlayer {
public:
    void open(const QString& url) override
    {
        opened << url;
        setPlaying(true);
    }
    void play() override { setPlaying(true); }
    void pause() override { setPlaying(false); }
    [[nodiscard]] bool playing() const override { return _playing; }

    void setPlaying(bool playing)
    {
        if (playing == _playing)
            return;
        _playing = playing;
        Q_EMIT playingChanged(playing);
    }

    QStringList opened;

private:
    bool _playing = false;
};

class FakeMediaPlayers final : public client::MediaPlayerFactory {
public:
    [[nodiscard]] std::unique_ptr<client::MediaPlayer> create() override
    {
        auto player = std::make_unique<FakeMediaPlayer>();
        created.emplace_back(player.get());
        return player;
    }

    // Null once a player is gone.
    [[nodiscard]] FakeMediaPlayer* last() const { return created.empty() ? nullptr : created.back().data(); }

    std::vector<QPointer<FakeMediaPlayer>> created;
};

}  // namespace support
