#pragma once

// The live video of an instrument: one stream address played by one player for as
// long as the page lives, in a video area as wide as the page and 9/16 of that high,
// the picture fitted on black, with the self-hiding controls over it. Refresh opens
// the address again in the same player. A stream that cannot be opened leaves the
// area black; the page shows no message of its own.

#include <QPointer>
#include <QWidget>

#include <memory>

namespace client {

class AppBar;
class Clock;
class MediaPlayer;
class MediaPlayerFactory;
class VideoControls;

class VideoPlayer final : public QWidget {
    Q_OBJECT
public:
    VideoPlayer(QString streamUrl, MediaPlayerFactory& players, Clock& clock, QWidget* parent = nullptr);
    ~VideoPlayer() override;

    [[nodiscard]] const QString& streamUrl() const { return _streamUrl; }
    [[nodiscard]] MediaPlayer& player() const { return *_player; }
    [[nodiscard]] VideoControls* controls() const { return _controls; }
    [[nodiscard]] QWidget* videoArea() const { return _area; }
    [[nodiscard]] bool isFullScreen() const { return _fullScreen; }

    void refresh();
    void toggleFullScreen();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void _placeArea();

    QString _streamUrl;
    std::unique_ptr<MediaPlayer> _player;
    AppBar* _bar;
    QWidget* _stage;
    // Out of the page's tree while full screen, so deleted by the page itself.
    QPointer<QWidget> _area;
    VideoControls* _controls;
    bool _fullScreen = false;
};

}  // namespace client
