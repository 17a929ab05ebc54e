/*
 * Shows a mark with a row of moving dots under it, the group set somewhat above the centre.
 * CircleAnimationPainter asks its ticker for updates between show and hide; each tick stores a
 * cycle value and requests a repaint, and painting works out the positions from that value. The
 * dots need more height than the layout should count, so LoadingPage lays out an empty placeholder
 * and keeps the larger painter widget over it through an event filter.
 */
#include "ui/components/loading_page.h"

#include "ui/components/brand_mark.h"

#include <QEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace client {
namespace {

constexpr int kMarkSide = 240;
constexpr int kGapBelow = 130;

class BrandMark final : public QWidget {
public:
    explicit BrandMark(QWidget* parent) : QWidget(parent) { setFixedSize(kMarkSide, kMarkSide); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        paintBrandMark(p, QRectF(rect()), QColor::fromRgba(kLoadingMarkTint));
    }
};

}  // namespace

CircleAnimationPainter::CircleAnimationPainter(Clock& clock, QWidget* parent)
    : QWidget(parent), _ticker(clock, [this](qint64 elapsedMs) {
          _value = cycleValue(elapsedMs, kLoadingCycleMs);
          update();
      })
{
    setObjectName(QStringLiteral("loadingDots"));
    // The extra room above and below holds the arcs, which would otherwise be cut off at the
    // widget's edge. Centres start at y = 28, move by 44 and have a radius of 14, so dots reach 30
    // beyond the 56 high strip on each side.
    setFixedSize(static_cast<int>(kLoadingDotsWidth), static_cast<int>(kLoadingDotsHeight) + 2 * kArcRoom);
    // The room for the arcs overlaps the neighbouring widgets, so mouse events have to pass
    // through it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

std::array<QPointF, kLoadingDotCount> CircleAnimationPainter::dotPositions() const
{
    // Positions are relative to the strip without the arc room; paintEvent adds that as an offset.
    return loadingDotPositions(_value, QSizeF(kLoadingDotsWidth, kLoadingDotsHeight));
}

void CircleAnimationPainter::showEvent(QShowEvent* event)
{
    // Tying the ticker to visibility means a hidden page causes no repaints.
    _ticker.start();
    QWidget::showEvent(event);
}

void CircleAnimationPainter::hideEvent(QHideEvent* event)
{
    _ticker.stop();
    QWidget::hideEvent(event);
}

void CircleAnimationPainter::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.translate(0, kArcRoom);
    const auto dots = dotPositions();
    for (std::size_t i = 0; i < dots.size(); ++i) {
        p.setBrush(QColor::fromRgba(kLoadingDotColors[i]));
        p.drawEllipse(dots[i], kLoadingDotRadius, kLoadingDotRadius);
    }
}

LoadingPage::LoadingPage(Clock& clock, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("loadingPage"));
    // A plain QWidget subclass needs this attribute to paint a style sheet background. The
    // selector uses the object name set above, which keeps the rule off the child widgets.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QWidget#loadingPage { background: palette(base); }"));
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->addStretch(1);
    layout->addWidget(new BrandMark(this), 0, Qt::AlignHCenter);
    _dotsArea = new QWidget(this);
    _dotsArea->setFixedSize(static_cast<int>(kLoadingDotsWidth), static_cast<int>(kLoadingDotsHeight));
    layout->addWidget(_dotsArea, 0, Qt::AlignHCenter);
    // A child of the page but not part of the layout, so it shares the placeholder's coordinates
    // while its extra height pushes nothing apart.
    _dots = new CircleAnimationPainter(clock, this);
    // Installed after _dots is created, since the filter uses that pointer.
    _dotsArea->installEventFilter(this);
    // The gap under the group lifts it above the centre.
    layout->addSpacing(kGapBelow);
    // The equal stretches share the space left over, so the gap of 130 lifts the group by half of
    // that, 65 pixels.
    layout->addStretch(1);
}

bool LoadingPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == _dotsArea && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
        // Moving up by the arc room puts the strip inside the painter widget exactly over the
        // placeholder. raise() keeps the arcs above the sibling widgets they cross.
        _dots->move(_dotsArea->x(), _dotsArea->y() - CircleAnimationPainter::kArcRoom);
        _dots->raise();
    }
    // The event is only observed here; the base class returns false, so the placeholder still
    // handles it.
    return QWidget::eventFilter(watched, event);
}

}  // namespace client
