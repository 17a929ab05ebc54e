/*
 * Asks yes-or-no questions in a pop-up, in three ways that share _build for the texts and the
 * confirm action. open suspends its caller until the overlay closes or is destroyed, ask runs a
 * callback after closing, and askWhileOpen keeps the question up while a task runs. A null anchor
 * or a pop-up that could not be shown means no question: the answer is false or the returned
 * pointer null.
 */
#include "ui/components/confirm_dialog.h"

#include "base/async.h"
#include "base/l10n/gen/app_l10n.h"
#include "base/l10n/language_follower.h"
#include "ui/components/modal_overlay.h"
#include "ui/components/popup_wrap.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include <qcoro/qcorosignal.h>

#include <memory>

namespace client {
namespace {

const char* const kObjectName = "confirmDialog";
constexpr QRgb kDangerInk = 0xffe5484d;

// Carries the answer out of the closed pop-up, queued, so the asker resumes from the
// event loop rather than inside a click or a destructor.
class Answer final : public QObject {
    Q_OBJECT
public:
    void give(bool yes)
    {
        // The first answer wins. A confirmed pop-up gives true on closed, and the later destroyed
        // signal is ignored.
        if (_given)
            return;
        _given = true;
        // With this object as context, a queued call is dropped if the Answer is destroyed before
        // it runs.
        QMetaObject::invokeMethod(this, [this, yes] { Q_EMIT answered(yes); }, Qt::QueuedConnection);
    }

Q_SIGNALS:
    void answered(bool yes);

private:
    bool _given = false;
};

}  // namespace

namespace {

// Fills in all texts, at the start and again after a language change. An empty button text falls
// back to a translated default, where a dangerous request reads as a deletion.
void showTexts(PopupWrap* popup, QLabel* body, const ConfirmRequest& request)
{
    const l10n::AppL10n& t = l10n::AppL10n::of();
    popup->titleLabel()->setText(request.title);
    body->setText(request.message);
    QString confirmText = request.confirmText;
    if (confirmText.isEmpty())
        confirmText = request.danger ? t.deleteAction() : t.confirm();
    popup->confirmButton()->setText(confirmText);
    popup->cancelButton()->setText(request.cancelText.isEmpty() ? t.cancel() : request.cancelText);
}

}  // namespace

PopupWrap* ConfirmDialog::_build(const ConfirmRequest& request, std::function<void(PopupWrap* popup)> onConfirm)
{
    auto* body = new QLabel;
    body->setObjectName(QStringLiteral("confirmText"));
    body->setTextFormat(Qt::PlainText);
    body->setWordWrap(true);
    body->setContentsMargins(16, 16, 16, 8);
    // The confirm action is passed to the constructor before the pop-up's address is known, so it
    // reads it from this shared holder, filled right afterwards. The QPointer turns null if the
    // pop-up is deleted.
    auto self = std::make_shared<QPointer<PopupWrap>>();
    auto* popup = new PopupWrap(request.title, body, request.width, [self, onConfirm = std::move(onConfirm)] {
        if (PopupWrap* shown = *self)
            onConfirm(shown);
    });
    *self = popup;
    popup->setObjectName(QString::fromLatin1(kObjectName));
    showTexts(popup, body, request);
    l10n::onLanguageChange(body, [popup, body, request] {
        // Each change starts from a copy of the original request, so retranslate never works on an
        // earlier translation. Without retranslate, the title and message stay as given and only
        // default button texts change.
        ConfirmRequest now = request;
        if (now.retranslate)
            now.retranslate(now);
        showTexts(popup, body, now);
    });
    if (request.danger)
        popup->confirmButton()->setStyleSheet(QStringLiteral("color: %1;").arg(QColor(kDangerInk).name()));
    return popup;
}

QCoro::Task<bool> ConfirmDialog::open(QWidget* anchor, ConfirmRequest request)
{
    if (!anchor)
        co_return false;
    auto answer = std::make_unique<Answer>();
    // Shared by the confirm action and both overlay connections, which may run at different times;
    // it stays false unless Confirm is clicked.
    auto yes = std::make_shared<bool>(false);
    // The flag is set before closing, because the closed handler reads it to give the answer.
    PopupWrap* popup = _build(request, [yes](PopupWrap* shown) {
        *yes = true;
        closePopup(shown);
    });
    ModalOverlay* overlay = showPopup(anchor, popup, request.closeOnBackdrop);
    if (!overlay)
        co_return false;
    // The Answer belongs to the coroutine's frame, so it outlives the overlay and can be awaited
    // after the pop-up has gone. As the connections' context it also ends them when the frame
    // goes.
    Answer* out = answer.get();
    QObject::connect(overlay, &ModalOverlay::closed, out, [out, yes] { out->give(*yes); });
    // Gone with its window without a close.
    QObject::connect(overlay, &QObject::destroyed, out, [out, yes] { out->give(*yes); });
    const bool result = co_await qCoro(out, &Answer::answered);
    co_return result;
}

PopupWrap* ConfirmDialog::ask(QWidget* anchor, ConfirmRequest request, std::function<void()> onConfirm)
{
    if (!anchor)
        return nullptr;
    PopupWrap* popup = _build(request, [onConfirm = std::move(onConfirm)](PopupWrap* shown) {
        // The pop-up and this lambda go at the close; the answer runs from a copy, at
        // once, so what it starts is under way even if the asker goes next.
        const std::function<void()> answer = onConfirm;
        closePopup(shown);
        if (answer)
            answer();
    });
    // The pop-up is returned only if an overlay took it, so callers can test the pointer to see
    // whether the question is up.
    return showPopup(anchor, popup, true) ? popup : nullptr;
}

PopupWrap* ConfirmDialog::askWhileOpen(QWidget* anchor, ConfirmRequest request,
                                       std::function<QCoro::Task<>()> whileOpen)
{
    if (!anchor)
        return nullptr;
    PopupWrap* popup = _build(request, [whileOpen = std::move(whileOpen)](PopupWrap* shown) {
        // One run per question.
        if (!shown->confirmButton()->isEnabled())
            return;
        // The disabled button doubles as the mark that a run has begun, which the check above
        // reads.
        shown->confirmButton()->setEnabled(false);
        // The pop-up and the action are passed as parameters because a coroutine copies those into
        // its frame; captures would die with this local lambda.
        auto run = [](QPointer<PopupWrap> question, std::function<QCoro::Task<>()> action) -> QCoro::Task<> {
            co_await action();
            // Cancel can close the question while the action runs, so the pointer is checked after
            // the wait.
            if (question)
                closePopup(question);
        };
        launch(run(QPointer<PopupWrap>(shown), whileOpen), QStringLiteral("confirmation"));
    });
    return showPopup(anchor, popup, true) ? popup : nullptr;
}

PopupWrap* ConfirmDialog::shown(const QWidget* anchor)
{
    // Looks only at the topmost overlay, so a question covered by another overlay is not found.
    // The object name set in _build tells a confirmation from other PopupWrap content.
    ModalOverlay* top = ModalOverlay::topmost(anchor);
    auto* popup = top ? qobject_cast<PopupWrap*>(top->content()) : nullptr;
    return popup && popup->objectName() == QLatin1String(kObjectName) ? popup : nullptr;
}

}  // namespace client

#include "confirm_dialog.moc"
