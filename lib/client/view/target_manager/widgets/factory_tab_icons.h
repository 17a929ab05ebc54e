#pragma once

// The line icons of the factory calibration tab that the shared glyph set lacks:
// an open and a closed padlock, a play triangle, an error mark in a circle.

#include <QColor>
#include <QPixmap>

namespace client {

enum class FactoryIcon { lockOpen, lockClosed, play, error };

[[nodiscard]] QPixmap factoryIconPixmap(FactoryIcon icon, int side, const QColor& ink);

}  // namespace client
