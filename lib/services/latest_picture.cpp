/*
 * Awaits one picture request, discards its answer and logs a failure instead of raising it.
 */
#include "services/latest_picture.h"

#include "base/clock.h"
#include "base/log.h"
#include "instrument/rpc/common/api_exception.h"
#include "instrument/rpc/wy_api_client.h"

#include <exception>

namespace client {

QCoro::Task<> getLatestPicture(WyApiClient& api, int cameraId)
{
    try {
        (void)co_await api.getLatestPicture(cameraId);
    } catch (const Cancelled&) {
        // Caught ahead of the general handler so that a cancellation is passed on, not logged.
        throw;
    } catch (const std::exception& failure) {
        debugLog(QStringLiteral("获取图像失败:") + describeError(failure) + QStringLiteral(" , 摄像头 : ") +
                 QString::number(cameraId));
    }
}

}  // namespace client
