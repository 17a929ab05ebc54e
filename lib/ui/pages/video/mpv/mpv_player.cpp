#include "ui/pages/video/mpv/mpv_player.h"

#include "base/log.h"

#include <QPointer>

#include <mpv/client.h>
#include <mpv/render_gl.h>

namespace client {
namespace {

// Nothing from the user's own mpv set-up, no key bindings or on-screen controls of
// the engine's own, and no helper programs started for web addresses. RTSP goes over
// whatever the camera offers (UDP, then TCP), not TCP alone. Frames are handed over
// at their display time rather than early, since the render call does not wait for it.
constexpr const char* kOptions[][2] = {
    {"config", "no"},      {"terminal", "no"},     {"vo", "libmpv"},          {"idle", "yes"},
    {"ytdl", "no"},        {"osc", "no"},          {"input-default-bindings", "no"},
    {"input-vo-keyboard", "no"}, {"keepaspect", "yes"}, {"background", "#000000"},
    {"rtsp-transport", "lavf"}, {"video-timing-offset", "0"},
};

// Marks the replies to our loadfile commands.
constexpr quint64 kLoadReply = 1;

}  // namespace

MpvPlayer::MpvPlayer()
{
    _mpv = mpv_create();
    if (!_mpv) {
        debugLog(QStringLiteral("libmpv: no player could be created"));
        return;
    }
    for (const auto& option : kOptions)
        mpv_set_option_string(_mpv, option[0], option[1]);
    if (mpv_initialize(_mpv) < 0) {
        debugLog(QStringLiteral("libmpv: the player did not start"));
        mpv_terminate_destroy(_mpv);
        _mpv = nullptr;
        return;
    }
    // The engine's warnings and errors go to the debug log.
    mpv_request_log_messages(_mpv, "warn");
    mpv_observe_property(_mpv, 0, "pause", MPV_FORMAT_FLAG);
    mpv_observe_property(_mpv, 0, "idle-active", MPV_FORMAT_FLAG);
    mpv_set_wakeup_callback(_mpv, &MpvPlayer::_wakeup, this);
}

MpvPlayer::~MpvPlayer()
{
    if (!_mpv)
        return;
    mpv_set_wakeup_callback(_mpv, nullptr, nullptr);
    // The output detaches first; this is the last resort when it did not.
    if (_render)
        detach();
    mpv_terminate_destroy(_mpv);
}

void MpvPlayer::open(const MediaSource& source)
{
    if (!_mpv)
        return;
    // mpv's own network time-out skips RTSP, so the demuxer gets its socket time-out
    // (microseconds) directly; it applies to the media opened next. Requests run in
    // the order given, so the load below sees it.
    QByteArray demuxerOptions;
    if (source.ioTimeoutMs > 0)
        demuxerOptions = "timeout=" + QByteArray::number(qint64(source.ioTimeoutMs) * 1000);
    const char* options = demuxerOptions.constData();
    mpv_set_property_async(_mpv, 0, "demuxer-lavf-o", MPV_FORMAT_STRING, &options);
    const QByteArray target = source.url.toUtf8();
    const char* command[] = {"loadfile", target.constData(), "replace", nullptr};
    if (mpv_command_async(_mpv, kLoadReply, command) >= 0)
        ++_loadsUnanswered;
    play();
}

void MpvPlayer::play()
{
    _setPause(false);
}

void MpvPlayer::pause()
{
    _setPause(true);
}

void MpvPlayer::_setPause(bool pause)
{
    // Not waited for: the engine's thread may be busy opening a stream.
    int flag = pause ? 1 : 0;
    if (_mpv)
        mpv_set_property_async(_mpv, 0, "pause", MPV_FORMAT_FLAG, &flag);
}

bool MpvPlayer::attach(ProcAddress resolve, void* context, std::function<void()> frameReady)
{
    if (!_mpv || _render)
        return false;
    mpv_opengl_init_params gl{resolve, context};
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_OPENGL)},
        {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &gl},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    if (mpv_render_context_create(&_render, _mpv, params) < 0) {
        _render = nullptr;
        debugLog(QStringLiteral("libmpv: no picture can be drawn in this OpenGL context"));
        return false;
    }
    _frameReady = std::move(frameReady);
    mpv_render_context_set_update_callback(_render, &MpvPlayer::_renderUpdate, this);
    return true;
}

void MpvPlayer::render(int framebuffer, int width, int height)
{
    if (!_render)
        return;
    mpv_opengl_fbo fbo{framebuffer, width, height, 0};
    int flip = 1;
    // Left at 1, the call sleeps until the frame's display time, holding the UI thread
    // at the video's frame rate.
    int block = 0;
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_OPENGL_FBO, &fbo},
        {MPV_RENDER_PARAM_FLIP_Y, &flip},
        {MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &block},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    mpv_render_context_render(_render, params);
}

void MpvPlayer::detach()
{
    if (!_render)
        return;
    // After the free no update callback runs any more.
    mpv_render_context_free(_render);
    _render = nullptr;
    _frameReady = {};
}

void MpvPlayer::_renderUpdate(void* self)
{
    auto* player = static_cast<MpvPlayer*>(self);
    if (player->_frameReady)
        player->_frameReady();
}

void MpvPlayer::_wakeup(void* self)
{
    // Any thread: only a queued call, dropped by Qt if the player is gone by then.
    QMetaObject::invokeMethod(static_cast<MpvPlayer*>(self), &MpvPlayer::_drainEvents, Qt::QueuedConnection);
}

void MpvPlayer::_drainEvents()
{
    // A listener may end the player (the page closes on a signal).
    const QPointer<MpvPlayer> alive(this);
    while (alive && _mpv) {
        mpv_event* event = mpv_wait_event(_mpv, 0);
        switch (event->event_id) {
        case MPV_EVENT_NONE:
            return;
        case MPV_EVENT_PROPERTY_CHANGE: {
            const auto* property = static_cast<mpv_event_property*>(event->data);
            if (property->format != MPV_FORMAT_FLAG)
                break;
            const bool on = *static_cast<int*>(property->data) != 0;
            if (qstrcmp(property->name, "pause") == 0)
                _paused = on;
            else if (qstrcmp(property->name, "idle-active") == 0)
                _idle = on;
            _setPlaying(!_paused && !_idle);
            break;
        }
        case MPV_EVENT_LOG_MESSAGE: {
            const auto* message = static_cast<mpv_event_log_message*>(event->data);
            debugLog(QStringLiteral("libmpv: [%1] %2")
                         .arg(QString::fromUtf8(message->prefix), QString::fromUtf8(message->text).trimmed()));
            break;
        }
        case MPV_EVENT_COMMAND_REPLY:
            if (event->reply_userdata != kLoadReply)
                break;
            --_loadsUnanswered;
            if (event->error < 0) {
                debugLog(QStringLiteral("libmpv: the stream could not be opened: ")
                         + QString::fromUtf8(mpv_error_string(event->error)));
                if (_loadsUnanswered == 0)
                    _endByItself();
            }
            break;
        case MPV_EVENT_END_FILE: {
            const auto* end = static_cast<mpv_event_end_file*>(event->data);
            if (end->reason == MPV_END_FILE_REASON_ERROR)
                debugLog(QStringLiteral("libmpv: the stream could not be played: ")
                         + QString::fromUtf8(mpv_error_string(end->error)));
            // A load still unanswered replaces whatever ended here; a stop is such a
            // replacement (we never stop otherwise).
            const bool byItself = end->reason == MPV_END_FILE_REASON_EOF || end->reason == MPV_END_FILE_REASON_ERROR;
            if (byItself && _loadsUnanswered == 0)
                _endByItself();
            break;
        }
        default:
            break;
        }
    }
}

void MpvPlayer::_endByItself()
{
    // mpv reports idle-active in a later event; listeners of the end read playing()
    // at once, so it is already false.
    _idle = true;
    _setPlaying(false);
    Q_EMIT playbackEnded();
}

void MpvPlayer::_setPlaying(bool playing)
{
    if (playing == _playing)
        return;
    _playing = playing;
    Q_EMIT playingChanged(playing);
}

MpvPlayerFactory& MpvPlayerFactory::instance()
{
    static MpvPlayerFactory factory;
    return factory;
}

}  // namespace client

// The app loads this library the first time the video page opens and asks it here
// for its players.
extern "C" Q_DECL_EXPORT client::MediaPlayerFactory* quorvane_media_players()
{
    return &client::MpvPlayerFactory::instance();
}
