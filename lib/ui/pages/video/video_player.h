#pragma once

// The live video of an instrument: one stream address played by one player for as
// long as the page lives, in a video area as wide as the page and 9/16 of that high
// (no higher than the page leaves it), the picture fitted on black, with the
// self-hiding controls over it. Refresh opens the address again in the same player.
// A stream that cannot be opened, or ends, leaves the area black, and play opens it
// again; the page shows no message of its own. A stream silent for the instrument
// reply time-out of the network settings ends.

#include "base/network_settings.h"

#include <QPointer>
#include <QWidget>

#include <memory>

namespace client {

class AppBar;
class Clock;
class MediaPlayer;
class MediaPlayerFactory;
class VideoControls;
class VideoOutput;

class VideoPlayer final : public QWidget {
    Q_OBJECT
public:
    // `network` and `clock` must outlive the page.
    VideoPlayer(QString streamUrl, MediaPlayerFactory& players, const SharedNetworkSettings& network, Clock& clock,
                QWidget* parent = nullptr);
    ~VideoPlayer() override;

    [[nodiscard]] const QString& streamUrl() const { return _streamUrl; }
    [[nodiscard]] MediaPlayer& player() const { return *_player; }
    [[nodiscard]] VideoControls* controls() const { return _controls; }
    [[nodiscard]] QWidget* videoArea() const { return _area; }
    [[nodiscard]] bool isFullScreen() const { return _fullScreen; }

    void refresh();
    // Plays on, or opens the stream again once it has ended.
    void play();
    void toggleFullScreen();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void _placeArea();
    void _ended();

    QString _streamUrl;
    const SharedNetworkSettings& _network;
    std::unique_ptr<MediaPlayer> _player;
    AppBar* _bar;
    QWidget* _stage;
    // Out of the page's tree while full screen, so deleted by the page itself.
    QPointer<QWidget> _area;
    VideoControls* _controls;
    // Null for a player that shows no pictures.
    VideoOutput* _output = nullptr;
    bool _fullScreen = false;
    bool _hasEnded = false;
};

}  // namespace client
