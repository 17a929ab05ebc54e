/*
 * Shows a rounded bar as a child of a window, with a spinner before the text for progress, and
 * follows the window's size through an event filter. showBottomBar drops the bar already shown and
 * creates the next, which hides and deletes itself after its duration.
 */
#include "ui/target_manager/widgets/bottom_bar.h"

#include "ui/components/spinner.h"
#include "ui/components/toast.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include <algorithm>

namespace client {
namespace {

constexpr int kBottomInset = 16;
constexpr int kMaxWidth = 560;
constexpr int kSideMargin = 16;
constexpr int kSpinnerSide = 18;
constexpr qreal kSpinnerStroke = 2.2;
const QColor kProgressBackground(0x32, 0x32, 0x32);
const QColor kFailureBackground(0xD3, 0x2F, 0x2F);

}  // namespace

BottomBar::BottomBar(const QString& text, BottomBarKind kind, qint64 durationMs, QWidget* window, Clock& clock)
    : QWidget(window), _kind(kind)
{
    setObjectName(QStringLiteral("bottomBar"));
    // The bar may cover controls, so clicks pass through it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(12);
    // The spinner is given the same clock that ends the bar.
    if (kind == BottomBarKind::progress)
        layout->addWidget(new Spinner(kSpinnerSide, Qt::white, kSpinnerStroke, &clock, this));
    _text = new QLabel(this);
    _text->setTextFormat(Qt::PlainText);
    _text->setWordWrap(true);
    _text->setText(text);
    _text->setStyleSheet(QStringLiteral("color: white;"));
    layout->addWidget(_text, 1);
    window->installEventFilter(this);
    _place();
    raise();
    show();
    clock.schedule(durationMs, this, [this] {
        hide();
        deleteLater();
    });
}

BottomBar::~BottomBar() = default;

QString BottomBar::text() const
{
    return _text->text();
}

bool BottomBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        _place();
    // The resize is only observed; passing it on lets the window handle it as usual.
    return QWidget::eventFilter(watched, event);
}

// The background is painted by hand, with its colour taken from the kind and no outline.
void BottomBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(_kind == BottomBarKind::failure ? kFailureBackground : kProgressBackground);
    p.drawRoundedRect(QRectF(rect()), 6, 6);
}

void BottomBar::_place()
{
    const QWidget* window = parentWidget();
    const int width = std::min(kMaxWidth, std::max(80, window->width() - 2 * kSideMargin));
    const int height = std::max(heightForWidth(width), sizeHint().height());
    // Measured up from the lower edge, so a taller text grows upwards: in a window 800 high a bar
    // of 44 sits at y 740.
    setGeometry((window->width() - width) / 2, window->height() - kBottomInset - height, width, height);
}

BottomBar* showBottomBar(QWidget* anchor, const QString& text, BottomBarKind kind, qint64 durationMs, Clock& clock)
{
    if (!anchor)
        return nullptr;
    QWidget* window = anchor->window();
    // Must come before the new bar is made, because the call names only the window and the type,
    // not which bar to drop.
    dropShownOverlay<BottomBar>(window);
    return new BottomBar(text, kind, durationMs, window, clock);
}

BottomBar* shownBottomBar(const QWidget* anchor)
{
    return shownOverlay<BottomBar>(anchor);
}

}  // namespace client
