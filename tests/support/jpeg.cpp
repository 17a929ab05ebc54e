/*
 * Encodes images as JPEG in memory through a QBuffer, at Qt's default quality, so decoded colours
 * may differ slightly from the originals.
 */
#include "support/jpeg.h"

#include <QBuffer>

namespace support {

QByteArray jpegOf(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}

QByteArray jpeg(QColor colour, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return jpegOf(image);
}

}  // namespace support
