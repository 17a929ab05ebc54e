/*
 * Paints a thin line at the top of a widget of fixed height. The colour is looked up at each
 * paint, so a repaint is enough to follow a new theme.
 */
#include "ui/theme/divider.h"

#include "ui/theme/theme.h"
#include "ui/theme/theme_applier.h"

#include <QEvent>
#include <QPainter>

#include <cmath>

namespace app {

Divider::Divider(QWidget* parent, qreal thickness) : QWidget(parent), _thickness(thickness > 0 ? thickness : px1())
{
    setObjectName(QStringLiteral("divider"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Widget heights are whole pixels, so a fraction is rounded up: 0.5 takes a row of 1, 1.5 a
    // row of 2.
    setFixedHeight(std::max(1, static_cast<int>(std::ceil(_thickness))));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QColor Divider::color() const
{
    return activeTheme().divider;
}

void Divider::changeEvent(QEvent* event)
{
    // applyTheme() changes the palette and the style sheet together.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        update();
    QWidget::changeEvent(event);
}

void Divider::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(QRectF(0, 0, width(), _thickness), color());
}

}  // namespace app
