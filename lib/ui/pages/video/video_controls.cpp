/*
 * Lays a widget over the video area with a bar of three buttons and decides when that bar shows. A
 * press on a button or on the area goes through interact(), which shows the bar and restarts the
 * hide timer. _setVisible flips the wanted state and starts the fade timer, whose _fadeFrame works
 * out the opacity from the clock until the target is reached. The play state is not stored here:
 * it is read from the player, and playingChanged refreshes the icon and tooltip.
 */
#include "ui/pages/video/video_controls.h"

#include "base/l10n/gen/app_l10n.h"
#include "services/media_player.h"
#include "ui/components/glyph_icon.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QToolButton>

#include <algorithm>

namespace client {
namespace {

constexpr int kIconSide = 24;
constexpr qint64 kFrameMs = 16;

QToolButton* barButton(QWidget* bar)
{
    auto* button = new QToolButton(bar);
    button->setAutoRaise(true);
    button->setIconSize(QSize(kIconSide, kIconSide));
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 6px; background: transparent; }"
                                         "QToolButton:hover { background: rgba(255,255,255,40); border-radius: 6px; }"));
    return button;
}

}  // namespace

VideoControls::VideoControls(MediaPlayer& player, Clock& clock, Actions actions, QWidget* parent)
    : QWidget(parent), _player(player), _clock(clock), _actions(std::move(actions)), _hideTimer(clock),
      _fadeTimer(clock)
{
    setObjectName(QStringLiteral("videoControls"));
    _bar = new QWidget(this);
    _bar->setObjectName(QStringLiteral("videoControlBar"));
    _bar->setAttribute(Qt::WA_StyledBackground);
    _bar->setStyleSheet(QStringLiteral("QWidget#videoControlBar { background: rgba(0,0,0,150); border-radius: 12px; }"));
    auto* row = new QHBoxLayout(_bar);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(4);
    _playPause = barButton(_bar);
    _fullScreen = barButton(_bar);
    _refresh = barButton(_bar);
    _refresh->setIcon(glyphIcon(Glyph::refresh, kIconSide, Qt::white));
    row->addWidget(_playPause);
    row->addWidget(_fullScreen);
    row->addWidget(_refresh);
    _effect = new QGraphicsOpacityEffect(_bar);
    _effect->setOpacity(1);
    // The bar takes ownership of the effect, which fades the buttons along with it.
    _bar->setGraphicsEffect(_effect);

    connect(_playPause, &QToolButton::clicked, this, [this] {
        // A button consumes its press, so mousePressEvent does not see it and the hide timer has
        // to be restarted here.
        interact();
        if (_player.playing())
            _player.pause();
        else if (_actions.play)
            _actions.play();
    });
    connect(_fullScreen, &QToolButton::clicked, this, [this] {
        interact();
        if (_actions.toggleFullScreen)
            _actions.toggleFullScreen();
    });
    connect(_refresh, &QToolButton::clicked, this, [this] {
        interact();
        if (_actions.refresh)
            _actions.refresh();
    });
    connect(&_player, &MediaPlayer::playingChanged, this, &VideoControls::_showPlaying);

    // A child gets no event when its parent resizes, and no layout places this overlay, so the
    // parent is watched.
    parent->installEventFilter(this);
    setGeometry(parent->rect());
    // The signal reports only changes, so the starting state is read once by hand.
    _showPlaying(_player.playing());
    setFullScreen(false);
    _retranslate();
    _place();
    // Puts the overlay above siblings created earlier, such as the video output.
    raise();
    _hideTimer.start(kHideAfterMs, [this] { _setVisible(false); }, false);
}

void VideoControls::interact()
{
    _setVisible(true);
    _hideTimer.stop();
    _hideTimer.start(kHideAfterMs, [this] { _setVisible(false); }, false);
}

void VideoControls::setFullScreen(bool fullScreen)
{
    _isFullScreen = fullScreen;
    _fullScreen->setIcon(glyphIcon(fullScreen ? Glyph::exitFullScreen : Glyph::fullScreen,
                                        kIconSide, Qt::white));
    _retranslate();
}

void VideoControls::_setVisible(bool visible)
{
    if (visible == _visible)
        return;
    _visible = visible;
    // Opacity alone would leave invisible buttons clickable. With this set, a press falls through
    // to the overlay, whose mousePressEvent brings the bar back; it applies from the start of the
    // fade-out.
    _bar->setAttribute(Qt::WA_TransparentForMouseEvents, !visible);
    // Starting from the present opacity avoids a jump when a fade is reversed midway.
    _fadeFrom = _opacity;
    _fadeStarted = _clock.elapsedMs();
    _fadeTimer.start(kFrameMs, [this] { _fadeFrame(); }, true);
}

void VideoControls::_fadeFrame()
{
    const qreal target = _visible ? 1 : 0;
    // The clamp absorbs a late tick: 260 ms into a 200 ms fade gives 1.3, taken as 1, so the
    // opacity lands exactly on its target.
    const qreal progress = std::clamp(qreal(_clock.elapsedMs() - _fadeStarted) / kFadeMs, qreal(0), qreal(1));
    // A fade-in begun at 0.5 stands at 0.5 + (1 - 0.5) * 0.5 = 0.75 after 100 ms.
    _opacity = _fadeFrom + (target - _fadeFrom) * progress;
    _effect->setOpacity(_opacity);
    if (progress >= 1)
        _fadeTimer.stop();
}

void VideoControls::_place()
{
    _bar->adjustSize();
    const QSize size = _bar->sizeHint();
    // In an 800 by 450 area, a bar of 120 by 44 goes to x = 800 - 16 - 120 = 664 and y = 450 - 16
    // - 44 = 390.
    _bar->setGeometry(width() - kInset - size.width(), height() - kInset - size.height(), size.width(),
                      size.height());
}

void VideoControls::_showPlaying(bool playing)
{
    _playPause->setIcon(glyphIcon(playing ? Glyph::pause : Glyph::play, kIconSide, Qt::white));
    _retranslate();
}

bool VideoControls::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        _place();
    }
    // The resize is only observed; the parent still handles it.
    return QWidget::eventFilter(watched, event);
}

void VideoControls::mousePressEvent(QMouseEvent* event)
{
    interact();
    // Accepting keeps the press from travelling on to the video area.
    event->accept();
}

void VideoControls::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        _retranslate();
    QWidget::changeEvent(event);
}

void VideoControls::_retranslate()
{
    const auto& texts = l10n::AppL10n::of();
    // The tooltip names what a press will do, not the current state, so it must be renewed on a
    // state change as well as on a language change.
    _playPause->setToolTip(_player.playing() ? texts.videoPause() : texts.videoPlay());
    _fullScreen->setToolTip(_isFullScreen ? texts.videoExitFullScreen() : texts.videoFullScreen());
    _refresh->setToolTip(texts.videoRefresh());
}

}  // namespace client
