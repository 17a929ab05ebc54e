/*
 * Provides the parts of a self-drawn title bar: three buttons that minimise, maximise and close
 * the window holding them, and a filter that lets a widget drag its window. The bar learns the
 * window's state by filtering its events from the first show on. State, language and palette
 * changes all end in one refresh that sets icons and tool tips.
 */
#include "src/navigation/window_buttons.h"

#include "src/l10n/gen/app_l10n.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QStyle>
#include <QToolButton>
#include <QWindow>

namespace shell {
namespace {

// The three buttons share an object name and differ by the "role" property. Without a focus
// policy, a click leaves the keyboard focus where it was.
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

class DragFilter final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Double clicks are swallowed, so the watched widget never acts on them.
        if (event->type() == QEvent::MouseButtonDblClick)
            return true;
        if (event->type() == QEvent::MouseButtonPress
            && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            auto* widget = qobject_cast<QWidget*>(watched);
            // The native window is null until the top-level widget has been created, hence the
            // check; a left press is consumed either way, while other buttons still reach the
            // widget.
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
    // The filter is a child of the area and is deleted with it.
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
    _rebuild();
    QWidget::showEvent(event);
}

void WindowButtons::changeEvent(QEvent* event)
{
    // Tool tips are translated text and icons come from the style, so both are fetched anew.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        _rebuild();
    QWidget::changeEvent(event);
}

bool WindowButtons::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window() && event->type() == QEvent::WindowStateChange)
        _rebuild();
    return QWidget::eventFilter(watched, event);
}

void WindowButtons::_rebuild()
{
    const AppL10n& t = AppL10n::of();
    // Until the bar is put into a window, window() is the bar itself; showEvent refreshes again
    // with the real one.
    const bool maximised = window()->isMaximized();
    QStyle* s = style();
    _minimise->setIcon(s->standardIcon(QStyle::SP_TitleBarMinButton));
    _maximise->setIcon(s->standardIcon(maximised ? QStyle::SP_TitleBarNormalButton : QStyle::SP_TitleBarMaxButton));
    _close->setIcon(s->standardIcon(QStyle::SP_TitleBarCloseButton));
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
    // Shows the new icon at once, besides the refresh that the window's state event brings.
    _rebuild();
}

}  // namespace shell
