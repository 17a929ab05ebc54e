#pragma once

// Where the instrument found a mark on a camera picture: pixel coordinates and the
// third value it reports with each mark, kept and forwarded unchanged.

#include "base/json.h"

namespace client {

// One mark; a target's reference point. No field-wise equality.
struct PixelPosition final {
    double x = 0;
    double y = 0;
    double r = 0;

    // "x", "y", "r" must be JSON reals (written with a fraction or an exponent);
    // an integer-written number fails. The error carries the cause only.
    [[nodiscard]] static PixelPosition fromJson(const Json& object);
    [[nodiscard]] Json toJson() const;
};

// The three marks of a calibration board. Every key required; integers read as reals.
struct PixelPosition3Mark final {
    double x1 = 0;
    double y1 = 0;
    double r1 = 0;
    double x2 = 0;
    double y2 = 0;
    double r2 = 0;
    double x3 = 0;
    double y3 = 0;
    double r3 = 0;

    [[nodiscard]] static PixelPosition3Mark fromJson(const Json& object);
    [[nodiscard]] Json toJson() const;
};

}  // namespace client
