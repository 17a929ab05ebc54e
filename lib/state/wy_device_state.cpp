/*
 * Builds the calibrations and successor states an instrument's holder works with, and renders a
 * state as log text. Both preset calibrations come from one helper and differ only in camera,
 * distance and focal length. A lookup in an attribute set falls back to the second preset, and a
 * state is changed by copying it, so the old one stays intact for comparison.
 */
#include "state/wy_device_state.h"

#include "base/json.h"

#include <QStringList>

namespace client {
namespace {

FactoryCalibration calibration(qint64 cameraId, double distance, qint64 focalLength)
{
    FactoryCalibration c;
    c.cameraId = cameraId;
    c.targetModel = QStringLiteral("K6-FW8H360N2Q");
    c.actualMeasureDistance = distance;
    c.roi = ROI{245, 245, 100, 100, 1, 1};
    c.focalLength = focalLength;
    return c;
}

QString mapText(const std::map<qint64, QString>& map)
{
    QStringList items;
    // Goes by ascending camera id. The number is filled in before the path, so a "%1" inside a
    // path is not taken for a placeholder.
    for (const auto& [camera, path] : map)
        items << QStringLiteral("%1: %2").arg(camera).arg(path);
    return QLatin1Char('{') + items.join(QStringLiteral(", ")) + QLatin1Char('}');
}

}  // namespace

FactoryCalibration WyDeviceState::initialCalibration()
{
    return calibration(0, 1.0, 0);
}

FactoryCalibration WyDeviceState::defaultCalibration(qint64 cameraId)
{
    return calibration(cameraId, 20.0, 25);
}

std::optional<FactoryCalibration> WyDeviceState::calibrationOf(const WyDeviceAttribute& attribute, qint64 cameraId)
{
    if (!attribute.cameraFactoryCalibrations)
        return std::nullopt;
    for (const auto& c : *attribute.cameraFactoryCalibrations) {
        if (c.cameraId == cameraId)
            return c;
    }
    // An empty list ends here too: with cameras 1 and 2 listed, asking for 3 gives the default
    // calibration carrying cameraId 3.
    return defaultCalibration(cameraId);
}

WyDeviceState WyDeviceState::copyWith(Changes changes) const
{
    // deviceId and ipAddress have no entry in Changes, so this copy is what carries them over.
    WyDeviceState next = *this;
    if (changes.calibrationRect)
        next.calibrationRect = *changes.calibrationRect;
    // The map is replaced whole, not merged: to keep other cameras' pictures, pass a map that
    // already holds them.
    if (changes.cameraPicture)
        next.cameraPicture = std::move(*changes.cameraPicture);
    // Omission means "keep", so a set once present can be replaced here but not reset to none.
    if (changes.deviceAttribute)
        next.deviceAttribute = std::move(changes.deviceAttribute);
    // A fresh wrapper is a new identity, so even a calibration with equal values makes the states
    // differ.
    if (changes.factoryCalibration)
        next.factoryCalibration = SameObject<FactoryCalibration>(std::move(*changes.factoryCalibration));
    if (changes.isFactoryCalibrationMode)
        next.isFactoryCalibrationMode = *changes.isFactoryCalibrationMode;
    if (changes.isLoading)
        next.isLoading = *changes.isLoading;
    if (changes.selectedCameraId)
        next.selectedCameraId = *changes.selectedCameraId;
    // Assigned without a check, unlike the fields above; to keep a shown error through another
    // change, pass it again.
    next.errorMessage = std::move(changes.errorMessage);
    return next;
}

QString WyDeviceState::toString() const
{
    // Indexed by a bool: false is 0, true is 1.
    const QString flag[] = {QStringLiteral("false"), QStringLiteral("true")};
    return QStringLiteral("WyDeviceState { deviceAttribute: ")
        + (deviceAttribute ? deviceAttribute->toString() : QStringLiteral("null"))
        + QStringLiteral(", ipAddress: ") + ipAddress + QStringLiteral(", cameraPicture: ") + mapText(cameraPicture)
        + QStringLiteral(", deviceId: ") + deviceId + QStringLiteral(", wyDeviceStatus: ")
        + (deviceAttribute ? deviceAttribute->wyDeviceStatus.toString() : QStringLiteral("null"))
        + QStringLiteral(", isLoading: ") + flag[isLoading] + QStringLiteral(" },isFactoryCalibrationMode: ")
        + flag[isFactoryCalibrationMode] + QStringLiteral(" },selectedCameraId: ") + QString::number(selectedCameraId)
        + QStringLiteral(" },factoryCalibration: ") + json::dumpString(factoryCalibration->toJson())
        + QStringLiteral(" },errorMessage: ") + errorMessage.value_or(QStringLiteral("null"))
        + QStringLiteral(" },calibrationRect: ") + calibrationRect.toString() + QStringLiteral(" }");
}

}  // namespace client
