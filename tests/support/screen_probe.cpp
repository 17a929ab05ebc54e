/*
 * Looks up what shows over a window, giving an empty string or null when nothing does.
 */
#include "support/screen_probe.h"

#include "ui/components/modal_overlay.h"
#include "ui/components/popup_wrap.h"
#include "ui/components/toast.h"

namespace support {

QString toastText(const QWidget& window)
{
    const client::Toast* t = client::shownToast(&window);
    return t ? t->text() : QString();
}

QWidget* overlayContent(const QWidget& window)
{
    client::ModalOverlay* top = client::ModalOverlay::topmost(&window);
    return top && top->isVisible() ? top->content() : nullptr;
}

client::PopupWrap* shownPopup(const QWidget& window)
{
    // Null content casts to null too, so no overlay and another kind look alike.
    return qobject_cast<client::PopupWrap*>(overlayContent(window));
}

}  // namespace support
