#pragma once

// The pictures of the about, contact and version pages, painted from the maker's
// mark: the application icon, the site icon and the header drawing.

#include <QPixmap>
#include <QRectF>

class QPainter;

namespace app {

[[nodiscard]] QPixmap appIconPicture(int side);
[[nodiscard]] QPixmap siteIconPicture(int side);
void paintHeaderPicture(QPainter& painter, const QRectF& box);

}  // namespace app
