/*
 * Builds picture messages from JSON and answers questions about the message variant: its kind's
 * name and whether it is an event. These helpers depend on the list of alternatives in
 * WebSocketMessage and must change along with it.
 */
#include "instrument/live/web_socket_message.h"

namespace client {

ImageDataMessage ImageDataMessage::fromImageData(const Json& imageData)
{
    ImageDataMessage message;
    message.base64 = json::readOr<QString>(imageData, "base64", QString());
    message.cameraId = json::readOr<int>(imageData, "cameraId", 0);
    // Read only to refuse a frame that carries them in another kind.
    (void)json::readOpt<int>(imageData, "height");
    (void)json::readOpt<int>(imageData, "width");
    (void)json::readOpt<qint64>(imageData, "ts");
    return message;
}

// Moves the held event into the wider variant. Each event kind must also be an alternative of
// WebSocketMessage, or this does not compile.
WebSocketMessage toWebSocketMessage(EventMessage event)
{
    return std::visit([](auto&& kind) -> WebSocketMessage { return std::move(kind); }, std::move(event));
}

// A new event kind has to be added to this list by hand.
bool isEventMessage(const WebSocketMessage& message)
{
    return std::holds_alternative<FactoryCalibrationMessage>(message)
        || std::holds_alternative<CalibrationRequiredMessage>(message)
        || std::holds_alternative<RefPointCalcErrorMessage>(message)
        || std::holds_alternative<TargetCalcRefPointResultMessage>(message)
        || std::holds_alternative<QualityDetectionStatusMessage>(message);
}

QString messageKindName(const WebSocketMessage& message)
{
    // Indexed by the variant's position, so index 3 gives "ImageDataMessage". The assertion below
    // compares the counts; the order must be kept by hand.
    static const char* const names[] = {
        "DeviceStatusMessage",        "MotorAngleMessage",          "TargetsUpdateMessage",
        "ImageDataMessage",           "DisplacementMessage",        "EnvironmentalMessage",
        "ResourceStatusMessage",      "UnknownMessage",             "FactoryCalibrationMessage",
        "CalibrationRequiredMessage", "RefPointCalcErrorMessage",   "TargetCalcRefPointResultMessage",
        "QualityDetectionStatusMessage",
    };
    static_assert(std::size(names) == std::variant_size_v<WebSocketMessage>);
    return QString::fromLatin1(names[message.index()]);
}

}  // namespace client
