/*
 * Shows a brand mark above a row of animated dots on a white page. The ticker hands its elapsed
 * time to a callback, which stores the place in the cycle in _value and asks for a repaint;
 * paintEvent then works the dot positions out from _value. Showing the dots widget starts the
 * ticker and hiding it stops it, so no repaints are asked for while it is out of sight.
 */
#include "client/view/components/loading_page.h"

#include "client/view/components/brand_mark.h"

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
    setFixedSize(static_cast<int>(kLoadingDotsWidth), static_cast<int>(kLoadingDotsHeight));
}

std::array<QPointF, kLoadingDotCount> CircleAnimationPainter::dotPositions() const
{
    return loadingDotPositions(_value, QSizeF(size()));
}

void CircleAnimationPainter::showEvent(QShowEvent* event)
{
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
    const auto dots = dotPositions();
    for (std::size_t i = 0; i < dots.size(); ++i) {
        // Colours go by dot index, so kLoadingDotColors needs an entry for each of the
        // kLoadingDotCount dots.
        p.setBrush(QColor::fromRgba(kLoadingDotColors[i]));
        p.drawEllipse(dots[i], kLoadingDotRadius, kLoadingDotRadius);
    }
}

LoadingPage::LoadingPage(Clock& clock, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("loadingPage"));
    // Without this attribute a QWidget subclass does not paint its style sheet background. The
    // selector names this page, so child widgets do not inherit the white.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QWidget#loadingPage { background: white; }"));
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->addStretch(1);
    layout->addWidget(new BrandMark(this), 0, Qt::AlignHCenter);
    _dots = new CircleAnimationPainter(clock, this);
    layout->addWidget(_dots, 0, Qt::AlignHCenter);
    // The gap under the group lifts it above the centre.
    layout->addSpacing(kGapBelow);
    // Equal stretches centre the group together with its gap, so the group itself sits 130 / 2 =
    // 65 above the middle.
    layout->addStretch(1);
}

}  // namespace client
