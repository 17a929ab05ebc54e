/*
 * Computes where the five dots stand from a cycle value and the area's size, keeping no state
 * between calls. The value picks one of eight table rows and the progress within it; that row
 * moves two dots, and the others stay at their own places.
 */
#include "ui/components/loading_dots.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace client {
namespace {

// Four steps of 42 plus a radius of 14 at each end make up kLoadingDotsWidth, 196, so these
// numbers have to change together.
constexpr qreal kDotStep = 42;
constexpr qreal kArcHeight = 44;

// Dots are named by index, while the from and to fields are places on the line. The two differ
// whenever a dot stands in its neighbour's place.
struct Phase {
    int slidingDot, slideFrom, slideTo;
    int arcingDot, arcFrom, arcTo;
    bool above;
};

// The first four rows move dots away from their own places and the last four bring them back. Row
// five starts with dots 3 and 4 swapped, just as row four leaves them.
constexpr std::array<Phase, 8> kPhases = {{
    {0, 0, 1, 1, 1, 0, true},
    {1, 1, 2, 2, 2, 1, true},
    {2, 2, 3, 3, 3, 2, true},
    {3, 3, 4, 4, 4, 3, true},
    {3, 4, 3, 4, 3, 4, false},
    {2, 3, 2, 3, 2, 3, false},
    {1, 2, 1, 2, 1, 2, false},
    {0, 1, 0, 1, 0, 1, false},
}};

qreal lerp(qreal a, qreal b, qreal t)
{
    return a + (b - a) * t;
}

}  // namespace

QPointF loadingDotBase(int index, QSizeF area)
{
    // Centres the group in the area: at a width of 196 the places lie at x = 14, 56, 98, 140 and
    // 182.
    return {(area.width() - kLoadingDotsWidth) / 2 + kLoadingDotRadius + kDotStep * index, area.height() / 2};
}

std::array<QPointF, kLoadingDotCount> loadingDotPositions(double v, QSizeF area)
{
    std::array<QPointF, kLoadingDotCount> dots;
    for (int i = 0; i < kLoadingDotCount; ++i)
        dots[static_cast<std::size_t>(i)] = loadingDotBase(i, area);
    const double scaled = std::clamp(v, 0.0, 1.0) * 8;
    // At v = 1 the scaled value is 8, one past the table, so it is held at row 7 with t = 1, the
    // end of the cycle. A value of 0.3 scales to 2.4, which is row 2 at t = 0.4.
    const int k = std::min(7, static_cast<int>(std::floor(scaled)));
    const qreal t = scaled - k;
    const Phase& phase = kPhases[static_cast<std::size_t>(k)];
    const qreal y = area.height() / 2;

    dots[static_cast<std::size_t>(phase.slidingDot)] =
        QPointF(lerp(loadingDotBase(phase.slideFrom, area).x(), loadingDotBase(phase.slideTo, area).x(), t), y);
    // The sine is 0 at both ends and 1 halfway, so the dot leaves and rejoins the line and is 44
    // away from it in the middle. The y axis points down, so subtracting the lift raises the dot.
    const qreal lift = kArcHeight * std::sin(std::numbers::pi * t);
    dots[static_cast<std::size_t>(phase.arcingDot)] =
        QPointF(lerp(loadingDotBase(phase.arcFrom, area).x(), loadingDotBase(phase.arcTo, area).x(), t),
                phase.above ? y - lift : y + lift);
    return dots;
}

}  // namespace client
