/*
 * Draws the window buttons' icons in code and applies their clicks to the top-level window that
 * contains them. Icons and tooltips are fixed when set, so _rebuild() makes them again on show and
 * after a language, palette or window state change. The state change is seen through an event
 * filter on the window, installed when the buttons are shown. A separate filter turns any widget
 * into a handle for moving its window.
 */
#include "ui/shell/window_buttons.h"

#include "base/l10n/gen/app_l10n.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>
#include <QWindow>

namespace shell {
namespace {

// The buttons share one object name and differ in the "role" property. Without a focus policy, a
// click leaves the keyboard focus where it was.
QToolButton* windowButton(QWidget* parent, const char* role)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QStringLiteral("windowButton"));
    b->setProperty("role", QString::fromLatin1(role));
    b->setFixedSize(WindowButtons::kButtonSize, WindowButtons::kButtonSize);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

enum class Glyph { minimise, maximise, restore, close };

// Drawn in the text colour, so the buttons show on light and dark bars alike.
QIcon glyphIcon(Glyph glyph, const QColor& ink, qreal dpr)
{
    constexpr int kSide = 10;
    // The pixmap holds device pixels while the painter works in logical ones: at a ratio of 2 it
    // is 20 by 20 pixels, still drawn as 10 by 10.
    QPixmap pixmap(QSize(kSide, kSide) * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(ink, 1.2));
    // Runs from 0.5 to 9.5, so at a ratio of 1 the outline is centred on pixels instead of being
    // spread over two.
    const QRectF box(0.5, 0.5, kSide - 1, kSide - 1);
    switch (glyph) {
    case Glyph::minimise:
        p.drawLine(QPointF(box.left(), box.center().y()), QPointF(box.right(), box.center().y()));
        break;
    case Glyph::maximise:
        p.drawRect(box);
        break;
    case Glyph::restore:
        // The front window spans 0.5 to 7.5 across and 2.5 to 9.5 down. The polyline adds only the
        // part of the back window that shows above and to the right of it.
        p.drawRect(box.adjusted(0, 2, -2, 0));
        p.drawPolyline(QPolygonF{QPointF(box.left() + 2, box.top() + 2), QPointF(box.left() + 2, box.top()),
                                 box.topRight(), QPointF(box.right(), box.bottom() - 2),
                                 QPointF(box.right() - 2, box.bottom() - 2)});
        break;
    case Glyph::close:
        p.drawLine(box.topLeft(), box.bottomRight());
        p.drawLine(box.topRight(), box.bottomLeft());
        break;
    }
    return QIcon(pixmap);
}

// Consumes left presses and double clicks before the watched widget sees them; other events pass
// through.
class DragFilter final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonDblClick)
            return true;
        if (event->type() == QEvent::MouseButtonPress
            && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            auto* widget = qobject_cast<QWidget*>(watched);
            // The native handle is null until the window has been created; the press is then
            // consumed without a move.
            if (widget && widget->window()->windowHandle())
                widget->window()->windowHandle()->startSystemMove();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

void makeWindowDragArea(QWidget* area)
{
    area->installEventFilter(new DragFilter(area));
}

WindowButtons::WindowButtons(QWidget* parent)
    : QWidget(parent),
      _minimise(windowButton(this, "minimise")),
      _maximise(windowButton(this, "maximise")),
      _close(windowButton(this, "close"))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(_minimise);
    layout->addWidget(_maximise);
    layout->addWidget(_close);
    connect(_minimise, &QToolButton::clicked, this, &WindowButtons::_toggleMinimised);
    connect(_maximise, &QToolButton::clicked, this, &WindowButtons::_toggleMaximised);
    connect(_close, &QToolButton::clicked, this, [this] { window()->close(); });
    _rebuild();
}

void WindowButtons::showEvent(QShowEvent* event)
{
    // The window is known only once the bar sits in it; installing again keeps one.
    if (window() != this)
        window()->installEventFilter(this);
    // The constructor's icons were made before the final window was known; its maximised state and
    // pixel ratio are read again here.
    _rebuild();
    QWidget::showEvent(event);
}

void WindowButtons::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        _rebuild();
    QWidget::changeEvent(event);
}

bool WindowButtons::eventFilter(QObject* watched, QEvent* event)
{
    // The window has its new state by the time this event is sent, so _rebuild() reads the right
    // one. Comparing with window() ignores a former window that still carries the filter after the
    // buttons moved to another.
    if (watched == window() && event->type() == QEvent::WindowStateChange)
        _rebuild();
    return QWidget::eventFilter(watched, event);
}

void WindowButtons::_rebuild()
{
    const l10n::AppL10n& t = l10n::AppL10n::of();
    const bool maximised = window()->isMaximized();
    const QColor ink = palette().color(QPalette::WindowText);
    const qreal dpr = devicePixelRatioF();
    _minimise->setIcon(glyphIcon(Glyph::minimise, ink, dpr));
    _maximise->setIcon(glyphIcon(maximised ? Glyph::restore : Glyph::maximise, ink, dpr));
    _close->setIcon(glyphIcon(Glyph::close, ink, dpr));
    _minimise->setToolTip(t.windowMinimize());
    _maximise->setToolTip(maximised ? t.windowRestore() : t.windowMaximize());
    _close->setToolTip(t.windowClose());
}

void WindowButtons::_toggleMinimised()
{
    QWidget* w = window();
    if (w->isMinimized())
        w->showNormal();
    else
        w->showMinimized();
}

void WindowButtons::_toggleMaximised()
{
    QWidget* w = window();
    if (w->isMaximized())
        w->showNormal();
    else
        w->showMaximized();
    // Updates the icon and tooltip at once, without relying on the filter alone.
    _rebuild();
}

}  // namespace shell
