#pragma once

// The desktop's media engine: one libmpv instance per player, its pictures drawn
// through the render API into the OpenGL context of a video output. Events of the
// engine's threads are handed to the UI thread before they touch the player.

#include "services/media_player.h"

struct mpv_handle;
struct mpv_render_context;

namespace client {

class MpvPlayer final : public MediaPlayer, private VideoRenderer {
    Q_OBJECT
public:
    MpvPlayer();
    ~MpvPlayer() override;

    void open(const MediaSource& source) override;
    void play() override;
    void pause() override;
    [[nodiscard]] bool playing() const override { return _playing; }
    [[nodiscard]] VideoRenderer* renderer() override { return _mpv ? this : nullptr; }

private:
    bool attach(ProcAddress resolve, void* context, std::function<void()> frameReady) override;
    void render(int framebuffer, int width, int height) override;
    void detach() override;

    static void _wakeup(void* self);
    static void _renderUpdate(void* self);
    void _drainEvents();
    void _setPause(bool pause);
    void _setPlaying(bool playing);
    // The stream ended or failed to open with no load of ours pending.
    void _endByItself();

    mpv_handle* _mpv = nullptr;
    mpv_render_context* _render = nullptr;
    std::function<void()> _frameReady;
    bool _paused = false;
    bool _idle = true;
    bool _playing = false;
    // Our loadfile commands the engine has yet to take up.
    int _loadsUnanswered = 0;
};

// Builds MpvPlayers; lives for the whole run.
class MpvPlayerFactory final : public MediaPlayerFactory {
public:
    static MpvPlayerFactory& instance();
    [[nodiscard]] std::unique_ptr<MediaPlayer> create() override { return std::make_unique<MpvPlayer>(); }
};

}  // namespace client
