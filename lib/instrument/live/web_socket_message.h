#pragma once

// The live messages of an open instrument, whichever stream carried them: the
// instrument's own WebSocket or the cloud telemetry subscription. Every message is
// an immutable value; listeners pick the kinds they care about by type
// (std::get_if<ImageDataMessage>(&message)). Listeners only read a message.

#include "base/json.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

namespace client {

// "wyDeviceStatus": the status wire code ("0" … "4", as WyDeviceStatus reads it).
struct DeviceStatusMessage {
    QString wyDeviceStatus;
    bool operator==(const DeviceStatusMessage&) const = default;
};

// The whole "Attributes" object: "motor1Angle" and/or "motor2Angle" as sent.
struct MotorAngleMessage {
    Json attributes;
    bool operator==(const MotorAngleMessage&) const = default;
};

// The target list was readable; it is not kept.
struct TargetsUpdateMessage {
    bool operator==(const TargetsUpdateMessage&) const = default;
};

// One JPEG picture in Base64.
struct ImageDataMessage {
    QString base64;
    int cameraId = 0;
    bool operator==(const ImageDataMessage&) const = default;

    // An "ImageData" object: "base64" absent gives "", "cameraId" absent gives 0;
    // "height", "width" and "ts" must be integers when present. Throws JsonError.
    [[nodiscard]] static ImageDataMessage fromImageData(const Json& imageData);
};

// The whole "Telemetry" object; its "Displacements" list holds one map per target
// reading ("targetId", "ts" in ms, "sigmaX", "sigmaY", …).
struct DisplacementMessage {
    Json telemetry;
    bool operator==(const DisplacementMessage&) const = default;
};

// The whole "Telemetry" object; its "DeviceEnvStatus" map holds "ts" and the readings.
struct EnvironmentalMessage {
    Json telemetry;
    bool operator==(const EnvironmentalMessage&) const = default;
};

// The resource figures were readable; they are not kept.
struct ResourceStatusMessage {
    bool operator==(const ResourceStatusMessage&) const = default;
};

// A frame with none of the keys the instrument uses.
struct UnknownMessage {
    bool operator==(const UnknownMessage&) const = default;
};

// The instrument's events.
struct FactoryCalibrationMessage {
    int camera = 0;
    bool status = false;
    qint64 ts = 0;
    bool operator==(const FactoryCalibrationMessage&) const = default;
};

struct CalibrationRequiredMessage {
    bool camera0 = false;
    bool camera1 = false;
    std::optional<QString> msg;
    qint64 ts = 0;
    bool operator==(const CalibrationRequiredMessage&) const = default;
};

struct RefPointCalcErrorMessage {
    std::optional<QString> msg;
    qint64 ts = 0;
    bool operator==(const RefPointCalcErrorMessage&) const = default;
};

struct TargetCalcRefPointResultMessage {
    QStringList successfulTargetIds;
    bool operator==(const TargetCalcRefPointResultMessage&) const = default;
};

// The figures were readable; they are not kept.
struct QualityDetectionStatusMessage {
    bool operator==(const QualityDetectionStatusMessage&) const = default;
};

using EventMessage = std::variant<FactoryCalibrationMessage, CalibrationRequiredMessage, RefPointCalcErrorMessage,
                                  TargetCalcRefPointResultMessage, QualityDetectionStatusMessage>;

using WebSocketMessage =
    std::variant<DeviceStatusMessage, MotorAngleMessage, TargetsUpdateMessage, ImageDataMessage, DisplacementMessage,
                 EnvironmentalMessage, ResourceStatusMessage, UnknownMessage, FactoryCalibrationMessage,
                 CalibrationRequiredMessage, RefPointCalcErrorMessage, TargetCalcRefPointResultMessage,
                 QualityDetectionStatusMessage>;

[[nodiscard]] WebSocketMessage toWebSocketMessage(EventMessage event);
[[nodiscard]] bool isEventMessage(const WebSocketMessage& message);

// The kind's name, "ImageDataMessage", for log lines and test output.
[[nodiscard]] QString messageKindName(const WebSocketMessage& message);

}  // namespace client
