/*
 * Encodes text as UTF-8 into a matrix of QR modules and, in qrImage, paints one black square for
 * each dark module on a white image.
 */
#include "ui/device_home/qr_code.h"

#include <QPainter>

#include <qrencode.h>

#include <memory>

namespace client {

std::optional<QrMatrix> encodeQr(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    // The library returns a null pointer on failure. Its result is released on each return path,
    // after the modules have been copied out.
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(static_cast<int>(utf8.size()), reinterpret_cast<const unsigned char*>(utf8.constData()), 0,
                          QR_ECLEVEL_L),
        &QRcode_free);
    if (!code || code->width <= 0)
        return std::nullopt;
    QrMatrix matrix;
    matrix.size = code->width;
    matrix.dark.resize(static_cast<std::size_t>(code->width) * code->width);
    // The lowest bit of each byte is the colour; the higher bits tell what kind of module it is
    // and are dropped.
    for (std::size_t i = 0; i < matrix.dark.size(); ++i)
        matrix.dark[i] = (code->data[i] & 1) != 0;
    return matrix;
}

QImage qrImage(const QString& text, int side, int margin)
{
    const std::optional<QrMatrix> matrix = encodeQr(text);
    if (!matrix)
        return {};
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    // For side 200, margin 10 and 21 modules this is 180 / 21, about 8.57 pixels, so it stays
    // fractional. The margin has to be less than half the side.
    const qreal module = static_cast<qreal>(side - 2 * margin) / matrix->size;
    for (int y = 0; y < matrix->size; ++y) {
        for (int x = 0; x < matrix->size; ++x) {
            if (matrix->at(x, y))
                p.drawRect(QRectF(margin + x * module, margin + y * module, module, module));
        }
    }
    return image;
}

}  // namespace client
