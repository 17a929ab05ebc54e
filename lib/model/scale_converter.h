#pragma once

// The mapping between the 640 × 480 canvas of the region views and the instrument's
// camera picture. Static only; the live connection sets the resolution when the
// instrument's attributes arrive, and every conversion reads its current value.
// UI thread only.

#include "model/roi.h"

#include <QSizeF>
#include <QString>

namespace client {

class ScaleConverter final {
public:
    ScaleConverter() = delete;

    static constexpr double kCanvasWidth = 640;
    static constexpr double kCanvasHeight = 480;

    // 3840 × 2160 until set.
    [[nodiscard]] static QSizeF deviceResolution();
    static void setDeviceResolution(const QSizeF& size);

    // 2560 × 1440 for the upper-cased models "T8L6K", "T8Q6K" and "M9L6K", else 3840 × 2160.
    [[nodiscard]] static QSizeF resolutionForModel(const QString& model);

    // Left and right times size.width / 640, top and bottom times size.height / 480.
    [[nodiscard]] static DisplayRect scaleRectToOriginal(const DisplayRect& rect, const QSizeF& size);

    // The scaled rectangle as an ROI: x, y, width, height each truncated toward zero,
    // factors 1.
    [[nodiscard]] static ROI scaleRectToOriginalROI(const DisplayRect& rect, const QSizeF& size);
};

}  // namespace client
