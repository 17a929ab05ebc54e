/*
 * Builds the canvas for the two motorised families from one shared configuration. The makers
 * differ only in the family they set and in the cameras: M7 gets the single id 0, which leaves the
 * control bar without tags or view switch, while M9 passes on the caller's list.
 */
#include "ui/components/roi_selector/roi_family_selectors.h"

namespace client {
namespace {

// Copies field by field, so a setting added to RoiFamilyConfig has no effect on the canvas until
// it is copied here too.
MultiCameraROISelector::Config canvasConfig(const RoiFamilyConfig& c, RoiFamily family, QList<qint64> cameraIds)
{
    MultiCameraROISelector::Config out;
    out.width = c.width;
    out.height = c.height;
    out.onROIsChanged = c.onROIsChanged;
    out.minWidth = c.minWidth;
    out.minHeight = c.minHeight;
    out.handleSize = c.handleSize;
    out.cameraIds = std::move(cameraIds);
    out.family = family;
    out.cruise = c.cruise;
    return out;
}

}  // namespace

MultiCameraROISelector* makeM7RoiSelector(const RoiFamilyConfig& config, TargetBloc& targetBloc,
                                          WyDeviceBloc& wyDeviceBloc, AppServices& services,
                                          const RoiPictureSourceFactory& pictures, QWidget* parent)
{
    // The parent owns the returned canvas; with a null parent that falls to the caller.
    return new MultiCameraROISelector(canvasConfig(config, RoiFamily::m7, {0}), targetBloc, wyDeviceBloc,
                                      services, pictures, parent);
}

MultiCameraROISelector* makeM9RoiSelector(const RoiFamilyConfig& config, QList<qint64> cameraIds,
                                          TargetBloc& targetBloc, WyDeviceBloc& wyDeviceBloc, AppServices& services,
                                          const RoiPictureSourceFactory& pictures, QWidget* parent)
{
    return new MultiCameraROISelector(canvasConfig(config, RoiFamily::m9, std::move(cameraIds)), targetBloc,
                                      wyDeviceBloc, services, pictures, parent);
}

}  // namespace client
