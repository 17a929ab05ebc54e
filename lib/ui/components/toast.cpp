/*
 * Shows a short message as a child of the window, centred and painted on a translucent rounded
 * box. showToast first drops the toast already shown and then creates the new one, whose
 * constructor lays it out, shows it and schedules its removal on the clock. While it lives it
 * filters the window's events, to place itself again after a resize.
 */
#include "ui/components/toast.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace client {
namespace {

constexpr int kMaxWidth = 320;
constexpr int kWindowMargin = 24;

// The success tick, the warning mark or the failure cross above the text.
class ToastGlyph final : public QWidget {
public:
    ToastGlyph(ToastKind kind, QWidget* parent) : QWidget(parent), _kind(kind) { setFixedSize(32, 32); }

protected:
    // The marks fill a square from 6 to 26 in the 32-pixel widget. The tick runs (6, 16), (14,
    // 26), (26, 6); the warning stem ends at 18.4 and the round cap turns the point at 26 into a
    // dot.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const QRectF r = QRectF(rect()).adjusted(6, 6, -6, -6);
        if (_kind == ToastKind::success) {
            p.drawPolyline(QPolygonF{QPointF(r.left(), r.center().y()), QPointF(r.left() + r.width() * 0.4, r.bottom()),
                                     r.topRight()});
        } else if (_kind == ToastKind::warning) {
            p.drawLine(QPointF(r.center().x(), r.top()), QPointF(r.center().x(), r.top() + r.height() * 0.62));
            p.drawPoint(QPointF(r.center().x(), r.bottom()));
        } else {
            p.drawLine(r.topLeft(), r.bottomRight());
            p.drawLine(r.topRight(), r.bottomLeft());
        }
    }

private:
    ToastKind _kind;
};

}  // namespace

Toast::Toast(const QString& text, ToastKind kind, QWidget* window, Clock& clock, qint64 durationMs)
    : QWidget(window), _kind(kind)
{
    setObjectName(QStringLiteral("toast"));
    // Clicks go through to the widgets below, so the toast blocks nothing while it shows.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(6);
    if (kind != ToastKind::text)
        layout->addWidget(new ToastGlyph(kind, this), 0, Qt::AlignHCenter);
    _text = new QLabel(this);
    _text->setObjectName(QStringLiteral("toastText"));
    _text->setTextFormat(Qt::PlainText);
    _text->setWordWrap(true);
    _text->setAlignment(Qt::AlignCenter);
    _text->setText(text);
    _text->setStyleSheet(QStringLiteral("color: white;"));
    layout->addWidget(_text);
    window->installEventFilter(this);
    // Needs the label's text and font, which it measures, and comes before show() so that the
    // toast first appears in its final place.
    _place();
    raise();
    show();
    // Hiding comes first because shownToast skips hidden toasts: this one stops counting at once,
    // though its deletion waits for the event loop.
    clock.schedule(durationMs, this, [this] {
        hide();
        deleteLater();
    });
}

QString Toast::text() const
{
    return _text->text();
}

bool Toast::eventFilter(QObject* watched, QEvent* event)
{
    // Only watches: the event is passed on, and the window still handles its own resize.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        _place();
    return QWidget::eventFilter(watched, event);
}

// In a window 1000 wide the toast may take 320, which leaves 288 for text after margins of 32; a
// text measuring 100 gets 102 and the toast 134. A window 200 wide leaves 152 - 32 = 120. The text
// is at least 32 wide, as wide as the glyph.
void Toast::_place()
{
    const QWidget* window = parentWidget();
    const int margins = layout()->contentsMargins().left() + layout()->contentsMargins().right();
    const int available = std::min(kMaxWidth, std::max(80, window->width() - 2 * kWindowMargin)) - margins;
    // One line when it fits, wrapped at the widest the window allows otherwise.
    const int textWidth = std::min(available, _text->fontMetrics().horizontalAdvance(_text->text()) + 2);
    _text->setFixedWidth(std::max(textWidth, 32));
    const int width = std::max(textWidth, 32) + margins;
    // The label wraps, so the height follows from the width; a long text is capped at the window's
    // height.
    const QSize size(width, std::min(heightForWidth(width), window->height()));
    setGeometry(QRect(QPoint((window->width() - size.width()) / 2, (window->height() - size.height()) / 2), size));
}

void Toast::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 190));
    p.drawRoundedRect(QRectF(rect()), 8, 8);
}

Toast* showToast(QWidget* anchor, const QString& text, Clock& clock, ToastKind kind, qint64 durationMs)
{
    if (!anchor)
        return nullptr;
    QWidget* window = anchor->window();
    // Must precede the construction: a new toast shows itself at once and could be found here as
    // the one to drop.
    dropShownOverlay<Toast>(window);
    return new Toast(text, kind, window, clock, durationMs);
}

Toast* shownToast(const QWidget* anchor)
{
    return shownOverlay<Toast>(anchor);
}

}  // namespace client
