/*
 * Opens the device in one coroutine: the device is checked, its row stored, the caller's callback
 * asked, the RPC client aimed at the cloud id, and then the screen pushed. A step that refuses
 * ends the run, so a rejected device leaves the client's target as it was.
 */
#include "ui/device_home/open_cloud_instrument.h"

#include "base/async.h"
#include "base/l10n/gen/app_l10n.h"
#include "base/log.h"
#include "instrument/rpc/wy_api_client.h"
#include "services/app_services.h"
#include "ui/components/failure_report.h"
#include "ui/components/toast.h"
#include "ui/shell/screen_factory.h"

#include <QWidget>

namespace client {

QCoro::Task<> openCloudInstrument(QWidget* from, AppServices& services, CloudInstrument device, SavedRowMode mode,
                                  QString logPrefix, std::function<bool()> beforeOpen)
{
    const LifeGuard guard(from);
    const auto& t = l10n::AppL10n::of();
    try {
        const AppPaths paths(services.roots());
        const auto accepted = acceptedCloudInstrument(device, paths);
        // A refused device gives false before `*accepted` is reached, so `stored` being true also
        // proves that `accepted` holds a value for the lines below.
        const bool stored =
            accepted && co_await storeCloudInstrument(services.deviceRepository(), paths, *accepted, mode);
        if (!guard)
            co_return;
        if (!stored) {
            showToast(from, t.cloudInstrumentUnknown(), services.clock());
            co_return;
        }
        if (beforeOpen && !beforeOpen())
            co_return;
        services.instrument().setDeviceUuid(accepted->cloudId);
        shell::ScreenInputs inputs;
        inputs.json["deviceId"] = str(accepted->serial);
        (void)co_await shell::screensFor(from).open(from, kDeviceOverviewScreen, std::move(inputs));
    } catch (const Cancelled&) {
        // Cancellation goes on to the awaiting code without a log entry or a toast.
        throw;
    } catch (const std::exception& e) {
        logFailure(logPrefix, e, WithStack::no);
        if (guard)
            showFailureToast(from, t.cloudInstrumentOpenFailed(), e, services.clock());
    }
}

}  // namespace client
