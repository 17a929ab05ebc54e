#pragma once

// A box that shows a project's floor plan with markers on it, placed by
// FloorPlanGeometry (the band keeps every marker inside the box). The picture comes
// through the App's FloorPlanImageLoader and is stretched into the geometry's
// picture rectangle; without a link the box shows "No floor plan".
//
// It reports what the pointer does and moves nothing itself: pressed() for every
// left-button press (box coordinates); on a draggable marker a press starts a drag,
// reported as markerDragged() with the position the geometry gives (a move that
// leaves the marker where it is reports nothing), then markerReleased(); a press and
// release on a marker without a move is markerTapped(). The owner stores positions
// and hands them back through setMarkers(). Each move steps from the position the
// owner last handed back, so markers replaced during a drag go on from their new
// place.
//
// Markers are drawn in list order (a later one on top), then their labels, then the
// hint at the top. The picture is scaled once per size, not on every paint; each
// marker look (colour and glyph) and each label is painted once into a sprite that
// every frame reuses, since hundreds of discs, outlines and text layouts drawn one by
// one cost more than a frame.

#include "model/floor_plan_geometry.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <optional>

class QPainter;

namespace client {

class FloorPlanImageLoader;

struct FloorPlanBoxMarker {
    QString id;
    QPointF percent;  // 0–100 of the picture from its top-left corner
    QColor color;
    bool device = true;  // the instrument glyph, else a location pin
    bool draggable = false;
    QString label;  // drawn under the marker; none when empty
};

class FloorPlanBox final : public QWidget {
    Q_OBJECT
public:
    enum class State { empty, loading, failed, shown };

    explicit FloorPlanBox(FloorPlanImageLoader& loader, QWidget* parent = nullptr);

    // The plan's picture link and stated size; a newer link (or none) wins over a
    // load still running.
    void setPlan(const std::optional<QString>& publicLink, std::optional<QSize> imageSize);
    void setMarkers(QList<FloorPlanBoxMarker> markers);
    void setBand(double band);
    // A line at the top centre over a shown picture; none when empty.
    void setHint(QString hint);

    [[nodiscard]] FloorPlanGeometry geometry() const;
    [[nodiscard]] State state() const { return _state; }
    [[nodiscard]] const QList<FloorPlanBoxMarker>& markers() const { return _markers; }

Q_SIGNALS:
    void pressed(QPointF point);
    void markerTapped(const QString& id);
    void markerDragged(const QString& id, QPointF percent);
    void markerReleased(const QString& id, QPointF percent);
    void stateChanged(State state);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void _setState(State state);
    [[nodiscard]] int _markerAt(QPointF point) const;
    [[nodiscard]] const QPixmap& _scaledPicture(QSize size);
    void _paintLabels(QPainter& painter, const FloorPlanGeometry& shape);
    // The sprites for `font` at the screen's pixel ratio; those of another font or
    // ratio are dropped.
    void _keepSpritesFor(const QFont& font);
    [[nodiscard]] const QPixmap& _markerSprite(const FloorPlanBoxMarker& marker);

    struct LabelSprite {
        QPixmap pixmap;
        QSizeF pill;  // the backing's size, drawn from the pixmap's top-left corner
    };
    [[nodiscard]] const LabelSprite& _labelSprite(const QString& label);

    FloorPlanImageLoader& _loader;
    std::optional<QString> _link;
    std::optional<QSize> _imageSize;
    double _band = FloorPlanGeometry::kMarkerBand;
    State _state = State::empty;
    QImage _image;
    QPixmap _scaled;  // _image at the size it was last drawn
    QString _hint;
    quint64 _generation = 0;
    QList<FloorPlanBoxMarker> _markers;
    QHash<quint64, QPixmap> _markerSprites;  // by colour and glyph
    QHash<QString, LabelSprite> _labelSprites;
    QFont _spriteFont;
    qreal _spriteRatio = 0;

    struct Drag {
        QString id;
        QPointF last;     // the pointer at the last step, box coordinates
        QPointF percent;  // where the marker stands now
        bool moved = false;
    };
    std::optional<Drag> _drag;
};

}  // namespace client
