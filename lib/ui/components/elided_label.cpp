#include "ui/components/elided_label.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QtMath>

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
    return _shownText() != _text;
}

QSize ElidedLabel::sizeHint() const
{
    // The cut compares the text's exact advance with the width, and glyphs may advance
    // by fractions of a pixel: the rounded whole-pixel advance can fall short of it.
    const int width = qCeil(QFontMetricsF(font()).horizontalAdvance(_text));
    return {width, fontMetrics().height()};
}

QSize ElidedLabel::minimumSizeHint() const
{
    return {0, fontMetrics().height()};
}

void ElidedLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(_color.value_or(palette().color(QPalette::WindowText)));
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, _shownText());
}

QString ElidedLabel::_shownText() const
{
    return fontMetrics().elidedText(_text, Qt::ElideRight, width());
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
