#pragma once

// The picture source of one ROI canvas. It asks the instrument for the latest picture
// of every camera (the pictures come back as picture messages on the live stream, not
// in the replies), takes every picture of any camera that the stream's decoder hands
// out (decoded once, off the UI thread, for every listener), hands it out on
// imageAdded(), stores it under the camera's picture folder and only then tells the
// instrument holder (DevicePictureUpdate, storePushedPicture). Until the first picture it draws a
// placeholder. It also relays the selected camera between the canvas and the
// instrument holder.
//
// One class serves the three canvas families:
//   base  pictures with their camera; follows the holder's selected camera;
//         placeholder of the current camera.
//   m7    pictures without a camera; no current camera, no following, no
//         cameraChanged(); updateSelectedCameraId() does nothing; placeholder
//         without a camera.
//   m9    as base, but the placeholder always belongs to camera 0.
//
// The canvas makes one when it is shown and disposes of it when it goes; the
// holders, the live stream, the RPC client, the picture writer and the clock belong
// to others and outlive it. After dispose() (or destruction) nothing more is handed
// out or announced on cameraChanged(); work already under way ends quietly: a file
// being written is still written and reported to the holder, a picture still being
// decoded is dropped, a request that fails only logs that the view-model is gone. UI thread only. No failure reaches the
// caller or the user; everything is written to the debug log.

#include "view_models/image_data.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <map>
#include <optional>

namespace client {

class AppServices;
class Clock;
class PictureFileWriter;
class WebSocketBloc;
class WebSocketMessageStream;
class WyApiClient;
class WyDeviceBloc;
struct PushedPicture;
struct WyDeviceState;

enum class RoiFamily { base, m7, m9 };

class RoiImageViewModel final : public QObject {
    Q_OBJECT
public:
    // Newest first, per camera.
    static constexpr int kHistoryLimit = 10;
    // The size pictures are requested at and the placeholder is drawn at.
    static constexpr int kPictureWidth = 640;
    static constexpr int kPictureHeight = 480;

    struct Links {
        WebSocketMessageStream& messages;  // WebSocketBloc::messageStream()
        WyDeviceBloc& device;
        WyApiClient& api;
        PictureFileWriter& writer;
        Clock& clock;  // arrival times, file names, the placeholder's dots
    };

    RoiImageViewModel(RoiFamily family, Links links, QObject* parent = nullptr);
    // The app's own RPC client, picture writer and clock.
    RoiImageViewModel(RoiFamily family, WebSocketBloc& webSocketBloc, WyDeviceBloc& wyDeviceBloc,
                      AppServices& services, QObject* parent = nullptr);
    ~RoiImageViewModel() override;

    [[nodiscard]] RoiFamily family() const { return _family; }
    // The camera the canvas shows: the holder's selected camera at creation, then
    // followed. None in the M7 family.
    [[nodiscard]] std::optional<qint64> currentCameraId() const { return _currentCameraId; }
    // Paths of the stored pictures by camera, newest first, at most kHistoryLimit
    // each. Only the list is trimmed; the files stay.
    [[nodiscard]] const std::map<qint64, QStringList>& history() const { return _history; }
    // Whether an ImageData (placeholder or picture) has been handed out.
    [[nodiscard]] bool hasImage() const { return _hasImage; }
    [[nodiscard]] bool isDisposed() const { return _disposed; }

    // The canvas calls it once after creating the view-model: the placeholder started,
    // then getLatestPicture() started without waiting for it.
    [[nodiscard]] QCoro::Task<> initialize();
    // Starts loadBackupImage() and returns without waiting for it.
    [[nodiscard]] QCoro::Task<> loadDefaultImage();
    // Draws the placeholder and hands it out; a failure is only logged.
    [[nodiscard]] QCoro::Task<> loadBackupImage();
    // "wyGetLatestPicture" for every camera of the instrument's model (1 when the
    // model is unknown or not loaded yet) at once, after the placeholder was started
    // when nothing has been shown yet. Ends at the first failure or when all were
    // answered; never throws.
    [[nodiscard]] QCoro::Task<> getLatestPicture();
    // The user picked a camera on the canvas: nothing for the current one; otherwise
    // it becomes current, the holder gets SelectedCameraId and cameraChanged() fires
    // once. Does nothing in the M7 family.
    void updateSelectedCameraId(qint64 cameraId);
    // Idempotent.
    void dispose();

Q_SIGNALS:
    // One per placeholder drawn and per picture decoded, for every camera.
    void imageAdded(const client::ImageData& image);
    // The current camera changed (not in the M7 family).
    void cameraChanged(qint64 cameraId);

private:
    void _onDeviceState(const WyDeviceState& state);
    void _processImageData(const PushedPicture& picture);
    void _onPictureFailed(const QString& error);
    static QCoro::Task<> _store(QPointer<RoiImageViewModel> self, PictureFileWriter& writer, WyDeviceBloc& device,
                                qint64 cameraId, qint64 ms, QByteArray bytes);
    void _handOut(ImageData image);
    void _addToHistory(qint64 cameraId, const QString& path);
    [[nodiscard]] std::optional<qint64> _placeholderCamera() const;

    RoiFamily _family;
    Links _links;
    QPointer<WyDeviceBloc> _device;  // also read after a wait, when it may be gone
    std::optional<qint64> _currentCameraId;
    std::map<qint64, QStringList> _history;
    QMetaObject::Connection _pictureSubscription;
    QMetaObject::Connection _failureSubscription;
    QMetaObject::Connection _deviceSubscription;
    bool _hasImage = false;
    bool _disposed = false;
};

}  // namespace client
