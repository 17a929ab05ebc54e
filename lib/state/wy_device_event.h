#pragma once

// What WyDeviceBloc is told. Plain values; the live stream maps its pushes onto
// ReceivedWyDeviceStatusUpdate (a status code) and DevicePictureUpdate (a stored
// picture), the views and the connection holder send the rest.

#include "model/display_rect.h"
#include "model/factory_calibration.h"
#include "model/wy_device_attribute.h"

#include <QString>

#include <variant>

namespace client {

struct LoadDeviceAttributes {};
struct LoadDeviceAttributesFromCache {};
struct UpdateDeviceAttributes {
    WyDeviceAttribute attribute;
};
struct UpdateFactoryCalibrationMode {
    bool on = false;
};
struct CalibrationRectChanged {
    DisplayRect rect;  // on the 640 × 480 canvas
    bool operator==(const CalibrationRectChanged&) const = default;
};
// A pushed status: the wire code ("0" to "4"); any other code means idle.
struct ReceivedWyDeviceStatusUpdate {
    QString code;
};
struct SelectedCameraId {
    qint64 cameraId = 0;
    bool operator==(const SelectedCameraId&) const = default;
};
struct UpdateFactoryCalibration {
    FactoryCalibration calibration;
};
struct StartFactoryCalibration {
    FactoryCalibration calibration;
};
struct ErrorOccurred {
    QString message;
};
struct WyDeviceBlocClearErrorMessage {};
// A picture of a camera was stored at `path`.
struct DevicePictureUpdate {
    qint64 cameraId = 0;
    QString path;
    bool operator==(const DevicePictureUpdate&) const = default;
};
struct LoadHistoryImage {};

using WyDeviceEvent =
    std::variant<LoadDeviceAttributes, LoadDeviceAttributesFromCache, UpdateDeviceAttributes,
                 UpdateFactoryCalibrationMode, CalibrationRectChanged, ReceivedWyDeviceStatusUpdate, SelectedCameraId,
                 UpdateFactoryCalibration, StartFactoryCalibration, ErrorOccurred, WyDeviceBlocClearErrorMessage,
                 DevicePictureUpdate, LoadHistoryImage>;

}  // namespace client
