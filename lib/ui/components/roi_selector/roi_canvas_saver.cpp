/*
 * Draws a widget and its children synchronously into a new image that the caller owns.
 */
#include "ui/components/roi_selector/roi_canvas_saver.h"

#include <QWidget>

namespace client {

std::optional<QImage> captureCanvas(QWidget* layer)
{
    if (!layer || layer->size().isEmpty())
        return std::nullopt;
    QImage capture(layer->size(), QImage::Format_ARGB32_Premultiplied);
    capture.setDevicePixelRatio(1);
    // A new QImage starts with undefined pixels, which would show wherever the layer paints
    // nothing.
    capture.fill(Qt::transparent);
    layer->render(&capture);
    return capture;
}

}  // namespace client
