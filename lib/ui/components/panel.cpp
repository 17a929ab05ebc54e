#include "ui/components/panel.h"

#include <QHBoxLayout>
#include <QPainter>

namespace client {

Panel::Panel(const QColor& color, QWidget* content, QWidget* parent) : QWidget(parent), _color(color)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    // Unaligned, so wrapped text gets the whole width and the height it needs there.
    layout->addWidget(content, 1);
}

void Panel::setColor(const QColor& color)
{
    _color = color;
    update();
}

void Panel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(_color);
    p.drawRoundedRect(QRectF(rect()), 4, 4);
}

}  // namespace client
