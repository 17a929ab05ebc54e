/*
 * Stops the instrument's cameras one after the other, either directly through stopMeasurement or
 * after a question asked by stopMeasuring. The dialog's confirm action runs confirmStop, which
 * awaits the same stopMeasurement and reports its result. Widgets and holder are kept as QPointers
 * wherever they are used after a wait.
 */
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
#include "ui/components/confirm_dialog.h"
#include "ui/components/toast.h"

#include <QPointer>

namespace client {
namespace {

constexpr qreal kStopDialogWidth = 360;

// Without an attribute set there is no model to count cameras by: stop both a
// two-camera model could have.
constexpr int kCamerasWhenUnknown = 2;

// The pointers are taken by value, so the coroutine's frame owns them and can test them after the
// await. If the holder went while the dialog was open, this ends without a message.
QCoro::Task<> confirmStop(QPointer<QWidget> caller, QPointer<WyDeviceBloc> device, AppServices& services)
{
    if (!device)
        co_return;
    const bool stopped = co_await stopMeasurement(caller.data(), *device, services);
    if (caller) {
        const l10n::AppL10n& t = l10n::AppL10n::of();
        showToast(caller, stopped ? t.measureSuccessful() : t.measureFailed(), services.clock(),
                  stopped ? ToastKind::success : ToastKind::failure);
    }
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
            // What was done before stays done: if camera 1 refuses, camera 0 remains stopped and
            // its picture request still runs, though the result is false.
            if (refused)
                co_return false;
            // Owned by the client, which lives for the run: the request goes even when
            // the view that stopped is gone by then.
            services.clock().schedule(kStopPictureDelayMs, &api, [&api, camera] {
                launch(getLatestPicture(api, camera), QStringLiteral("stopMeasurement.picture"));
            });
        }
    } catch (const Cancelled&) {
        // Passed on, so that a cancelled run is not reported as a failed stop.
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
    ConfirmRequest ask;
    ask.width = kStopDialogWidth;
    // isDebugging is captured by value, because the request may use this function again after
    // stopMeasuring has returned.
    ask.retranslate = [isDebugging](ConfirmRequest& r) {
        const l10n::AppL10n& t = l10n::AppL10n::of();
        r.title = isDebugging ? t.measureStopDebugging() : t.measureStop();
        r.message = isDebugging ? t.measureStopDebuggingQuestion() : t.measureStopQuestion();
    };
    // Fills in title and message for the first display.
    ask.retranslate(ask);
    const QPointer<QWidget> caller(context);
    const QPointer<WyDeviceBloc> device(&bloc);
    // Returns at once with the dialog open, so the captures must outlast this call; both pointers
    // turn null if their object goes.
    return ConfirmDialog::askWhileOpen(context, ask, [caller, device, &services] {
        return confirmStop(caller, device, services);
    });
}

}  // namespace client
