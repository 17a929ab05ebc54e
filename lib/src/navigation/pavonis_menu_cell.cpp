#include "src/navigation/pavonis_menu_cell.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace shell {

PavonisMenuCell::PavonisMenuCell(AppTab tab, QString label, bool active, int railWidth, QWidget* parent)
    : QWidget(parent), _tab(tab), _label(std::move(label)), _active(active), _railWidth(railWidth)
{
    setObjectName(QStringLiteral("menuCell"));
    setFixedSize(static_cast<int>(railWidth * (active ? 0.95 : 0.82)), kHeight);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(_label);
}

QRect PavonisMenuCell::_iconRect() const
{
    const int size = _active ? 22 : 18;
    return {kPadding, (height() - size) / 2, size, size};
}

QFont PavonisMenuCell::_labelFont() const
{
    QFont f = font();
    f.setPixelSize(_active ? 15 : 14);
    return f;
}

QRect PavonisMenuCell::_labelRect() const
{
    // The rounded end reaches almost the full width at the text's height, so the label
    // may run into it: in a 140-pixel rail the English labels need that room.
    const int left = _iconRect().right() + 1 + kGap;
    return {left, 0, width() - left - kPadding / 2, height()};
}

QString PavonisMenuCell::shownLabel() const
{
    return QFontMetrics(_labelFont()).elidedText(_label, Qt::ElideRight, _labelRect().width());
}

void PavonisMenuCell::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor fill = _active ? palette().color(QPalette::Highlight) : QColor(255, 255, 255, 33);
    const qreal radius = height() / 2.0;
    QPainterPath path;
    path.moveTo(0, 0);
    path.lineTo(width() - radius, 0);
    path.arcTo(QRectF(width() - 2 * radius, 0, 2 * radius, 2 * radius), 90, -180);
    path.lineTo(0, height());
    path.closeSubpath();
    p.fillPath(path, fill);

    const QRect icon = _iconRect();
    p.save();
    p.setOpacity(_active ? 1.0 : 0.7);
    p.drawPixmap(icon, appTabIcon(_tab).pixmap(icon.size()));
    p.restore();

    p.setFont(_labelFont());
    p.setPen(_active ? QColor(Qt::white) : QColor(255, 255, 255, 178));
    p.drawText(_labelRect(), Qt::AlignVCenter | Qt::AlignLeft, shownLabel());
}

void PavonisMenuCell::mousePressEvent(QMouseEvent* event)
{
    // Taken here, so the rail around does not start a window drag and the release comes back.
    event->accept();
}

void PavonisMenuCell::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT tapped(_tab);
}

}  // namespace shell
