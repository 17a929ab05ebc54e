/*
 * Lays out a list of child widgets as equal tiles and reports the height they need for a given
 * width. columnsFor is the one place that picks the column count, so the reported height and the
 * placed rows agree. A new list or a resize places all tiles again.
 */
#include "ui/discovery/device_grid.h"

#include <algorithm>
#include <cmath>

namespace client {

DeviceGrid::DeviceGrid(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("deviceGrid"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int DeviceGrid::columnsFor(int width)
{
    // At width 900, usable is 876 and 876 / 500 rounds up to 2 columns. The minimum of 1 keeps the
    // divisions by columns valid for a very narrow grid.
    const int usable = width - 2 * kGap;
    return std::max(1, static_cast<int>(std::ceil(usable / double(kMaxTileWidth + kGap))));
}

int DeviceGrid::heightForWidth(int width) const
{
    if (_tiles.isEmpty())
        return 0;
    const int columns = columnsFor(width);
    // Rounds up: 5 tiles in 2 columns make 3 rows, so the height is 24 + 510 + 24 = 558.
    const int rows = static_cast<int>((_tiles.size() + columns - 1) / columns);
    return 2 * kGap + rows * kTileHeight + (rows - 1) * kGap;
}

QSize DeviceGrid::sizeHint() const
{
    return {kMaxTileWidth + 2 * kGap, heightForWidth(kMaxTileWidth + 2 * kGap)};
}

void DeviceGrid::setTiles(QList<QWidget*> tiles)
{
    _tiles = std::move(tiles);
    // The height depends on the tile count, so the parent layout has to ask again.
    updateGeometry();
    _place();
}

void DeviceGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    _place();
}

void DeviceGrid::_place()
{
    const int columns = columnsFor(width());
    const double tileWidth = (width() - 2 * kGap - (columns - 1) * kGap) / double(columns);
    for (qsizetype i = 0; i < _tiles.size(); ++i) {
        const int row = static_cast<int>(i / columns);
        const int column = static_cast<int>(i % columns);
        // Rounding each x from the fractional width keeps errors from adding up across a row.
        const int x = kGap + static_cast<int>(std::round(column * (tileWidth + kGap)));
        const int y = kGap + row * (kTileHeight + kGap);
        _tiles[i]->setGeometry(x, y, static_cast<int>(std::floor(tileWidth)), kTileHeight);
        // A child added to a parent already on screen stays hidden until it is shown.
        _tiles[i]->show();
    }
}

}  // namespace client
