/*
 * Plays media through a libmpv handle and draws its pictures into an OpenGL context that the
 * caller supplies. Commands go to the engine directly, while its news comes back as events: the
 * wakeup callback queues _drainEvents, which folds the pause and idle-active properties into a
 * single playing state. Pictures take a separate path: attach creates the render context, the
 * engine's update callback calls the stored frameReady, and render draws into the framebuffer it
 * is given. When the engine fails to start, _mpv stays null and the calls do nothing.
 */
#include "ui/pages/video/mpv_player.h"

#include "base/log.h"

#include <mpv/client.h>
#include <mpv/render_gl.h>

namespace client {
namespace {

// Nothing from the user's own mpv set-up, no key bindings or on-screen controls of
// the engine's own, and no helper programs started for web addresses.
constexpr const char* kOptions[][2] = {
    {"config", "no"},      {"terminal", "no"},     {"vo", "libmpv"},          {"idle", "yes"},
    {"ytdl", "no"},        {"osc", "no"},          {"input-default-bindings", "no"},
    {"input-vo-keyboard", "no"}, {"keepaspect", "yes"}, {"background", "#000000"},
};

}  // namespace

MpvPlayer::MpvPlayer()
{
    _mpv = mpv_create();
    if (!_mpv) {
        debugLog(QStringLiteral("libmpv: no player could be created"));
        return;
    }
    // Set between create and initialize, because options such as config are read while the engine
    // starts.
    for (const auto& option : kOptions)
        mpv_set_option_string(_mpv, option[0], option[1]);
    if (mpv_initialize(_mpv) < 0) {
        debugLog(QStringLiteral("libmpv: the player did not start"));
        mpv_terminate_destroy(_mpv);
        // Null marks the player as unusable, so neither the destructor nor a later call touches
        // the destroyed handle.
        _mpv = nullptr;
        return;
    }
    // The engine's warnings and errors go to the debug log.
    mpv_request_log_messages(_mpv, "warn");
    // Observing also queues an event with the current value, so both flags are brought in line
    // with the engine before anything changes.
    mpv_observe_property(_mpv, 0, "pause", MPV_FORMAT_FLAG);
    mpv_observe_property(_mpv, 0, "idle-active", MPV_FORMAT_FLAG);
    mpv_set_wakeup_callback(_mpv, &MpvPlayer::_wakeup, this);
}

MpvPlayer::~MpvPlayer()
{
    if (!_mpv)
        return;
    // Cleared first, so that no engine thread calls _wakeup on a player being destroyed.
    mpv_set_wakeup_callback(_mpv, nullptr, nullptr);
    // The output detaches first; this is the last resort when it did not.
    if (_render)
        detach();
    // libmpv wants the render context freed before its handle, hence the detach above.
    mpv_terminate_destroy(_mpv);
}

void MpvPlayer::open(const QString& url)
{
    if (!_mpv)
        return;
    // Held in a variable because the command array only points at the bytes.
    const QByteArray target = url.toUtf8();
    const char* command[] = {"loadfile", target.constData(), "replace", nullptr};
    mpv_command_async(_mpv, 0, command);
    // The pause property survives a change of file, so a stream opened after pause() would
    // otherwise load and stand still.
    play();
}

void MpvPlayer::play()
{
    if (_mpv)
        mpv_set_property_string(_mpv, "pause", "no");
}

void MpvPlayer::pause()
{
    if (_mpv)
        mpv_set_property_string(_mpv, "pause", "yes");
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
    // Stored before the callback is registered, since an engine thread may call it at once.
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
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_OPENGL_FBO, &fbo},
        {MPV_RENDER_PARAM_FLIP_Y, &flip},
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
    // Emptied only after the free, as the callback may read it until then.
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
    // One wakeup can stand for several events, so the queue is read until it is empty; the zero
    // time-out keeps the UI thread from waiting.
    while (_mpv) {
        mpv_event* event = mpv_wait_event(_mpv, 0);
        if (event->event_id == MPV_EVENT_NONE)
            break;
        if (event->event_id == MPV_EVENT_PROPERTY_CHANGE) {
            const auto* property = static_cast<mpv_event_property*>(event->data);
            // A property without a value arrives in another format and has no flag to read.
            if (property->format != MPV_FORMAT_FLAG)
                continue;
            const bool on = *static_cast<int*>(property->data) != 0;
            if (qstrcmp(property->name, "pause") == 0)
                _paused = on;
            else if (qstrcmp(property->name, "idle-active") == 0)
                _idle = on;
            // Loaded and not paused counts as playing: idle off with pause off gives true, and
            // turning either on gives false.
            _setPlaying(!_paused && !_idle);
        } else if (event->event_id == MPV_EVENT_LOG_MESSAGE) {
            const auto* message = static_cast<mpv_event_log_message*>(event->data);
            debugLog(QStringLiteral("libmpv: [%1] %2")
                         .arg(QString::fromUtf8(message->prefix), QString::fromUtf8(message->text).trimmed()));
        } else if (event->event_id == MPV_EVENT_END_FILE) {
            // An end is only logged here; with the idle option on, the engine then reports
            // idle-active, and that turns playing off.
            const auto* end = static_cast<mpv_event_end_file*>(event->data);
            if (end->reason == MPV_END_FILE_REASON_ERROR)
                debugLog(QStringLiteral("libmpv: the stream could not be played: ")
                         + QString::fromUtf8(mpv_error_string(end->error)));
        }
    }
}

void MpvPlayer::_setPlaying(bool playing)
{
    if (playing == _playing)
        return;
    // Stored before the signal, so a listener that asks for the state while handling it gets the
    // new one.
    _playing = playing;
    Q_EMIT playingChanged(playing);
}

MpvPlayerFactory& MpvPlayerFactory::instance()
{
    static MpvPlayerFactory factory;
    return factory;
}

}  // namespace client
