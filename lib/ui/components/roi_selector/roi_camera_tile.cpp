/*
 * Builds one cell of the tiled view from a picture view with two labels over it, and turns
 * gestures on the picture into signals carrying the camera id. A new area and a resize both end in
 * _place, which works out the child geometry afresh from the cell's rectangle and the stored area,
 * so they may come in any order. The border is drawn by the cell itself, in the margin that _place
 * keeps free around the view.
 */
#include "ui/components/roi_selector/roi_camera_tile.h"

#include "base/l10n/gen/app_l10n.h"
#include "ui/components/roi_selector/roi_canvas_view.h"
#include "ui/components/roi_selector/roi_gesture_adapter.h"

#include <QLabel>
#include <QPainter>

namespace client {

RoiCameraTile::RoiCameraTile(qint64 cameraId, QWidget* parent) : QWidget(parent), _cameraId(cameraId)
{
    setObjectName(QStringLiteral("roiTile%1").arg(cameraId));
    _view = new RoiCanvasView(this);
    _view->setObjectName(QStringLiteral("roiTileView"));
    _empty = new QLabel(_view);
    _empty->setObjectName(QStringLiteral("roiNoImage"));
    _empty->setAlignment(Qt::AlignCenter);
    _empty->setStyleSheet(QStringLiteral("color: grey;"));
    _name = new QLabel(this);
    _name->setObjectName(QStringLiteral("roiTileName"));
    _name->setTextFormat(Qt::PlainText);
    _name->setStyleSheet(QStringLiteral("color: white; font-weight: bold; font-size: 12px;"
                                        " background: rgba(0, 0, 0, 138); border-radius: 4px; padding: 4px 8px;"));
    // Both labels lie over the picture, whose view is the one the gestures are taken from; without
    // this a press on a label would not reach it.
    _name->setAttribute(Qt::WA_TransparentForMouseEvents);
    _empty->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* gestures = new RoiGestureAdapter(_view);
    connect(gestures, &RoiGestureAdapter::tapped, this, [this] { Q_EMIT tapped(_cameraId); });
    connect(gestures, &RoiGestureAdapter::doubleTapped, this, [this] { Q_EMIT doubleTapped(_cameraId); });
    retranslate();
}

void RoiCameraTile::retranslate()
{
    const auto& texts = l10n::AppL10n::of();
    _name->setText(texts.roiVisionSensor(static_cast<int>(_cameraId)));
    // No layout manages the label, so it has to be fitted to the new text by hand.
    _name->adjustSize();
    _empty->setText(texts.roiNoImage());
}

void RoiCameraTile::setArea(const QSizeF& area)
{
    _area = area;
    _place();
}

void RoiCameraTile::present(const std::optional<ROIPainter>& painter, bool selected)
{
    _empty->setVisible(!painter);
    _view->setPainter(painter.value_or(ROIPainter()));
    if (selected != _selected) {
        _selected = selected;
        update();
    }
}

void RoiCameraTile::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    _place();
}

void RoiCameraTile::_place()
{
    const QRect inner = rect().adjusted(kBorder, kBorder, -kBorder, -kBorder);
    const int w = std::min(inner.width(), static_cast<int>(_area.width()));
    const int h = std::min(inner.height(), static_cast<int>(_area.height()));
    // Centres the view sideways and keeps it at the top: a cell 204 wide has 200 inside the
    // border, so an area 160 wide starts at 2 + 20 = 22. The clamp to 0 covers a cell smaller than
    // its border and an area not set yet, whose default size is -1 by -1.
    _view->setGeometry(inner.left() + (inner.width() - w) / 2, inner.top(), std::max(w, 0), std::max(h, 0));
    _empty->setGeometry(_view->rect());
    _name->move(kBorder + 8, kBorder + 8);
    _name->raise();
}

void RoiCameraTile::paintEvent(QPaintEvent*)
{
    if (!_selected)
        return;
    QPainter p(this);
    p.setPen(QPen(palette().color(QPalette::Highlight), kBorder));
    p.setBrush(Qt::NoBrush);
    // The pen is 2 wide and centred on its path, so a path inset by 1 fills exactly the 2 pixel
    // margin and is not cut off at the widget's edge.
    p.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
}

}  // namespace client
