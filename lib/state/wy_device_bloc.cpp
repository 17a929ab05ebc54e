/*
 * Keeps the state of one instrument and changes it by events: add() passes an event to the _on()
 * overload for its type, and the handlers emit changed copies of the state. Some handlers are
 * coroutines that wait for the repository; the others finish at once. Attributes come from the
 * repository, its cache or the heartbeat's UpdateDeviceAttributes, and the factory calibration is
 * taken from them for the selected camera. A copy keeps the error text only when it is passed
 * along, so the order of emits matters wherever an error is reported.
 */
#include "state/wy_device_bloc.h"

#include "base/async.h"
#include "base/l10n/gen/app_l10n.h"
#include "base/log.h"
#include "instrument/rpc/common/api_exception.h"
#include "instrument/rpc/wy_api_client.h"
#include "model/scale_converter.h"
#include "store/wy_device_repository.h"

namespace client {
namespace {

// Uses the resolution ScaleConverter holds at the moment of the call, which WebSocketBloc sets
// from the instrument's model. The same rectangle can therefore give another ROI after the model
// becomes known.
ROI atDeviceResolution(const DisplayRect& rect)
{
    return ScaleConverter::scaleRectToOriginalROI(rect, ScaleConverter::deviceResolution());
}

}  // namespace

WyDeviceBloc::WyDeviceBloc(QString deviceId, QString ipAddress, WyDeviceRepository& repository, WyApiClient& api,
                           QObject* parent)
    : Bloc(WyDeviceState(std::move(deviceId), std::move(ipAddress)), parent), _repository(repository), _api(api)
{
}

void WyDeviceBloc::add(WyDeviceEvent event)
{
    _dispatch(event, [this](auto&& e) { return _on(std::forward<decltype(e)>(e)); });
}

// Returns the model already held, else asks the instrument. An empty held model counts as unknown.
// A failed request or an answer without a string at data.model gives an empty string, and a
// fetched model is not put into the state.
QCoro::Task<QString> WyDeviceBloc::getDeviceModel()
{
    if (state().deviceAttribute && !state().deviceAttribute->model.isEmpty())
        co_return state().deviceAttribute->model;
    try {
        const HttpReply reply = co_await _api.getDeviceProfile();
        const Json& body = reply.body;
        if (body.is_object() && body.contains("data") && body["data"].is_object()) {
            const Json& data = body["data"];
            if (data.contains("model") && data["model"].is_string())
                co_return qs(data["model"].get<std::string>());
        }
    } catch (const Cancelled&) {
        throw;
    } catch (const std::exception& e) {
        debugLog(QStringLiteral("getDeviceModel-failed: ") + describeError(e));
    }
    co_return QString();
}

QCoro::Task<> WyDeviceBloc::_on(LoadDeviceAttributes)
{
    _emit(state().copyWith({.isLoading = true}));
    std::optional<WyDeviceAttribute> loaded;
    try {
        loaded = co_await _wait(_repository.getDeviceAttributes(state().deviceId));
    } catch (const Cancelled&) {
        throw;
    } catch (const std::exception&) {
        // The previous attributes stay; only the flag is reset.
    }
    // A failed load and one that found nothing end alike: the loading flag goes off and the old
    // attributes stay.
    if (!loaded) {
        _emit(state().copyWith({.isLoading = false}));
        co_return;
    }
    WyDeviceState::Changes changes{.deviceAttribute = *loaded, .isLoading = false};
    // The state is read again after the wait, so a camera selected during the load gets its own
    // calibration.
    changes.factoryCalibration = WyDeviceState::calibrationOf(*loaded, state().selectedCameraId);
    _emit(state().copyWith(std::move(changes)));
}

QCoro::Task<> WyDeviceBloc::_on(LoadDeviceAttributesFromCache)
{
    auto cached = co_await _wait(_repository.getCachedDeviceAttribute(state().deviceId));
    // An empty cache leaves the state untouched.
    if (cached)
        _emit(state().copyWith({.deviceAttribute = std::move(*cached)}));
}

void WyDeviceBloc::_on(const UpdateDeviceAttributes& event)
{
    _emit(state().copyWith({.isLoading = true}));
    // Caching runs on its own, so the new attributes show without waiting for the store.
    launch(_repository.cacheDeviceAttribute(event.attribute.wyID, event.attribute), QStringLiteral("cacheDeviceAttribute"));
    // The factory calibration is not taken from the new attributes here, unlike in
    // LoadDeviceAttributes, so the heartbeat's regular updates do not undo a rectangle being
    // moved.
    _emit(state().copyWith({.deviceAttribute = event.attribute, .isLoading = false}));
}

void WyDeviceBloc::_on(const UpdateFactoryCalibrationMode& event)
{
    debugLog(QStringLiteral("UpdateFactoryCalibrationModeChange: ") + (event.on ? QStringLiteral("true") : QStringLiteral("false")));
    WyDeviceState next = state().copyWith({.isFactoryCalibrationMode = event.on});
    debugLog(QStringLiteral("newState===>: ") + next.toString());
    _emit(std::move(next));
}

void WyDeviceBloc::_on(const CalibrationRectChanged& event)
{
    const FactoryCalibration moved = state().factoryCalibration->copyWith({.roi = atDeviceResolution(event.rect)});
    // The rectangle stays in display coordinates and the ROI in those of the instrument; one emit
    // carries both, so listeners do not see them out of step.
    _emit(state().copyWith({.calibrationRect = event.rect, .factoryCalibration = moved}));
}

void WyDeviceBloc::_on(const ReceivedWyDeviceStatusUpdate& event)
{
    // A status is only a part of the attributes; one arriving before them has nowhere to go and is
    // dropped.
    if (!state().deviceAttribute)
        return;
    debugLog(QStringLiteral("ReceivedWyDeviceStatusUpdate: ") + event.code);
    const WyDeviceStatus status = WyDeviceStatus::fromJson(event.code);
    debugLog(QStringLiteral("state newWyDeviceStatus: ") + status.toString());
    WyDeviceAttribute attribute = *state().deviceAttribute;
    attribute.wyDeviceStatus = status;
    _emit(state().copyWith({.deviceAttribute = std::move(attribute)}));
}

void WyDeviceBloc::_on(const SelectedCameraId& event)
{
    // The camera is announced first. Its calibration follows only when the attributes hold one;
    // otherwise the calibration shown before stays.
    _emit(state().copyWith({.selectedCameraId = event.cameraId}));
    if (!state().deviceAttribute)
        return;
    if (auto calibration = WyDeviceState::calibrationOf(*state().deviceAttribute, event.cameraId))
        _emit(state().copyWith({.factoryCalibration = std::move(*calibration)}));
}

void WyDeviceBloc::_on(const UpdateFactoryCalibration& event)
{
    _emit(state().copyWith({.factoryCalibration = event.calibration}));
}

QCoro::Task<> WyDeviceBloc::_on(StartFactoryCalibration event)
{
    _emit(state().copyWith({.isLoading = true}));
    debugLog(QStringLiteral("开始标定： "), state().factoryCalibration->toMap());
    // The ROI in the event is replaced by one worked out now from the rectangle on display, so it
    // matches the current resolution.
    const FactoryCalibration request = event.calibration.copyWith({.roi = atDeviceResolution(state().calibrationRect)});
    std::optional<QString> failure;
    try {
        const Json reply = co_await _wait(_repository.startFactoryCalibration(request));
        debugLog(QStringLiteral("Factory calibration started successfully: "), reply);
    } catch (const Cancelled&) {
        throw;
    } catch (const std::exception& e) {
        failure = describeError(e);
        debugLog(QStringLiteral("Error starting factory calibration: ") + *failure);
    }
    // The flag goes off before the error is added: in the other order this copy, made without
    // errorMessage, would clear the new text.
    _emit(state().copyWith({.isLoading = false}));
    if (failure)
        add(ErrorOccurred{l10n::AppL10n::of().calibrationStartFailed(*failure)});
}

void WyDeviceBloc::_on(const ErrorOccurred& event)
{
    _emit(state().copyWith({.errorMessage = event.message}));
}

void WyDeviceBloc::_on(const WyDeviceBlocClearErrorMessage&)
{
    // A copy with no changes is enough, as the error text is not carried over.
    _emit(state().copyWith({}));
}

void WyDeviceBloc::_on(const DevicePictureUpdate& event)
{
    _emit(state().copyWith({.cameraPicture = std::map<qint64, QString>{{event.cameraId, event.path}}}));
}

void WyDeviceBloc::_on(const LoadHistoryImage&)
{
    std::optional<QString> failure;
    try {
        (void)_repository.loadHistoryImage(state().deviceId);
    } catch (const std::exception& e) {
        failure = describeError(e);
        debugLog(QStringLiteral("LoadHistoryImage error: ") + *failure);
        // As after a failed calibration start, the loading flag is reset before the error text is
        // set.
        _emit(state().copyWith({.isLoading = false}));
        add(ErrorOccurred{l10n::AppL10n::of().historyImageLoadFailed(*failure)});
    }
    // An error text set just above stays: only a change clears it, and this one is none.
    _emit(state().copyWith({.errorMessage = state().errorMessage, .isLoading = false}));
}

}  // namespace client
