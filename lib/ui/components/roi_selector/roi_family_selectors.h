#pragma once

// The region canvas of the motorised families, as their target managers build it: the
// canvas core with the family's rules (single view, frames of the chosen cruise path
// and point, transfer frames for targets of other points, zoom without an upper
// limit). The M7 canvas holds one picture and offers no cameras; the M9 canvas offers
// a tag per camera.

#include "ui/components/roi_selector/multi_camera_roi_selector.h"

namespace client {

struct RoiFamilyConfig {
    double width = 640;
    double height = 480;
    std::function<void(const RegionList&)> onROIsChanged;
    double minWidth = 10;
    double minHeight = 10;
    double handleSize = 30;
    CruiseChoice cruise;
};

// `pictures` makes the family's source (viewModelPictures(..., RoiFamily::m7 / m9)).
[[nodiscard]] MultiCameraROISelector* makeM7RoiSelector(const RoiFamilyConfig& config, TargetBloc& targetBloc,
                                                        WyDeviceBloc& wyDeviceBloc, AppServices& services,
                                                        const RoiPictureSourceFactory& pictures,
                                                        QWidget* parent = nullptr);
[[nodiscard]] MultiCameraROISelector* makeM9RoiSelector(const RoiFamilyConfig& config, QList<qint64> cameraIds,
                                                        TargetBloc& targetBloc, WyDeviceBloc& wyDeviceBloc,
                                                        AppServices& services,
                                                        const RoiPictureSourceFactory& pictures,
                                                        QWidget* parent = nullptr);

}  // namespace client
