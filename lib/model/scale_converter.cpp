/*
 * Keeps the one device resolution that the whole process shares and scales canvas rectangles with
 * it or with a size the caller passes. The rectangle conversions take their size as an argument
 * and never read the shared value themselves. Each axis has its own factor, so 3840 × 2160 scales
 * by 6 across and 4.5 down.
 */
#include "model/scale_converter.h"

#include <cmath>

namespace client {
namespace {

const QSizeF k4k(3840, 2160);
const QSizeF k6k(2560, 1440);

// Handed out by reference, so the getter and the setter below work on the same object.
QSizeF& current()
{
    static QSizeF size = k4k;
    return size;
}

qint64 truncated(double value)
{
    return static_cast<qint64>(std::trunc(value));
}

}  // namespace

QSizeF ScaleConverter::deviceResolution()
{
    return current();
}

void ScaleConverter::setDeviceResolution(const QSizeF& size)
{
    current() = size;
}

QSizeF ScaleConverter::resolutionForModel(const QString& model)
{
    const QString key = model.toUpper();
    // The key is in upper case, so new model names must be added here in upper case too.
    if (key == QLatin1String("T8L6K") || key == QLatin1String("T8Q6K") || key == QLatin1String("M9L6K"))
        return k6k;
    return k4k;
}

DisplayRect ScaleConverter::scaleRectToOriginal(const DisplayRect& rect, const QSizeF& size)
{
    const double sx = size.width() / kCanvasWidth;
    const double sy = size.height() / kCanvasHeight;
    return DisplayRect{rect.left * sx, rect.top * sy, rect.right * sx, rect.bottom * sy};
}

ROI ScaleConverter::scaleRectToOriginalROI(const DisplayRect& rect, const QSizeF& size)
{
    const double sx = size.width() / kCanvasWidth;
    const double sy = size.height() / kCanvasHeight;
    ROI roi;
    roi.x = truncated(rect.left * sx);
    roi.y = truncated(rect.top * sy);
    roi.width = truncated((rect.right - rect.left) * sx);
    roi.height = truncated((rect.bottom - rect.top) * sy);
    return roi;
}

}  // namespace client
