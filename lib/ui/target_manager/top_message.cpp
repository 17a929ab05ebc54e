/*
 * Shows a label as a direct child of a window, keeps it centred at the top while the window
 * resizes, and hides and deletes it when its time is up. showTopMessage retires the message found
 * by shownTopMessage before it makes a new one.
 */
#include "ui/target_manager/top_message.h"

#include <QEvent>

#include <algorithm>

namespace client {
namespace {

constexpr int kTopInset = 12;
constexpr int kMaxWidth = 480;
constexpr int kSideMargin = 16;

}  // namespace

TopMessage::TopMessage(const QString& text, QWidget* window, Clock& clock) : QLabel(window)
{
    setObjectName(QStringLiteral("topMessage"));
    // Clicks go through to the widgets underneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setAlignment(Qt::AlignCenter);
    setText(text);
    setStyleSheet(QStringLiteral("QLabel#topMessage { background: #E8F1FD; color: #1F5FAF; border: 1px solid #B6D0F5;"
                                 " border-radius: 6px; padding: 10px 16px; }"));
    // A child gets no event of its own when its parent resizes, so the window is watched.
    window->installEventFilter(this);
    _place();
    raise();
    show();
    clock.schedule(kTopMessageMs, this, [this] {
        hide();
        deleteLater();
    });
}

bool TopMessage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        _place();
    return QLabel::eventFilter(watched, event);
}

void TopMessage::_place()
{
    const QWidget* window = parentWidget();
    // A window 1000 wide gives 480 at x 260, one 400 wide gives 368, and a very narrow one still
    // gives 80.
    const int width = std::min(kMaxWidth, std::max(80, window->width() - 2 * kSideMargin));
    const int height = std::max(heightForWidth(width), sizeHint().height());
    setGeometry((window->width() - width) / 2, kTopInset, width, height);
}

TopMessage* showTopMessage(QWidget* anchor, const QString& text, Clock& clock)
{
    if (!anchor)
        return nullptr;
    QWidget* window = anchor->window();
    if (TopMessage* before = shownTopMessage(window)) {
        // Deletion waits for the event loop; hiding now makes shownTopMessage skip the old message
        // at once.
        before->hide();
        before->deleteLater();
    }
    return new TopMessage(text, window, clock);
}

TopMessage* shownTopMessage(const QWidget* anchor)
{
    if (!anchor)
        return nullptr;
    for (TopMessage* message : anchor->window()->findChildren<TopMessage*>(Qt::FindDirectChildrenOnly)) {
        // isHidden() is used because isVisible() would also be false while the window itself is
        // not shown.
        if (!message->isHidden())
            return message;
    }
    return nullptr;
}

}  // namespace client
