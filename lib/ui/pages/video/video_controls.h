#pragma once

// The controls over a video area: a rounded dark bar 16 pixels from the bottom and
// right edges with play/pause, full screen and refresh. The bar hides itself 3 s
// after the last interaction (a tap anywhere on the area or a press of one of its
// buttons) and fades in and out over 200 ms; while hidden it takes no input, so a
// tap only brings it back. Its timers run on the clock given and end with it.

#include "base/clock.h"

#include <QWidget>

#include <functional>

class QGraphicsOpacityEffect;
class QToolButton;

namespace client {

class MediaPlayer;

class VideoControls final : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kHideAfterMs = 3000;
    static constexpr qint64 kFadeMs = 200;
    static constexpr int kInset = 16;

    struct Actions {
        // The play half of play/pause: what "play" means when the player is not playing.
        std::function<void()> play;
        std::function<void()> refresh;
        std::function<void()> toggleFullScreen;
    };

    // Covers `parent`, the video area. `player` must outlive the controls.
    VideoControls(MediaPlayer& player, Clock& clock, Actions actions, QWidget* parent);

    // Whether the bar is shown or on its way in.
    [[nodiscard]] bool barVisible() const { return _visible; }
    [[nodiscard]] qreal barOpacity() const { return _opacity; }
    [[nodiscard]] QWidget* bar() const { return _bar; }
    [[nodiscard]] QToolButton* playPauseButton() const { return _playPause; }
    [[nodiscard]] QToolButton* fullScreenButton() const { return _fullScreen; }
    [[nodiscard]] QToolButton* refreshButton() const { return _refresh; }
    [[nodiscard]] bool hideTimerPending() const { return _hideTimer.isActive(); }

    // Shows the bar and starts the 3 s again.
    void interact();
    // The full-screen state the button shows.
    void setFullScreen(bool fullScreen);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void _setVisible(bool visible);
    void _fadeFrame();
    void _place();
    void _showPlaying(bool playing);
    void _retranslate();

    MediaPlayer& _player;
    Clock& _clock;
    Actions _actions;
    QWidget* _bar;
    QGraphicsOpacityEffect* _effect;
    QToolButton* _playPause;
    QToolButton* _fullScreen;
    QToolButton* _refresh;
    Timer _hideTimer;
    Timer _fadeTimer;
    bool _visible = true;
    bool _isFullScreen = false;
    qreal _opacity = 1;
    qreal _fadeFrom = 1;
    qint64 _fadeStarted = 0;
};

}  // namespace client
