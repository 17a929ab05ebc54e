#pragma once

// A target's region on the instrument's camera picture, in device pixels, and its
// conversions to and from a rectangle on the 640 × 480 display canvas.

#include "base/json.h"

#include "model/display_rect.h"

#include <QString>

namespace client {

// No field-wise equality: regions are compared by identity only.
struct ROI final {
    qint64 x = 0;
    qint64 y = 0;
    qint64 width = 0;
    qint64 height = 0;
    qint64 factorX = 1;
    qint64 factorY = 1;

    // "x", "y", "width", "height" required numbers; factors optional numbers (1 when
    // absent); every number truncated toward zero. Fails naming "ROI".
    [[nodiscard]] static ROI fromJson(const Json& object);
    [[nodiscard]] Json toJson() const;
    [[nodiscard]] QString toString() const;
};

// The display rectangle as an ROI object at ScaleConverter::deviceResolution. The
// empty rectangle (all edges 0) gives the default 150 × 150 box at (245, 165); its
// coordinates are reals that ROI::fromJson truncates.
[[nodiscard]] Json buildRoiFromReact(const DisplayRect& rect);

// ROI::fromJson(buildRoiFromReact(rect)).
[[nodiscard]] ROI roiFromRect(const DisplayRect& rect);

// The region's display rectangle at ScaleConverter::deviceResolution; factors unused.
[[nodiscard]] DisplayRect roi2rect(const ROI& roi);

}  // namespace client
