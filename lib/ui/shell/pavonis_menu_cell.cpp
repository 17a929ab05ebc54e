/*
 * Draws one tab of the rail and reports a click on it. The constructor fixes the size from the
 * rail width and active state, and the icon and label rectangles follow from that size. The label
 * is fitted afresh whenever it is needed, so painting and the cut-off test behind the tooltip use
 * the same lines. A left press and release inside the cell emits tapped(); the cell does not
 * change its own active state.
 */
#include "ui/shell/pavonis_menu_cell.h"

#include "ui/shell/app_tab_icon.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace shell {

PavonisMenuCell::PavonisMenuCell(AppTab tab, QString label, bool active, int railWidth, QWidget* parent)
    : QWidget(parent), _tab(tab), _label(std::move(label)), _active(active), _railWidth(railWidth)
{
    setObjectName(QStringLiteral("menuCell"));
    // The size must be set before _updateToolTip() below, which measures the label against
    // width(). In a 140-pixel rail an inactive cell is 114 wide (114.8 truncated), which leaves
    // the label 114 − 29 − 3 = 82 pixels.
    setFixedSize(static_cast<int>(railWidth * (active ? 0.95 : 0.82)), kHeight);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(_label);
    _updateToolTip();
}

void PavonisMenuCell::_updateToolTip()
{
    setToolTip(elided() ? _label : QString());
}

void PavonisMenuCell::changeEvent(QEvent* event)
{
    // Another font family or weight can change which words fit, so the tooltip is decided again.
    if (event->type() == QEvent::FontChange)
        _updateToolTip();
    QWidget::changeEvent(event);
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

QStringList PavonisMenuCell::fitLines(const QString& text, const QFontMetrics& metrics, int width, int maxLines)
{
    QStringList lines;
    QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    while (!words.isEmpty()) {
        QString line;
        // The last allowed line takes all the remaining words, so the ellipsis shows that text is
        // missing. `maxLines` must be at least 1, or this test never holds and the lines are
        // unbounded.
        if (lines.size() + 1 == maxLines) {
            line = words.join(QLatin1Char(' '));
            words.clear();
        } else {
            // The first word is taken without measuring, so the loop always advances; a single
            // word wider than `width` is cut below, even on an earlier line.
            line = words.takeFirst();
            while (!words.isEmpty() && metrics.horizontalAdvance(line + QLatin1Char(' ') + words.first()) <= width)
                line += QLatin1Char(' ') + words.takeFirst();
        }
        // elidedText() measures a little differently; a line that fits stays whole.
        lines << (metrics.horizontalAdvance(line) <= width ? line : metrics.elidedText(line, Qt::ElideRight, width));
    }
    return lines;
}

QStringList PavonisMenuCell::shownLines() const
{
    return fitLines(_label, QFontMetrics(_labelFont()), _labelRect().width(), kMaxLines);
}

bool PavonisMenuCell::elided() const
{
    // Fitting drops repeated blanks, so the comparison needs the simplified label; otherwise a
    // double blank would count as cut text.
    return shownLines().join(QLatin1Char(' ')) != _label.simplified();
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
    // Half a circle clockwise from the top edge to the bottom one; at height 42 its radius is 21.
    path.arcTo(QRectF(width() - 2 * radius, 0, 2 * radius, 2 * radius), 90, -180);
    path.lineTo(0, height());
    path.closeSubpath();
    p.fillPath(path, fill);

    const QColor ink = _active ? QColor(Qt::white) : QColor(255, 255, 255, 178);
    const QRect icon = _iconRect();
    p.drawPixmap(icon.topLeft(), appTabGlyph(_tab, ink, icon.width(), devicePixelRatioF()));

    p.setFont(_labelFont());
    p.setPen(ink);
    p.drawText(_labelRect(), Qt::AlignVCenter | Qt::AlignLeft, shownLines().join(QLatin1Char('\n')));
}

void PavonisMenuCell::mousePressEvent(QMouseEvent* event)
{
    // Taken here, so the rail around does not start a window drag and the release comes back.
    event->accept();
}

void PavonisMenuCell::mouseReleaseEvent(QMouseEvent* event)
{
    // Releasing outside the cell cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT tapped(_tab);
}

}  // namespace shell
