/*
 * Feeds a canvas with pictures that arrive over the message stream, whichever request or event
 * caused them. Asking for pictures and showing them are separate paths: getLatestPicture() only
 * waits for the replies and logs a failure, while _processImageData() takes each decoded picture,
 * hands it out through _handOut() and then launches its storage. Both paths and the placeholder
 * meet in _hasImage, which decides whether a placeholder is still wanted. _disposed is the common
 * stop: the handlers test it on entry, and code resuming after a wait checks that the object still
 * exists before touching it.
 */
#include "view_models/roi_image_view_model.h"

#include "base/async.h"
#include "base/clock.h"
#include "base/log.h"
#include "base/net/transport_error.h"
#include "instrument/rpc/common/api_exception.h"
#include "instrument/rpc/wy_api_client.h"
#include "model/device_capabilities.h"
#include "services/app_services.h"
#include "services/picture_file_writer.h"
#include "services/picture_message_decoder.h"
#include "state/web_socket_bloc.h"
#include "state/wy_device_bloc.h"
#include "view_models/roi_placeholder.h"

#include <QCoreApplication>

#include <coroutine>
#include <exception>
#include <memory>
#include <vector>

namespace client {
namespace {

// The requests of one getLatestPicture: settled when all were answered or at the
// first failure, whichever comes first; the waiter resumes on a later turn of the
// event loop, never inside a request's own continuation.
struct RequestRound {
    // Requests not yet answered successfully. A failed one is not counted down, so after a failure
    // this cannot reach zero and a late answer cannot settle the round again.
    int pending = 0;
    bool settled = false;
    std::exception_ptr failure;
    // Stays empty until getLatestPicture() suspends. If the round settles before that,
    // await_ready() is true and there is nothing to resume.
    std::coroutine_handle<> waiter;

    void settle(std::exception_ptr error)
    {
        if (settled)
            return;
        settled = true;
        failure = std::move(error);
        if (waiter)
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [handle = waiter] { handle.resume(); }, Qt::QueuedConnection);
    }
};

struct RoundAwaiter {
    std::shared_ptr<RequestRound> round;
    [[nodiscard]] bool await_ready() const noexcept { return round->settled; }
    void await_suspend(std::coroutine_handle<> handle) { round->waiter = handle; }
    void await_resume() const noexcept {}
};

// The round is taken by value: after a first failure getLatestPicture() may be finished while
// other requests still run, and their coroutine frames then keep the round alive. Each exception
// ends up in settle(), so none is left in the task, which the caller discards.
QCoro::Task<> requestOne(std::shared_ptr<RequestRound> round, QCoro::Task<HttpReply> request)
{
    try {
        (void)co_await std::move(request);
        if (--round->pending == 0)
            round->settle(nullptr);
    } catch (...) {
        round->settle(std::current_exception());
    }
}

// The message a failed picture request is logged with: the "msg" of a reply the
// failure carries (the reply as text without one), else the failure's own text.
QString pictureFailureMessage(const std::exception_ptr& failure)
{
    // A body {"msg": "busy"} gives busy, {"msg": 5} gives 5 as dumped JSON, and a plain string
    // body is returned without JSON quotes.
    const auto replyText = [](const HttpReply& reply) {
        if (reply.body.is_object() && reply.body.contains("msg")) {
            const Json& msg = reply.body["msg"];
            return msg.is_string() ? QString::fromStdString(msg.get<std::string>()) : json::dump(msg);
        }
        return reply.body.is_string() ? QString::fromStdString(reply.body.get<std::string>()) : json::dump(reply.body);
    };
    // Rethrowing is how the type held in an exception_ptr is found. The handlers that can read a
    // reply stand before the general one.
    try {
        std::rethrow_exception(failure);
    } catch (const TransportError& e) {
        if (e.reply())
            return replyText(*e.reply());
        return e.message().isEmpty() ? QString::fromUtf8(e.what()) : e.message();
    } catch (const RpcRefusedError& e) {
        return replyText(e.reply());
    } catch (const std::exception& e) {
        return describeError(e);
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

}  // namespace

RoiImageViewModel::RoiImageViewModel(RoiFamily family, Links links, QObject* parent)
    : QObject(parent), _family(family), _links(links), _device(&links.device)
{
    if (_family != RoiFamily::m7) {
        // Read before subscribing, so a later state with the same camera is not announced as a
        // change.
        _currentCameraId = links.device.state().selectedCameraId;
        _deviceSubscription = connect(&links.device, &WyDeviceBloc::stateChanged, this,
                                      [this](const WyDeviceState& state) { _onDeviceState(state); });
    }
    // Decoded once for every listener of the stream, off the UI thread.
    PictureMessageDecoder& decoder = PictureMessageDecoder::of(links.messages);
    _pictureSubscription = connect(&decoder, &PictureMessageDecoder::pictureDecoded, this,
                                   [this](const PushedPicture& picture) { _processImageData(picture); });
    _failureSubscription = connect(&decoder, &PictureMessageDecoder::pictureFailed, this,
                                   [this](qint64, const QString& error) { _onPictureFailed(error); });
}

RoiImageViewModel::RoiImageViewModel(RoiFamily family, WebSocketBloc& webSocketBloc, WyDeviceBloc& wyDeviceBloc,
                                     AppServices& services, QObject* parent)
    : RoiImageViewModel(family,
                        Links{webSocketBloc.messageStream(), wyDeviceBloc, services.instrument(),
                              services.pictureWriter(), services.clock()},
                        parent)
{
}

RoiImageViewModel::~RoiImageViewModel()
{
    dispose();
}

void RoiImageViewModel::dispose()
{
    if (_disposed)
        return;
    // Disconnecting stops new signals only; coroutines already waiting find out through this flag.
    _disposed = true;
    disconnect(_pictureSubscription);
    disconnect(_failureSubscription);
    // In the m7 family this connection was not made; disconnecting an empty one has no effect.
    disconnect(_deviceSubscription);
}

QCoro::Task<> RoiImageViewModel::initialize()
{
    // QCoro tasks run at once up to their first suspension, and loadBackupImage() has none. The
    // placeholder is therefore normally out before getLatestPicture() tests _hasImage, and is not
    // drawn twice.
    co_await loadDefaultImage();
    launch(getLatestPicture(), QStringLiteral("getLatestPicture"));
}

QCoro::Task<> RoiImageViewModel::loadDefaultImage()
{
    launch(loadBackupImage(), QStringLiteral("loadBackupImage"));
    co_return;
}

QCoro::Task<> RoiImageViewModel::loadBackupImage()
{
    try {
        QImage image = drawRoiPlaceholder(_links.clock.nowMs());
        _handOut(ImageData{std::move(image), _placeholderCamera(), QString::fromLatin1(ImageData::kPlaceholder),
                           _links.clock.now()});
    } catch (const std::exception& e) {
        debugLog(QStringLiteral("创建备用图像失败: ") + QString::fromUtf8(e.what()));
    }
    co_return;
}

QCoro::Task<> RoiImageViewModel::getLatestPicture()
{
    if (!_hasImage)
        co_await loadDefaultImage();
    // The object may be destroyed during the wait below. Until this pointer has been checked, the
    // code after the wait uses only the local round.
    const QPointer<RoiImageViewModel> self(this);
    const QString model = _device && _device->state().deviceAttribute ? _device->state().deviceAttribute->model : QString();
    const int cameras = DeviceSpec::getCameraCount(model);

    auto round = std::make_shared<RequestRound>();
    // Set to the full count before the first request, since a request may finish inside the loop.
    // With 2 cameras an immediate first answer leaves 1, not 0, so the round stays open for the
    // second.
    round->pending = cameras;
    for (int camera = 0; camera < cameras && !round->settled; ++camera)
        requestOne(round, _links.api.getLatestPicture(camera));
    RoundAwaiter settled{round};
    co_await settled;

    if (!round->failure) {
        debugLog(QStringLiteral("成功请求获取最新图片"));
        co_return;
    }
    if (!self || self->_disposed) {
        debugLog(QStringLiteral("ViewModel已经被销毁，忽略获取图片错误"));
        co_return;
    }
    // A cancelled request ends without a log entry; any other failure falls through to the two
    // messages below.
    try {
        std::rethrow_exception(round->failure);
    } catch (const Cancelled&) {
        co_return;
    } catch (...) {
    }
    debugLog(QStringLiteral("获取最新图片失败: ") + describeError(round->failure));
    debugLog(QStringLiteral("获取图像失败: ") + pictureFailureMessage(round->failure));
}

void RoiImageViewModel::updateSelectedCameraId(qint64 cameraId)
{
    if (_family == RoiFamily::m7 || _disposed || _currentCameraId == cameraId)
        return;
    // Current first: the holder's new state then matches it and announces nothing.
    _currentCameraId = cameraId;
    // With the holder gone, the choice still becomes current and is announced; only the event is
    // left out.
    if (_device) {
        SelectedCameraId event{cameraId};
        _device->add(std::move(event));
    }
    Q_EMIT cameraChanged(cameraId);
}

void RoiImageViewModel::_onDeviceState(const WyDeviceState& state)
{
    if (_disposed || _currentCameraId == state.selectedCameraId)
        return;
    _currentCameraId = state.selectedCameraId;
    Q_EMIT cameraChanged(state.selectedCameraId);
}

void RoiImageViewModel::_onPictureFailed(const QString& error)
{
    if (_disposed)
        return;
    debugLog(QStringLiteral("处理图片数据时出错: ") + error);
    // Once something has been handed out, a failed picture leaves it in place instead of covering
    // it with a placeholder.
    if (!_hasImage)
        launch(loadDefaultImage(), QStringLiteral("loadDefaultImage"));
}

void RoiImageViewModel::_processImageData(const PushedPicture& picture)
{
    if (_disposed)
        return;
    const qint64 cameraId = picture.cameraId;
    // Only the canvas loses the camera in the m7 family; storage and history below still use the
    // real one.
    const std::optional<qint64> shownCamera = _family == RoiFamily::m7 ? std::nullopt : std::optional<qint64>(cameraId);
    _handOut(ImageData{picture.image, shownCamera, QString::fromLatin1(ImageData::kFromWebsocket), _links.clock.now()});
    if (_device)
        launch(_store(this, _links.writer, *_device, cameraId, _links.clock.nowMs(), picture.bytes),
               QStringLiteral("store picture"));
}

// Runs to its end when the view-model goes meanwhile: the holder and the writer
// outlive it.
QCoro::Task<> RoiImageViewModel::_store(QPointer<RoiImageViewModel> self, PictureFileWriter& writer,
                                        WyDeviceBloc& device, qint64 cameraId, qint64 ms, QByteArray bytes)
{
    // Static, with the object passed as a guarded pointer, because the write may outlast it. No
    // path means no history entry.
    const std::optional<QString> path = co_await storePushedPicture(writer, device, cameraId, ms, std::move(bytes));
    if (path && self)
        self->_addToHistory(cameraId, *path);
}

void RoiImageViewModel::_handOut(ImageData image)
{
    if (_disposed)
        return;
    // Set before the signal, so a directly connected slot that asks hasImage() already gets true.
    _hasImage = true;
    Q_EMIT imageAdded(image);
}

void RoiImageViewModel::_addToHistory(qint64 cameraId, const QString& path)
{
    QStringList& paths = _history[cameraId];
    paths.prepend(path);
    // An eleventh path makes the list 11 long, and the oldest, at the end, is dropped.
    while (paths.size() > kHistoryLimit)
        paths.removeLast();
}

std::optional<qint64> RoiImageViewModel::_placeholderCamera() const
{
    switch (_family) {
    case RoiFamily::base:
        return _currentCameraId;
    case RoiFamily::m7:
        return std::nullopt;
    case RoiFamily::m9:
        return 0;
    }
    return std::nullopt;
}

}  // namespace client
