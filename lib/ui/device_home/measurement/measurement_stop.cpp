#include "ui/device_home/measurement/measurement_stop.h"

#include "base/async.h"
#include "base/l10n/gen/app_l10n.h"
#include "base/l10n/language_follower.h"
#include "base/log.h"
#include "instrument/rpc/common/api_exception.h"
#include "instrument/rpc/wy_api_client.h"
#include "model/device_capabilities.h"
#include "services/app_services.h"
#include "services/latest_picture.h"
#include "state/wy_device_bloc.h"
#include "ui/components/popup_wrap.h"
#include "ui/components/toast.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include <memory>

namespace client {
namespace {

constexpr qreal kStopDialogWidth = 360;

// Without an attribute set there is no model to count cameras by: stop both a
// two-camera model could have.
constexpr int kCamerasWhenUnknown = 2;

QCoro::Task<> confirmStop(QPointer<QWidget> caller, QPointer<PopupWrap> dialog, QPointer<WyDeviceBloc> device,
                          AppServices& services)
{
    if (!device)
        co_return;
    const bool stopped = co_await stopMeasurement(caller.data(), *device, services);
    if (caller) {
        const l10n::AppL10n& t = l10n::AppL10n::of();
        showToast(caller, stopped ? t.measureSuccessful() : t.measureFailed(), services.clock(),
                  stopped ? ToastKind::success : ToastKind::failure);
    }
    if (dialog)
        closePopup(dialog);
}

}  // namespace

QCoro::Task<bool> stopMeasurement(QWidget* context, WyDeviceBloc& bloc, AppServices& services)
{
    const QPointer<QWidget> guard(context);
    WyApiClient& api = services.instrument();
    int cameras = kCamerasWhenUnknown;
    if (const std::optional<WyDeviceAttribute>& attribute = bloc.state().deviceAttribute)
        cameras = DeviceSpec::getCameraCount(attribute->model);
    else
        errorLog(QStringLiteral("_stopMeasurement: 获取视觉传感器数量失败"));
    try {
        for (int camera = 0; camera < cameras; ++camera) {
            const std::optional<ApiError> refused = co_await api.wyStopMeasure(camera);
            if (refused)
                co_return false;
            // Owned by the client, which lives for the run: the request goes even when
            // the view that stopped is gone by then.
            services.clock().schedule(kStopPictureDelayMs, &api, [&api, camera] {
                launch(getLatestPicture(api, camera), QStringLiteral("stopMeasurement.picture"));
            });
        }
    } catch (const Cancelled&) {
        throw;
    } catch (const std::exception&) {
        if (guard)
            showToast(guard, l10n::AppL10n::of().measureFailed(), services.clock(), ToastKind::failure);
        co_return false;
    }
    co_return true;
}

PopupWrap* stopMeasuring(QWidget* context, WyDeviceBloc& bloc, AppServices& services, bool isDebugging)
{
    if (!context)
        return nullptr;
    const l10n::AppL10n& t = l10n::AppL10n::of();
    using T = l10n::AppL10n;
    auto* question = new QLabel;
    l10n::liveText(question, &QLabel::setText, isDebugging ? &T::measureStopDebuggingQuestion : &T::measureStopQuestion);
    question->setObjectName(QStringLiteral("stopQuestion"));
    question->setTextFormat(Qt::PlainText);
    question->setWordWrap(true);
    question->setContentsMargins(16, 16, 16, 8);
    auto dialog = std::make_shared<QPointer<PopupWrap>>();
    const QPointer<QWidget> caller(context);
    const QPointer<WyDeviceBloc> device(&bloc);
    auto onConfirm = [dialog, caller, device, &services] {
        PopupWrap* popup = *dialog;
        // One stop per dialog: Confirm stays inactive while it runs.
        if (!popup || !popup->confirmButton()->isEnabled())
            return;
        popup->confirmButton()->setEnabled(false);
        launch(confirmStop(caller, popup, device, services), QStringLiteral("stopMeasuring"));
    };
    auto* popup = new PopupWrap(isDebugging ? t.measureStopDebugging() : t.measureStop(), question, kStopDialogWidth,
                                std::move(onConfirm));
    l10n::liveText(popup->titleLabel(), &QLabel::setText, isDebugging ? &T::measureStopDebugging : &T::measureStop);
    *dialog = popup;
    showPopup(context, popup);
    return popup;
}

}  // namespace client
