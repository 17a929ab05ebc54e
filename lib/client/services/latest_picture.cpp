/*
 * Requests a picture from the given camera and discards the reply. Failures are logged and
 * swallowed, so an awaiting caller cannot tell them from success.
 */
#include "client/services/latest_picture.h"

#include "client/api/common/api_exception.h"
#include "client/api/wy_api_client.h"
#include "client/common/clock.h"
#include "client/common/log.h"

#include <exception>

namespace client {

QCoro::Task<> getLatestPicture(WyApiClient& api, int cameraId)
{
    try {
        (void)co_await api.getLatestPicture(cameraId);
    } catch (const Cancelled&) {
        // Cancellation must reach the caller, not be logged as a failed fetch.
        throw;
    } catch (const std::exception& failure) {
        debugLog(QStringLiteral("获取图像失败:") + describeError(failure) + QStringLiteral(" , 摄像头 : ") +
                 QString::number(cameraId));
    }
}

}  // namespace client
