#pragma once

// What the region canvas needs of its picture source: the camera it starts on, the
// placeholder and the instrument's pictures as they arrive, camera changes made
// elsewhere, and the requests it makes. The picture view-model serves it; the
// canvas creates one source when it is shown and disposes of it when it goes.

#include "ui/components/roi_selector/canvas_picture.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace client {

class RoiPictureSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The instrument state's selected camera when the source was made, then the one
    // last chosen or announced.
    [[nodiscard]] virtual qint64 currentCameraId() const = 0;
    // Starts the placeholder; pictureArrived brings it.
    virtual void loadBackupImage() = 0;
    // Starts the placeholder, then the requests for the latest pictures.
    virtual void initialize() = 0;
    // Asks the instrument for the latest picture of every camera; they come later by
    // pictureArrived. Never fails: a refused request is only logged.
    [[nodiscard]] virtual QCoro::Task<> getLatestPicture() = 0;
    // The user chose a camera on the canvas: recorded in the instrument state.
    virtual void updateSelectedCameraId(qint64 cameraId) = 0;
    // Nothing arrives afterwards.
    virtual void dispose() = 0;

Q_SIGNALS:
    void pictureArrived(const client::CanvasPictureRef& picture);
    // Another part of the screen selected this camera in the instrument state.
    void cameraChanged(qint64 cameraId);
};

using RoiPictureSourceFactory = std::function<std::unique_ptr<RoiPictureSource>()>;

}  // namespace client
