/*
 * Maps the instrument's state to the second button's action and carries that action out. The two
 * stops share one call and differ by a flag, the calibration test runs as a coroutine of its own,
 * and the batch test is left to the caller.
 */
#include "ui/target_manager/widgets/second_action.h"

#include "base/async.h"
#include "base/l10n/gen/app_l10n.h"
#include "services/app_services.h"
#include "state/wy_device_bloc.h"
#include "state/wy_device_state.h"
#include "ui/components/toast.h"
#include "ui/device_home/measurement/measurement_stop.h"

namespace client {

SecondAction secondActionOf(const WyDeviceState& state)
{
    const WyDeviceStatus status = state.deviceAttribute ? state.deviceAttribute->wyDeviceStatus : WyDeviceStatus();
    return secondActionFor(status, state.isFactoryCalibrationMode);
}

void runSecondAction(SecondAction action, QWidget* screen, WyDeviceBloc& device, AppServices& services,
                     const std::function<void()>& batchTest)
{
    const WyDeviceState& state = device.state();
    switch (action) {
    case SecondAction::stopMeasuring:
        stopMeasuring(screen, device, services, false);
        break;
    case SecondAction::stopTesting:
        stopMeasuring(screen, device, services, true);
        break;
    case SecondAction::calibrationTest:
        // The camera id and the frame are passed by value, so the running test keeps those of the
        // press even if the device state changes during it.
        launch(runCalibrationTest(screen, services, state.selectedCameraId, state.calibrationRect),
               QStringLiteral("calibration test"));
        break;
    case SecondAction::batchTest:
        // Called without a check: an empty std::function would throw here, so the caller has to
        // pass a real one.
        batchTest();
        break;
    }
}

QCoro::Task<> runCalibrationTest(QPointer<QWidget> screen, AppServices& services, qint64 cameraId, DisplayRect rect)
{
    const auto& t = l10n::AppL10n::of();
    Clock& clock = services.clock();
    // An empty result means success; a failure's text only selects the toast and isn't shown.
    const std::optional<QString> failure =
        co_await testCalibrationFrame(services.instrument(), clock, cameraId, rect);
    if (screen)
        showToast(screen, failure ? t.m7mCalibrationTestFailed() : t.m7mEnteredTesting(), clock,
                  failure ? ToastKind::failure : ToastKind::success);
}

}  // namespace client
