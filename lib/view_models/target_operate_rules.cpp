/*
 * Picks the operate bar's second action and runs the calibration-frame test.
 * testCalibrationFrame() sends the wyTest request, turns a refusal or an exception into a text and
 * then schedules the picture request, so success and failure share the same last step.
 */
#include "view_models/target_operate_rules.h"

#include "base/async.h"
#include "base/clock.h"
#include "base/log.h"
#include "instrument/rpc/common/api_error.h"
#include "instrument/rpc/wy_api_client.h"
#include "services/latest_picture.h"

#include <exception>

namespace client {

SecondAction secondActionFor(WyDeviceStatus status, bool calibrationMode)
{
    if (status == WyDeviceStatus::measuring)
        return SecondAction::stopMeasuring;
    if (status == WyDeviceStatus::testing)
        return SecondAction::stopTesting;
    return calibrationMode ? SecondAction::calibrationTest : SecondAction::batchTest;
}

Json calibrationTestRequest(qint64 cameraId, const DisplayRect& rect)
{
    Json target = Json::object();
    target["targetId"] = "calibration";
    target["roi"] = buildRoiFromReact(rect);
    Json camera = Json::object();
    camera["cameraId"] = cameraId;
    camera["targets"] = Json::array({target});
    Json params = Json::object();
    params["cameraTargets"] = Json::array({camera});
    Json request = Json::object();
    request["method"] = "wyTest";
    request["params"] = params;
    return request;
}

// Holds api and clock by reference across the wait, so both must outlive the coroutine.
QCoro::Task<std::optional<QString>> testCalibrationFrame(WyApiClient& api, Clock& clock, qint64 cameraId,
                                                         DisplayRect rect)
{
    std::optional<QString> failure;
    try {
        const HttpReply reply = co_await api.postRpc(calibrationTestRequest(cameraId, rect));
        // A refusal is no entered test mode, whatever else the reply says.
        if (const auto error = ApiError::tryFromResponse(reply))
            failure = error->message.value_or(reply.logText());
    } catch (const Cancelled&) {
        // Cancellation goes on to the caller: it is not logged as a failure, and no picture is
        // asked for.
        throw;
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (failure)
        debugLog(QStringLiteral("调试标定框失败-err: ") + *failure);
    WyApiClient* client = &api;
    const int shot = static_cast<int>(cameraId);
    // The lambda captures just the client pointer and the camera number, nothing from the
    // coroutine's frame, which may be gone when the timer fires.
    clock.schedule(kCalibrationPictureDelayMs, client,
                   [client, shot] { launch(getLatestPicture(*client, shot), QStringLiteral("picture")); });
    co_return failure;
}

}  // namespace client
