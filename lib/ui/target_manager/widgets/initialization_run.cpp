/*
 * Turns a start's plan into one request and its outcome on screen. The plan's refusal case returns
 * before anything is sent, so the dialog stays open for a correction. Otherwise the coroutine
 * waits for the reply, and the guarded screen pointer is tested again after the wait, because the
 * widget may have been destroyed meanwhile. The dialog is closed before the toast in both
 * outcomes.
 */
#include "ui/target_manager/widgets/initialization_run.h"

#include "base/async.h"
#include "base/clock.h"
#include "base/l10n/gen/app_l10n.h"
#include "base/log.h"
#include "instrument/rpc/m7/m7_wy_api_client.h"
#include "services/app_services.h"
#include "ui/components/toast.h"

#include <exception>

namespace client {

QCoro::Task<> runInitialization(AppServices& services, QPointer<QWidget> screen, initialization::InitPlan plan,
                                std::function<void()> closeDialog, std::function<void()> onAccepted)
{
    const auto& t = l10n::AppL10n::of();
    Clock& clock = services.clock();
    if (const auto* refusal = std::get_if<initialization::InitRefusal>(&plan)) {
        if (screen)
            showToast(screen, initialization::refusalText(*refusal), clock, ToastKind::failure);
        co_return;
    }
    // The refusal has returned above, so the plan can give up its request here; the log line needs
    // it before it is moved into the call.
    WyCalculateRefTargets720View request = std::get<WyCalculateRefTargets720View>(std::move(plan));
    debugLog(QStringLiteral("wyCalculateRefTargets720View-request: ") + request.toString());
    // Stays empty when a reply was dealt with inside the try, and so decides whether the closing
    // steps below run.
    std::optional<QString> failure;
    try {
        const M7WyApiClient api(services.instrument());
        const ResponseData reply = co_await api.wyCalculateRefTargets720View(std::move(request));
        debugLog(QStringLiteral("wyCalculateRefTargets720View-response: ") + reply.toString());
        const bool accepted = initialization::initializationAccepted(reply);
        if (!accepted)
            debugLog(QStringLiteral("初始化失败：") + reply.toString());
        if (!screen)
            co_return;
        closeDialog();
        if (accepted) {
            showToast(screen, t.m7iSuccessful(), clock, ToastKind::success);
            if (onAccepted)
                onAccepted();
        } else {
            showToast(screen, t.m7iInitFailedMsg(reply.msg), clock, ToastKind::failure);
        }
    } catch (const Cancelled&) {
        // A cancelled run passes on to whoever awaits it, without a toast and without closing the
        // dialog.
        throw;
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!failure)
        co_return;
    debugLog(QStringLiteral("初始化失败:") + *failure);
    if (!screen)
        co_return;
    closeDialog();
    showToast(screen, t.m7iInitFailed(), clock, ToastKind::failure);
}

}  // namespace client
