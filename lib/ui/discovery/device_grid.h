#pragma once

// The cards of the discovery page in rows: as many columns as fit with no tile wider
// than kMaxTileWidth, every tile kTileHeight high, kGap between and around them. The
// grid does not own what it places: its children are the cards, in the order given.

#include <QList>
#include <QWidget>

namespace client {

class DeviceGrid final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxTileWidth = 488;
    static constexpr int kTileHeight = 170;
    static constexpr int kGap = 12;

    explicit DeviceGrid(QWidget* parent = nullptr);

    // Places these children, in this order; others are left alone.
    void setTiles(QList<QWidget*> tiles);
    [[nodiscard]] const QList<QWidget*>& tiles() const { return _tiles; }

    [[nodiscard]] static int columnsFor(int width);
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void _place();

    QList<QWidget*> _tiles;
};

}  // namespace client
