#pragma once

// Playback of one media at a time, behind an interface: the video page plays through
// it, the desktop's engine (libmpv) lives with the screens, tests put a fake in its
// place, so no test opens a stream. UI thread only.

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace client {

// Draws a player's pictures into an OpenGL framebuffer that a video output owns.
// attach() and detach() run with the output's context current.
class VideoRenderer {
public:
    using ProcAddress = void* (*)(void* context, const char* name);

    virtual ~VideoRenderer() = default;

    // `frameReady` may be called on any thread until detach() returns. False: no
    // picture can be drawn with this context.
    virtual bool attach(ProcAddress resolve, void* context, std::function<void()> frameReady) = 0;
    virtual void render(int framebuffer, int width, int height) = 0;
    virtual void detach() = 0;
};

// What a player opens.
struct MediaSource {
    QString url;
    // A network stream that sends nothing for this long ends; 0 leaves it to the engine.
    int ioTimeoutMs = 0;

    bool operator==(const MediaSource&) const = default;
};

class MediaPlayer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Opens `source` as the media, in place of any other, and plays it at once.
    virtual void open(const MediaSource& source) = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    [[nodiscard]] virtual bool playing() const = 0;
    // Where the pictures come from; null for a player that shows none.
    [[nodiscard]] virtual VideoRenderer* renderer() { return nullptr; }

Q_SIGNALS:
    void playingChanged(bool playing);
    // The media opened last stopped by itself (its end, a lost or silent stream) or
    // could not be opened; not when open() replaces it. Nothing plays until the next
    // open().
    void playbackEnded();
};

class MediaPlayerFactory {
public:
    virtual ~MediaPlayerFactory() = default;
    [[nodiscard]] virtual std::unique_ptr<MediaPlayer> create() = 0;
};

// A player that opens nothing and never plays: what the services hold until the
// desktop's engine is handed in.
class SilentMediaPlayer final : public MediaPlayer {
public:
    void open(const MediaSource&) override {}
    void play() override {}
    void pause() override {}
    [[nodiscard]] bool playing() const override { return false; }
};

class SilentMediaPlayers final : public MediaPlayerFactory {
public:
    [[nodiscard]] std::unique_ptr<MediaPlayer> create() override { return std::make_unique<SilentMediaPlayer>(); }
};

}  // namespace client
