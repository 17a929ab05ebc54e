/*
 * Adapts the picture view-model to the interface the canvas uses. Pictures and camera changes come
 * up from the view-model as signals, while requests go down as plain calls or started coroutines.
 * The factory at the end builds a new view-model and its adapter on each call.
 */
#include "ui/components/roi_selector/roi_view_model_source.h"

#include "base/async.h"
#include "view_models/roi_image_view_model.h"

namespace client {

RoiViewModelSource::RoiViewModelSource(std::unique_ptr<RoiImageViewModel> viewModel) : _viewModel(std::move(viewModel))
{
    // Each picture is wrapped once in a shared constant object, so receivers can keep it without
    // copying the pixels. A picture without a camera id is reported as camera 0.
    connect(_viewModel.get(), &RoiImageViewModel::imageAdded, this, [this](const ImageData& image) {
        Q_EMIT pictureArrived(std::make_shared<const CanvasPicture>(image.image, image.cameraId.value_or(0),
                                                                    image.source, image.timestamp));
    });
    connect(_viewModel.get(), &RoiImageViewModel::cameraChanged, this, &RoiPictureSource::cameraChanged);
}

RoiViewModelSource::~RoiViewModelSource() = default;

qint64 RoiViewModelSource::currentCameraId() const
{
    return _viewModel->currentCameraId().value_or(0);
}

void RoiViewModelSource::loadBackupImage()
{
    // The interface returns nothing to await here, so the coroutine is handed to launch() together
    // with a name.
    launch(_viewModel->loadBackupImage(), QStringLiteral("loadBackupImage"));
}

void RoiViewModelSource::initialize()
{
    launch(_viewModel->initialize(), QStringLiteral("initialize"));
}

QCoro::Task<> RoiViewModelSource::getLatestPicture()
{
    // Not launched: the caller gets the task and awaits it itself.
    return _viewModel->getLatestPicture();
}

void RoiViewModelSource::updateSelectedCameraId(qint64 cameraId)
{
    _viewModel->updateSelectedCameraId(cameraId);
}

void RoiViewModelSource::dispose()
{
    _viewModel->dispose();
}

RoiPictureSourceFactory viewModelPictures(WebSocketBloc& webSocketBloc, WyDeviceBloc& wyDeviceBloc,
                                          AppServices& services, RoiFamily family)
{
    // The blocs and services are captured by reference and must outlive the factory as well as the
    // sources it makes; the family is copied.
    return [&webSocketBloc, &wyDeviceBloc, &services, family]() -> std::unique_ptr<RoiPictureSource> {
        return std::make_unique<RoiViewModelSource>(
            std::make_unique<RoiImageViewModel>(family, webSocketBloc, wyDeviceBloc, services));
    };
}

}  // namespace client
