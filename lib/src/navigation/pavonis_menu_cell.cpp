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

    const int iconSize = _active ? 22 : 18;
    const QColor ink = _active ? QColor(Qt::white) : QColor(255, 255, 255, 178);
    const QRect iconRect(12, (height() - iconSize) / 2, iconSize, iconSize);
    const QPixmap icon = appTabIcon(_tab).pixmap(iconSize, iconSize);
    p.save();
    p.setOpacity(_active ? 1.0 : 0.7);
    p.drawPixmap(iconRect, icon);
    p.restore();

    QFont f = font();
    f.setPixelSize(_active ? 15 : 14);
    p.setFont(f);
    p.setPen(ink);
    const QRect textRect(iconRect.right() + 8, 0, width() - iconRect.right() - 8 - static_cast<int>(radius / 2), height());
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetrics(f).elidedText(_label, Qt::ElideRight, textRect.width()));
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
