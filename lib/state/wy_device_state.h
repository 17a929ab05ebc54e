#pragma once

// The state of one open instrument as its holder (WyDeviceBloc) keeps it.

#include "model/display_rect.h"
#include "model/factory_calibration.h"
#include "model/wy_device_attribute.h"
#include "state/same_object.h"

#include <QString>

#include <map>
#include <optional>

namespace client {

struct WyDeviceState final {
    static constexpr const char* kSamplePicture = "assets/images/sample_image.jpg";

    std::optional<WyDeviceAttribute> deviceAttribute;
    QString deviceId;  // never changes
    bool isLoading = false;
    // The picture last reported, by camera; only makes states differ.
    std::map<qint64, QString> cameraPicture{{0, QString::fromLatin1(kSamplePicture)}};
    QString ipAddress;  // never changes
    qint64 selectedCameraId = 0;
    // Compared by identity: calibrations have no value equality.
    SameObject<FactoryCalibration> factoryCalibration{initialCalibration()};
    bool isFactoryCalibrationMode = false;
    DisplayRect calibrationRect{270, 190, 370, 290};  // on the 640 × 480 canvas
    std::optional<QString> errorMessage;

    WyDeviceState(QString deviceId, QString ipAddress) : deviceId(std::move(deviceId)), ipAddress(std::move(ipAddress)) {}

    bool operator==(const WyDeviceState&) const = default;

    // Omitted fields keep their values, except errorMessage, which is cleared unless
    // given: every change but an error clears the error text.
    struct Changes {
        std::optional<DisplayRect> calibrationRect;
        std::optional<std::map<qint64, QString>> cameraPicture;
        std::optional<WyDeviceAttribute> deviceAttribute;
        std::optional<QString> errorMessage;
        std::optional<FactoryCalibration> factoryCalibration;
        std::optional<bool> isFactoryCalibrationMode;
        std::optional<bool> isLoading;
        std::optional<qint64> selectedCameraId;
    };
    [[nodiscard]] WyDeviceState copyWith(Changes changes) const;

    // The calibration of a new holder: distance 1.0, focal length 0.
    [[nodiscard]] static FactoryCalibration initialCalibration();
    // For a camera the attributes list no calibration for: distance 20.0, focal length 25.
    [[nodiscard]] static FactoryCalibration defaultCalibration(qint64 cameraId);
    // The attribute set's first calibration of the camera, else the default one; none
    // when the set has no calibration list.
    [[nodiscard]] static std::optional<FactoryCalibration> calibrationOf(const WyDeviceAttribute& attribute,
                                                                         qint64 cameraId);

    [[nodiscard]] QString toString() const;  // for log lines
};

}  // namespace client
