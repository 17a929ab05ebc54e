/*
 * Keeps one painter description and draws it at the widget's current size on each paint.
 */
#include "ui/components/roi_selector/roi_canvas_view.h"

#include <QPainter>

namespace client {

RoiCanvasView::RoiCanvasView(QWidget* parent) : QWidget(parent)
{
    // Qt then skips erasing the background, so the painter has to cover the whole widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void RoiCanvasView::setPainter(ROIPainter painter)
{
    // Compared before the move below replaces the painter shown so far.
    const bool changed = painter.shouldRepaint(_painter);
    _painter = std::move(painter);
    if (changed)
        update();
}

void RoiCanvasView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    _painter.paint(p, size());
}

}  // namespace client
