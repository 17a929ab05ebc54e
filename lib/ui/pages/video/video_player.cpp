#include "ui/pages/video/video_player.h"

#include "base/l10n/gen/app_l10n.h"
#include "services/media_player.h"
#include "ui/components/app_bar.h"
#include "ui/pages/video/video_controls.h"
#include "ui/pages/video/video_output.h"

#include <QEvent>
#include <QKeyEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace client {

VideoPlayer::VideoPlayer(QString streamUrl, MediaPlayerFactory& players, const SharedNetworkSettings& network,
                         Clock& clock, QWidget* parent)
    : QWidget(parent), _streamUrl(std::move(streamUrl)), _network(network), _player(players.create())
{
    setObjectName(QStringLiteral("page"));
    setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    _bar = new AppBar(l10n::AppL10n::of().liveVideo(), this);
    layout->addWidget(_bar);
    _stage = new QWidget(this);
    _stage->setObjectName(QStringLiteral("videoStage"));
    _stage->installEventFilter(this);
    layout->addWidget(_stage, 1);

    _area = new QWidget(_stage);
    _area->setObjectName(QStringLiteral("videoArea"));
    _area->setAttribute(Qt::WA_StyledBackground);
    _area->setStyleSheet(QStringLiteral("QWidget#videoArea { background: black; }"));
    _area->installEventFilter(this);
    auto* areaLayout = new QVBoxLayout(_area);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    if (VideoRenderer* renderer = _player->renderer()) {
        _output = new VideoOutput(*renderer, _area);
        areaLayout->addWidget(_output);
        // The engine picks its video output when the media opens, so the stream opens
        // once the picture has somewhere to go; a new context (full screen and back)
        // takes the stream again.
        connect(_output, &VideoOutput::rendererReady, this, [this] { refresh(); });
    } else {
        areaLayout->addStretch(1);
    }
    connect(_player.get(), &MediaPlayer::playbackEnded, this, &VideoPlayer::_ended);
    _controls = new VideoControls(
        *_player, clock,
        VideoControls::Actions{[this] { play(); }, [this] { refresh(); }, [this] { toggleFullScreen(); }}, _area);
    _placeArea();
    if (!_output)
        refresh();
}

VideoPlayer::~VideoPlayer()
{
    // The output lets go of the player's renderer before the player ends.
    delete _area.data();
    _output = nullptr;
    _player.reset();
}

void VideoPlayer::refresh()
{
    _hasEnded = false;
    if (_output)
        _output->setBlank(false);
    _player->open(MediaSource{_streamUrl, _network.get().instrumentRequestTimeoutMs});
}

void VideoPlayer::play()
{
    if (_hasEnded)
        refresh();
    else
        _player->play();
}

void VideoPlayer::_ended()
{
    _hasEnded = true;
    // Nothing new comes to repaint the last picture away.
    if (_output)
        _output->setBlank(true);
}

void VideoPlayer::toggleFullScreen()
{
    if (!_area)
        return;
    _fullScreen = !_fullScreen;
    if (_fullScreen) {
        _area->setParent(nullptr);
        _area->setWindowFlag(Qt::Window, true);
        _area->showFullScreen();
    } else {
        _area->setParent(_stage);
        _area->setWindowFlag(Qt::Window, false);
        _area->show();
        _placeArea();
    }
    _controls->setFullScreen(_fullScreen);
}

void VideoPlayer::_placeArea()
{
    if (!_area || _fullScreen)
        return;
    // Capped at the stage in a window wider than 16:9, so the controls stay in reach;
    // the engine keeps the picture's aspect inside.
    const int width = _stage->width();
    const int height = std::min(width * 9 / 16, _stage->height());
    _area->setGeometry(0, (_stage->height() - height) / 2, width, height);
}

bool VideoPlayer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == _stage && event->type() == QEvent::Resize)
        _placeArea();
    if (watched == _area && _fullScreen && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        toggleFullScreen();
        return true;
    }
    if (watched == _area && _fullScreen && event->type() == QEvent::Close) {
        // Closing the full-screen window returns the video to the page.
        event->ignore();
        toggleFullScreen();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void VideoPlayer::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        _bar->setTitle(l10n::AppL10n::of().liveVideo());
    QWidget::changeEvent(event);
}

}  // namespace client
