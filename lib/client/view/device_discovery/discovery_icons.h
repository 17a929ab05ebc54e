#pragma once

// The line icons of the discovery screens, painted in one colour at any size.

#include <QColor>
#include <QIcon>
#include <QPixmap>

namespace client {

enum class DiscoveryIcon { search, searchOff, wifiOff, plus, devices, pinFilled, pinOutlined, edit, trash, badge, pencil, network };

[[nodiscard]] QPixmap discoveryPixmap(DiscoveryIcon icon, int side, const QColor& ink, qreal devicePixelRatio = 2);
[[nodiscard]] QIcon discoveryIcon(DiscoveryIcon icon, int side, const QColor& ink);

}  // namespace client
