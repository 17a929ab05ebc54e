// Starting a calibration: the confirmation, stopping a test, waiting for an idle
// instrument, the busy question, the checks of the two texts and the start.

#include "ui/target_manager/widgets/factory_tab.h"

#include "base/async.h"
#include "base/clock.h"
#include "base/l10n/gen/app_l10n.h"
#include "base/user_text.h"
#include "instrument/rpc/wy_api_client.h"
#include "model/device_capabilities.h"
#include "services/latest_picture.h"
#include "state/wy_device_bloc.h"
#include "ui/components/confirm_dialog.h"
#include "ui/components/modal_overlay.h"
#include "ui/components/popup_wrap.h"
#include "ui/components/toast.h"
#include "ui/target_manager/widgets/bottom_bar.h"
#include "view_models/factory_calibration_form.h"

#include <QLineEdit>
#include <QPushButton>

namespace client {
namespace {

constexpr qreal kDialogWidth = 400;

}  // namespace

void FactoryTab::askStart()
{
    // The mode is read from the holder, not from the button, so a holder that has left calibration
    // mode meanwhile stops the start here.
    if (_busy || !_device || !_device->state().isFactoryCalibrationMode)
        return;
    const l10n::AppL10n& t = l10n::AppL10n::of();
    QPointer<FactoryTab> guard(this);
    const ConfirmRequest ask{t.factoryStart(), t.factoryStartQuestion(), t.factoryConfirm(), false, kDialogWidth};
    // The answer may come long after the question: the tab can be gone or another action can have
    // set the busy flag by then, so both are tested again before the flag is taken.
    PopupWrap* question = ConfirmDialog::ask(this, ask, [guard] {
        if (guard && !guard->_busy) {
            guard->_setBusy(true);
            launch(_runStart(guard), QStringLiteral("factory calibration start"));
        }
    });
    _dialog = ModalOverlay::holding(question);
}

// Static, with a guarded pointer, because the coroutine can outlast the tab. The flag taken by
// askStart stays set through every wait and is given back on the ways out that still have a tab:
// _checkAndSend, the answer to the busy question, or _failed.
QCoro::Task<> FactoryTab::_runStart(QPointer<FactoryTab> tab)
{
    WyApiClient& api = tab->_api;
    Clock& clock = tab->_clock;
    try {
        if (tab->_deviceStatus() == WyDeviceStatus::testing) {
            const int cameras = DeviceSpec::getCameraCount(tab->_model());
            for (int camera = 0; camera < cameras; ++camera) {
                // This request is not bound to the tab, unlike the sleep below, so the pointer
                // must be tested after each await before anything of the tab is used.
                const std::optional<ApiError> refused = co_await api.wyStopMeasure(camera);
                if (!tab)
                    co_return;
                // A refusal ends the stop requests but not the start: the wait for idle below
                // still decides how it goes on.
                if (refused) {
                    showToast(tab, l10n::AppL10n::of().factoryStopTestFailed(), clock, ToastKind::failure);
                    break;
                }
            }
        }
        // The status is the holder's current one at every look.
        for (int check = 0; check < kIdleChecks && tab->_deviceStatus() != WyDeviceStatus::idle; ++check)
            co_await clock.sleep(kIdleWaitMs, tab.data());
        // With 3 checks of 1500 ms the wait lasts at most 4500 ms, and this is a fourth look,
        // after the last sleep. An instrument idle at the first look is not waited for at all.
        if (tab->_deviceStatus() != WyDeviceStatus::idle) {
            tab->_askBusy();
            co_return;
        }
        tab->_checkAndSend();
    } catch (const Cancelled&) {
        // The tab is being destroyed (or the run's client is gone): touch nothing.
    } catch (const std::exception& e) {
        if (tab)
            tab->_failed(userText(e));
    }
}

void FactoryTab::_askBusy()
{
    const l10n::AppL10n& t = l10n::AppL10n::of();
    const ConfirmRequest ask{t.factoryDeviceBusy(), t.factoryDeviceBusyQuestion(), t.factoryAgreeAndContinue(), false,
                             kDialogWidth};
    // Any answer but yes ends the wait; yes hands over to _checkAndSend.
    launch(this, ConfirmDialog::open(this, ask), QStringLiteral("factory busy question"), [this](bool yes) {
        if (yes)
            _checkAndSend();
        else
            _setBusy(false);
    });
    _dialog = ModalOverlay::holding(ConfirmDialog::shown(this));
}

void FactoryTab::_checkAndSend()
{
    const l10n::AppL10n& t = l10n::AppL10n::of();
    // Given back first, so that each early return below leaves the tab ready for another try.
    // Nothing is awaited from here on, so no second action can slip in before the event is sent.
    _setBusy(false);
    const std::optional<double> distance = readCalibrationDistance(_distance->text());
    if (!distance) {
        showToast(this, t.factoryDistanceRange(), _clock, ToastKind::failure);
        return;
    }
    const std::optional<qint64> focalLength = readFocalLength(_focalLength->text());
    if (!focalLength) {
        showToast(this, t.factoryFocalLengthError(), _clock, ToastKind::failure);
        return;
    }
    if (!_device)
        return;
    // Only the distance and the focal length come from the tab; the camera and the other values
    // are those the holder has at this moment.
    const FactoryCalibration calibration = _device->state().factoryCalibration->copyWith(
        {.actualMeasureDistance = *distance, .focalLength = *focalLength});
    _device->add(StartFactoryCalibration{calibration});
    showBottomBar(this, t.factoryInProgress(), BottomBarKind::progress, kProgressBarMs, _clock);
    // Copied out of the tab so that the scheduled call captures no part of it.
    WyApiClient* api = &_api;
    const int camera = static_cast<int>(calibration.cameraId);
    // Not tied to the tab: the picture is still asked when the tab has gone (the
    // client belongs to the run).
    _clock.schedule(kPictureDelayMs, [api, camera] {
        launch(getLatestPicture(*api, camera), QStringLiteral("factory calibration picture"));
    });
}

void FactoryTab::_failed(const QString& error)
{
    _setBusy(false);
    showBottomBar(this, l10n::AppL10n::of().factoryStartFailed(error), BottomBarKind::failure, kFailureBarMs, _clock);
}

}  // namespace client
