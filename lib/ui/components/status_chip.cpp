/*
 * Draws a rounded pill with an icon or busy ring and a label, all derived from one colour.
 * setLook() is the single way in for new content and refreshes size, ticker and picture together.
 * The size hints, pillRect() and shownLabel() share the same paddings, so what is measured is what
 * paintEvent() draws.
 */
#include "ui/components/status_chip.h"

#include "ui/components/glyph_icon.h"
#include "ui/components/spinner.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace client {
namespace {

constexpr qreal kRingStroke = 2;
constexpr qreal kFillOpacity = 0.10;
constexpr qreal kBorderOpacity = 0.30;
constexpr qreal kRadius = 16;

// Scales the colour's own alpha instead of replacing it: half transparent at 0.10 becomes 0.05.
QColor withOpacity(QColor color, qreal opacity)
{
    color.setAlphaF(static_cast<float>(color.alphaF() * opacity));
    return color;
}

// The icon's own shape in one colour.
QPixmap tinted(const QIcon& icon, const QColor& color, qreal dpr)
{
    QPixmap pixmap = icon.pixmap(QSize(StatusChip::kIconSize, StatusChip::kIconSize), dpr);
    if (pixmap.isNull())
        return pixmap;
    QPainter p(&pixmap);
    // SourceIn keeps the icon's alpha and replaces its colour, so the fill shows only where the
    // icon has pixels.
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(pixmap.rect(), color);
    return pixmap;
}

}  // namespace

StatusChip::StatusChip(StatusChipLook look, Clock& clock, QWidget* parent)
    : QWidget(parent), _ticker(clock, [this](qint64) { update(); })
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Runs in the body because it uses _ticker, which must be constructed by then.
    setLook(std::move(look));
}

void StatusChip::setLook(StatusChipLook look)
{
    _look = std::move(look);
    setToolTip(_look.tooltip.value_or(QString()));
    // A new label changes the size hint, so the layout has to ask again.
    updateGeometry();
    _syncTicker();
    update();
}

QFont StatusChip::_labelFont() const
{
    QFont f = font();
    f.setPixelSize(12);
    f.setWeight(QFont::Medium);
    return f;
}

int StatusChip::_contentHeight() const
{
    return std::max(kIconSize, QFontMetrics(_labelFont()).height());
}

QSize StatusChip::sizeHint() const
{
    const int text = QFontMetrics(_labelFont()).horizontalAdvance(_look.label);
    return {2 * kPadX + kIconSize + kGap + text, 2 * kPadY + _contentHeight()};
}

// Room for the mark alone, without gap or label.
QSize StatusChip::minimumSizeHint() const
{
    return {2 * kPadX + kIconSize, 2 * kPadY + _contentHeight()};
}

// The pill never exceeds the widget's width and is centred in its height: a pill 28 high in a
// widget 40 high starts at y = 6.
QRect StatusChip::pillRect() const
{
    const int full = isCompact() ? minimumSizeHint().width() : sizeHint().width();
    const int height = 2 * kPadY + _contentHeight();
    return {0, (this->height() - height) / 2, std::min(full, width()), height};
}

QString StatusChip::shownLabel() const
{
    if (isCompact())
        return {};
    // What is left for text after paddings, mark and gap. It can be negative in a narrow widget,
    // hence the floor of 0 below.
    const int room = pillRect().width() - 2 * kPadX - kIconSize - kGap;
    return QFontMetrics(_labelFont()).elidedText(_look.label, Qt::ElideRight, std::max(room, 0));
}

void StatusChip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards puts the one-pixel border on whole pixels and keeps it inside the
    // widget.
    const QRectF pill = QRectF(pillRect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(withOpacity(_look.color, kBorderOpacity), 1));
    p.setBrush(withOpacity(_look.color, kFillOpacity));
    // Capped at half the height, so a low pill gets fully round ends.
    const qreal radius = std::min(kRadius, pill.height() / 2);
    p.drawRoundedRect(pill, radius, radius);

    // Taking off 0.5 undoes the inset above, so the mark starts exactly kPadX from the widget's
    // left edge.
    const QRectF mark(pill.left() + kPadX - 0.5, pill.center().y() - kIconSize / 2.0, kIconSize, kIconSize);
    if (_look.isLoading) {
        // Uses the spinner's turn time, so both rings turn at the same pace.
        paintBusyRing(p, mark, _look.color, kRingStroke, cycleValue(_ticker.elapsedMs(), Spinner::kTurnMs));
    } else {
        const QPixmap icon = tinted(_look.icon, _look.color, devicePixelRatioF());
        if (!icon.isNull())
            p.drawPixmap(mark.topLeft(), icon);
    }

    const QString label = shownLabel();
    if (label.isEmpty())
        return;
    p.setFont(_labelFont());
    p.setPen(_look.color);
    const QRectF text(mark.right() + kGap, pill.top(), pill.right() - kPadX - mark.right() - kGap, pill.height());
    p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, label);
}

// A loading look set while hidden does not start the ticker; this is where it catches up.
void StatusChip::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    _syncTicker();
}

void StatusChip::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    _syncTicker();
}

void StatusChip::changeEvent(QEvent* event)
{
    // The label font is derived from the widget's font, so a new one changes the measured size.
    if (event->type() == QEvent::FontChange)
        updateGeometry();
    QWidget::changeEvent(event);
}

void StatusChip::_syncTicker()
{
    // Turns only while someone can see it.
    if (_look.isLoading && isVisible())
        _ticker.start();
    else
        _ticker.stop();
}

}  // namespace client
