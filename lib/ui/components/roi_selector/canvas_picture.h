#pragma once

// One decoded camera picture as the region views share it: the pixels, a screen copy
// made once on first paint, and when it arrived. Shared by pointer; two painters
// hold "the same picture" only when they hold the same object.

#include <QDateTime>
#include <QImage>
#include <QPixmap>
#include <QString>

#include <memory>

namespace client {

class CanvasPicture final {
public:
    CanvasPicture(QImage image, qint64 cameraId, QString source, QDateTime timestamp)
        : _image(std::move(image)), _cameraId(cameraId), _source(std::move(source)), _timestamp(std::move(timestamp))
    {
    }

    [[nodiscard]] const QImage& image() const { return _image; }
    [[nodiscard]] QSize size() const { return _image.size(); }
    [[nodiscard]] qint64 cameraId() const { return _cameraId; }
    [[nodiscard]] const QString& source() const { return _source; }  // "websocket" or "default"
    [[nodiscard]] const QDateTime& timestamp() const { return _timestamp; }

    // Made on the first call (UI thread only); later paints only blit from it.
    [[nodiscard]] const QPixmap& pixmap() const
    {
        if (_pixmap.isNull() && !_image.isNull())
            _pixmap = QPixmap::fromImage(_image);
        return _pixmap;
    }

private:
    QImage _image;
    qint64 _cameraId;
    QString _source;
    QDateTime _timestamp;
    mutable QPixmap _pixmap;
};

using CanvasPictureRef = std::shared_ptr<const CanvasPicture>;

}  // namespace client
