/*
 * Asks for the latest picture of some or all cameras once a delay has passed on the clock. The
 * variants differ in when the cameras are fixed: at the call, or when the timer fires. Each
 * request is launched on its own, with no result handed back to the caller.
 */
#include "ui/target_manager/t8l/t8l_pictures.h"

#include "base/async.h"
#include "base/clock.h"
#include "instrument/rpc/wy_api_client.h"
#include "model/device_capabilities.h"
#include "services/latest_picture.h"
#include "state/wy_device_state.h"

namespace client::t8l {

int cameraCountOrTwo(const WyDeviceState& state)
{
    return state.deviceAttribute ? DeviceSpec::getCameraCount(state.deviceAttribute->model) : 2;
}

void requestPicturesLater(WyApiClient& api, Clock& clock, qint64 delayMs, QList<int> cameras)
{
    WyApiClient* client = &api;
    // The client is also given to the clock as the timer's owner, which ties the request to its
    // lifetime.
    clock.schedule(delayMs, client, [client, cameras] {
        for (int camera : cameras)
            launch(getLatestPicture(*client, camera), QStringLiteral("picture"));
    });
}

void requestAllPicturesLater(WyApiClient& api, Clock& clock, qint64 delayMs, int count)
{
    QList<int> cameras;
    for (int camera = 0; camera < count; ++camera)
        cameras << camera;
    requestPicturesLater(api, clock, delayMs, std::move(cameras));
}

void requestAllPicturesLater(WyApiClient& api, Clock& clock, qint64 delayMs, std::function<int()> count)
{
    WyApiClient* client = &api;
    // `count` is called only when the delay is over, so it must not be empty and whatever it
    // captured must still be alive then.
    clock.schedule(delayMs, client, [client, count = std::move(count)] {
        const int cameras = count();
        for (int camera = 0; camera < cameras; ++camera)
            launch(getLatestPicture(*client, camera), QStringLiteral("picture"));
    });
}

}  // namespace client::t8l
