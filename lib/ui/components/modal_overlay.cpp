/*
 * Lays a dimmed child widget over a whole window, lets a placement rule position the content in
 * it, and reports what it was closed with. A backdrop click, Esc and closeSheet() end in close(),
 * which stores the result, hides the overlay, emits closed() and leaves deletion to the event
 * loop. finished() turns that signal, or the overlay's destruction, into the resumption of a
 * waiting coroutine.
 */
#include "ui/components/modal_overlay.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <coroutine>
#include <memory>
#include <optional>

namespace client {
namespace {

// One for the application: Esc reaches the focus widget, which may sit outside the
// overlay (or be none), so it is caught on its way there.
class EscapeCloser final : public QObject {
public:
    static void install()
    {
        static EscapeCloser* closer = nullptr;
        if (!closer && qApp) {
            closer = new EscapeCloser(qApp);
            qApp->installEventFilter(closer);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        auto* widget = qobject_cast<QWidget*>(watched);
        if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier || !widget)
            return false;
        // The search covers only the window the key was typed in. closeOnBackdrop is not asked, so
        // Esc also closes an overlay that ignores backdrop clicks.
        ModalOverlay* top = ModalOverlay::topmost(widget);
        if (!top)
            return false;
        event->accept();
        // The override only claims the key, so no shortcut fires; the press answers.
        if (type == QEvent::KeyPress)
            top->close();
        return true;
    }

private:
    using QObject::QObject;
};

}  // namespace

ModalOverlay::ModalOverlay(QWidget* window, QWidget* content, Placement placement, bool closeOnBackdrop)
    : QWidget(window), _content(content), _placement(std::move(placement)), _closeOnBackdrop(closeOnBackdrop)
{
    setObjectName(QStringLiteral("modalOverlay"));
    EscapeCloser::install();
    // setParent() hands the content to the overlay and hides it, which is why show() follows
    // below.
    content->setParent(this);
    window->installEventFilter(this);
    setGeometry(window->rect());
    relayout();
    content->show();
    // raise() makes this the last child of the window, the order topmost() relies on.
    raise();
    show();
    content->setFocus();
}

ModalOverlay* ModalOverlay::open(QWidget* anchor, QWidget* content, Placement placement, bool closeOnBackdrop)
{
    // On null nothing is created and the content still belongs to the caller.
    if (!anchor || !content)
        return nullptr;
    return new ModalOverlay(anchor->window(), content, std::move(placement), closeOnBackdrop);
}

ModalOverlay* ModalOverlay::holding(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        // The nearest overlay decides: once it is closing the answer is null, so a second
        // closeSheet() from the same content returns false.
        if (auto* overlay = qobject_cast<ModalOverlay*>(const_cast<QWidget*>(w)))
            return overlay->_closing ? nullptr : overlay;
    }
    return nullptr;
}

ModalOverlay* ModalOverlay::topmost(const QWidget* anchor)
{
    if (!anchor)
        return nullptr;
    ModalOverlay* top = nullptr;
    // Children are listed in stacking order, the topmost last.
    for (QObject* child : anchor->window()->children()) {
        auto* overlay = qobject_cast<ModalOverlay*>(child);
        if (overlay && !overlay->_closing)
            top = overlay;
    }
    return top;
}

void ModalOverlay::relayout()
{
    if (_content)
        _content->setGeometry(_placement(size(), _content));
}

void ModalOverlay::close(const QVariant& result)
{
    if (_closing)
        return;
    // Set before the signal, so a close() made by a closed() listener returns at once and the
    // first result stands. The result is stored early too, because finished() reads it during the
    // signal.
    _closing = true;
    _result = result;
    hide();
    Q_EMIT closed();
    // Later: the close may come from a click inside the content.
    deleteLater();
}

bool ModalOverlay::event(QEvent* event)
{
    // The content's size hint changed (Qt posts this to a parent without a layout).
    if (event->type() == QEvent::LayoutRequest)
        relayout();
    return QWidget::event(event);
}

bool ModalOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        relayout();
    }
    return QWidget::eventFilter(watched, event);
}

void ModalOverlay::keyPressEvent(QKeyEvent* event)
{
    // Unhandled keys of the content come up here.
    if (_closeOnBackdrop && event->key() == Qt::Key_Escape) {
        event->accept();
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

namespace {

// Shared by the two signal connections and the awaiter. Whichever signal comes first sets the
// result; later calls of end() do nothing.
struct Finish {
    std::optional<QVariant> result;
    std::coroutine_handle<> waiting;
    QMetaObject::Connection closed;
    QMetaObject::Connection destroyed;

    void end(const QVariant& value)
    {
        if (result)
            return;
        result = value;
        QObject::disconnect(closed);
        QObject::disconnect(destroyed);
        // The handle is cleared before resuming, so it can't be resumed twice. It is null when
        // nobody awaits yet; await_ready() then finds the result.
        if (auto handle = std::exchange(waiting, {}))
            handle.resume();
    }
};

struct FinishAwaiter {
    std::shared_ptr<Finish> finish;
    [[nodiscard]] bool await_ready() const { return finish->result.has_value(); }
    void await_suspend(std::coroutine_handle<> handle) { finish->waiting = handle; }
    [[nodiscard]] QVariant await_resume() const { return *finish->result; }
};

}  // namespace

// A QCoro task starts running when called, so the connections exist before the caller awaits and a
// close in between is kept. An overlay already closing gives its stored result without suspending.
QCoro::Task<QVariant> ModalOverlay::finished(ModalOverlay* overlay)
{
    auto finish = std::make_shared<Finish>();
    if (!overlay || overlay->_closing) {
        finish->result = overlay ? overlay->_result : QVariant();
    } else {
        finish->closed = connect(overlay, &ModalOverlay::closed, overlay,
                                 [finish, overlay] { finish->end(overlay->_result); });
        // When destroyed() is emitted the ModalOverlay part is already gone, so this lambda
        // doesn't touch the overlay and ends with an empty result.
        finish->destroyed = connect(overlay, &QObject::destroyed, [finish] { finish->end({}); });
    }
    FinishAwaiter closing{finish};
    co_return co_await closing;
}

void ModalOverlay::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}

void ModalOverlay::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    // A release the content ignored also arrives here, in the overlay's coordinates; the geometry
    // test keeps it from closing.
    if (_closeOnBackdrop && event->button() == Qt::LeftButton && _content
        && !_content->geometry().contains(event->position().toPoint()))
        close();
}

void ModalOverlay::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, 110));
}

ModalOverlay* showBottomSheet(QWidget* anchor, QWidget* sheet, double heightCap)
{
    auto place = [heightCap](const QSize& area, QWidget* content) {
        const int hinted = content->hasHeightForWidth() ? content->heightForWidth(area.width())
                                                        : content->sizeHint().height();
        // In an area of 400 × 800 with a cap of 0.9, a wanted height of 1000 becomes 720 with its
        // top at 80, and 300 stays 300 with its top at 500.
        const int wanted = std::max(hinted, content->minimumHeight());
        const int height = std::min(wanted, static_cast<int>(area.height() * heightCap));
        return QRect(0, area.height() - height, area.width(), height);
    };
    return ModalOverlay::open(anchor, sheet, place, true);
}

QCoro::Task<QVariant> openBottomSheet(QWidget* anchor, QWidget* sheet, double heightCap)
{
    ModalOverlay* overlay = showBottomSheet(anchor, sheet, heightCap);
    // Unlike showBottomSheet(), this takes the sheet over even when no overlay opens;
    // finished(nullptr) then completes at once with an empty value.
    if (!overlay)
        delete sheet;
    return ModalOverlay::finished(overlay);
}

bool closeSheet(const QWidget* inside, const QVariant& result)
{
    ModalOverlay* overlay = ModalOverlay::holding(inside);
    if (!overlay)
        return false;
    overlay->close(result);
    return true;
}

}  // namespace client
