#pragma once

// A picture source the test drives: it starts on a given camera, records what the
// canvas asks of it and hands out the pictures the test gives it.

#include "ui/components/roi_selector/roi_picture_source.h"

#include <QColor>
#include <QImage>
#include <QStringList>

namespace roitest {

class FakePictureSource final : public client::RoiPictureSource {
    Q_OBJECT
public:
    explicit FakePictureSource(qint64 camera, QStringList* calls) : _camera(camera), _calls(calls) {}

    [[nodiscard]] qint64 currentCameraId() const override { return _camera; }
    void loadBackupImage() override { _calls->append(QStringLiteral("backup")); }
    void initialize() override { _calls->append(QStringLiteral("initialize")); }
    QCoro::Task<> getLatestPicture() override
    {
        _calls->append(QStringLiteral("latest"));
        co_return;
    }
    void updateSelectedCameraId(qint64 cameraId) override
    {
        _calls->append(QStringLiteral("select:%1").arg(cameraId));
        // The view-model announces the camera it was handed, as it does in the app.
        const bool changed = cameraId != _camera;
        _camera = cameraId;
        if (echoSelection && changed)
            Q_EMIT cameraChanged(cameraId);
    }
    void dispose() override { _calls->append(QStringLiteral("dispose")); }

    // A plain picture of the camera, as if it arrived now.
    void deliver(qint64 cameraId, QColor colour = QColor(128, 128, 128), QSize size = {640, 480},
                 QDateTime at = QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)))
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        Q_EMIT pictureArrived(std::make_shared<const client::CanvasPicture>(image, cameraId,
                                                                            QStringLiteral("websocket"), at));
    }
    void announce(qint64 cameraId)
    {
        _camera = cameraId;
        Q_EMIT cameraChanged(cameraId);
    }

    bool echoSelection = false;

private:
    qint64 _camera;
    QStringList* _calls;
};

}  // namespace roitest
