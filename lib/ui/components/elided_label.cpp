#include "ui/components/elided_label.h"

#include <QPainter>

namespace client {

ElidedLabel::ElidedLabel(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void ElidedLabel::setText(const QString& text)
{
    if (text == _text)
        return;
    _text = text;
    updateGeometry();
    update();
    _updateToolTip();
}

void ElidedLabel::setColor(std::optional<QColor> color)
{
    _color = std::move(color);
    update();
}

bool ElidedLabel::isElided() const
{
    return fontMetrics().horizontalAdvance(_text) > width();
}

QSize ElidedLabel::sizeHint() const
{
    return {fontMetrics().horizontalAdvance(_text), fontMetrics().height()};
}

QSize ElidedLabel::minimumSizeHint() const
{
    return {0, fontMetrics().height()};
}

void ElidedLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(_color.value_or(palette().color(QPalette::WindowText)));
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter,
                     fontMetrics().elidedText(_text, Qt::ElideRight, width()));
}

void ElidedLabel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    _updateToolTip();
}

void ElidedLabel::_updateToolTip()
{
    setToolTip(isElided() ? _text : QString());
}

}  // namespace client
