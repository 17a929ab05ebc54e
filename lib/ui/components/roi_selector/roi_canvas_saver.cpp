#include "ui/components/roi_selector/roi_canvas_saver.h"

#include "base/safe_path.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QSaveFile>
#include <QWidget>

namespace client {

CanvasSaveResult saveCanvasPng(QWidget* layer, const QString& folder, const QString& deviceId, qint64 msSinceEpoch)
{
    const QString noData = QString::fromLatin1(kNoImageData);
    if (!layer || layer->size().isEmpty())
        return {std::nullopt, noData};
    QImage capture(layer->size(), QImage::Format_ARGB32_Premultiplied);
    capture.setDevicePixelRatio(1);
    capture.fill(Qt::transparent);
    layer->render(&capture);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!capture.save(&buffer, "PNG") || bytes.isEmpty())
        return {std::nullopt, noData};

    // "", "." and ".." are refused as segments, but inside the file name they are harmless.
    const QString segment = safePathSegment(deviceId).value_or(deviceId);
    QDir().mkpath(folder);  // when that fails, opening the file says why
    const QString path = QDir(folder).filePath(QStringLiteral("canvas_%1_%2.png").arg(segment).arg(msSinceEpoch));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return {std::nullopt, file.errorString()};
    return {path, QString()};
}

}  // namespace client
