#pragma once

// The five dots of the loading view as a pure function of the animation's value:
// in each of eight phases two neighbouring dots change places, one sliding along the
// line, the other on an arc (above it in the first four phases, below in the last
// four).

#include <QPointF>
#include <QRgb>
#include <QSizeF>

#include <array>

namespace client {

inline constexpr int kLoadingDotCount = 5;
inline constexpr qint64 kLoadingCycleMs = 2500;
inline constexpr qreal kLoadingDotRadius = 14;
inline constexpr qreal kLoadingDotsWidth = 196;
inline constexpr qreal kLoadingDotsHeight = 56;

// Opaque, violet to blue, in dot order.
inline constexpr std::array<QRgb, kLoadingDotCount> kLoadingDotColors = {0xFF7D32FF, 0xFF6232FF, 0xFF4D32FF,
                                                                         0xFF001CD9, 0xFF1A00D9};

// The resting centre of position `index` in an area of `area`.
[[nodiscard]] QPointF loadingDotBase(int index, QSizeF area);

// The centre of every dot, in dot order, at value `v` (0 to 1) of the cycle.
[[nodiscard]] std::array<QPointF, kLoadingDotCount> loadingDotPositions(double v, QSizeF area);

}  // namespace client
