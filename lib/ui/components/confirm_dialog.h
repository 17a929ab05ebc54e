#pragma once

// The one two-button question of the app: a centre pop-up with a title, a message
// and Cancel beside Confirm (or a red "Delete" when dangerous). Only Confirm answers
// yes; Cancel, the close icon, a click beside it, Esc and the window going all
// answer no. The awaited answer arrives from the event loop after the pop-up closed,
// never from inside the click; the callback forms act at the Confirm click.
//
//   ConfirmRequest ask{title, text};
//   if (!co_await ConfirmDialog::open(this, ask) || !guard) co_return;

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>

class QWidget;

namespace client {

class PopupWrap;

struct ConfirmRequest {
    QString title;
    QString message;
    // Empty: "Confirm", or "Delete" when `danger`.
    QString confirmText;
    bool danger = false;
    qreal width = 360;
    // Empty: "Cancel".
    QString cancelText;
    // Run again on every language change while the question is open, to put its
    // texts in the new language; the default button texts follow by themselves.
    std::function<void(ConfirmRequest&)> retranslate;
    // False for a question only its buttons answer: a click beside it does nothing.
    bool closeOnBackdrop = true;
};

class ConfirmDialog final {
public:
    // Asks over the window of `anchor`; false at once without an anchor. Build the
    // request in a named variable: a braced temporary must not sit in a co_await.
    [[nodiscard]] static QCoro::Task<bool> open(QWidget* anchor, ConfirmRequest request);

    // The callback form: `onConfirm` runs on yes only, right after the pop-up closed.
    // Returns the question shown (null without an anchor), for an opener that closes it.
    static PopupWrap* ask(QWidget* anchor, ConfirmRequest request, std::function<void()> onConfirm);

    // A question whose yes acts with the pop-up still open: Confirm turns inactive,
    // `whileOpen` runs, then the pop-up closes. Leaving it any other way runs nothing
    // (and, once running, does not stop the action). Returns the question shown.
    static PopupWrap* askWhileOpen(QWidget* anchor, ConfirmRequest request, std::function<QCoro::Task<>()> whileOpen);

    // The question open over the window of `anchor` (the topmost one), null when
    // none is: what a test reads and answers through its buttons.
    [[nodiscard]] static PopupWrap* shown(const QWidget* anchor);

private:
    static PopupWrap* _build(const ConfirmRequest& request, std::function<void(PopupWrap* popup)> onConfirm);
};

}  // namespace client
