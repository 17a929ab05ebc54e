#pragma once

// The picture view-model as the canvas's picture source: its pictures become shared
// canvas pictures, its requests are started through the launcher.

#include "ui/components/roi_selector/roi_picture_source.h"

#include "view_models/roi_image_view_model.h"

#include <memory>

namespace client {

class AppServices;
class WebSocketBloc;
class WyDeviceBloc;

class RoiViewModelSource final : public RoiPictureSource {
    Q_OBJECT
public:
    explicit RoiViewModelSource(std::unique_ptr<RoiImageViewModel> viewModel);
    ~RoiViewModelSource() override;

    [[nodiscard]] qint64 currentCameraId() const override;
    void loadBackupImage() override;
    void initialize() override;
    [[nodiscard]] QCoro::Task<> getLatestPicture() override;
    void updateSelectedCameraId(qint64 cameraId) override;
    void dispose() override;

private:
    std::unique_ptr<RoiImageViewModel> _viewModel;
};

// A factory for the canvas: a view-model of the family over the open instrument's live
// connection and instrument holder, which outlive the canvas.
[[nodiscard]] RoiPictureSourceFactory viewModelPictures(WebSocketBloc& webSocketBloc, WyDeviceBloc& wyDeviceBloc,
                                                        AppServices& services, RoiFamily family = RoiFamily::base);

}  // namespace client
