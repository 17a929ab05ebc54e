// How one text frame of the instrument's WebSocket becomes a message.

#include "base/log.h"
#include "base/text_form.h"
#include "instrument/live/device_websocket.h"
#include "instrument/live/event_message.h"
#include "instrument/live/live_socket_error.h"
#include "model/target.h"

namespace client {
namespace {

// The object is static so that the reference objectOrEmpty() passes on stays valid after the call
// returns.
const Json& emptyObject()
{
    static const Json empty = Json::object();
    return empty;
}

// An object member that may be absent or null (an empty object then).
const Json& objectOrEmpty(const Json& frame, std::string_view key)
{
    const Json* value = json::readObjectOpt(frame, key);
    return value ? *value : emptyObject();
}

[[noreturn]] void fail(const char* prefix, const Json& value)
{
    throw LiveSocketError(QString::fromUtf8(prefix) + valueText(value));
}

// Picks the message by which keys are present and, for most kinds, by how many there are. None
// means the frame is known but of no use, while fail() throws with the frame's text.
std::optional<WebSocketMessage> fromAttributes(const Json& frame, const Json& attributes)
{
    const std::size_t keys = attributes.size();
    if (keys == 1 && attributes.contains("wyDeviceStatus"))
        return DeviceStatusMessage{json::read<QString>(attributes, "wyDeviceStatus")};
    // Three keys do not count as a motor frame: motor1Angle with two others goes on to the checks
    // below and, without accuracyCalibrated, ends in fail().
    if ((keys == 1 || keys == 2 || keys == 4)
        && (attributes.contains("motor1Angle") || attributes.contains("motor2Angle")))
        return MotorAngleMessage{attributes};
    if (keys == 1 && attributes.contains("targets")) {
        const Json& given = attributes.at("targets");
        // The list may arrive as a JSON array or as a string holding one, so "[]" in quotes is
        // parsed first and then passes the same array check.
        const Json list = given.is_string() ? json::parse(QByteArray::fromStdString(given.get<std::string>())) : given;
        if (!list.is_array())
            fail("targets 数据格式错误: ", given);
        debugLog(QStringLiteral("_parseMessage-TargetsUpdateMessage"));
        for (const Json& entry : list) {
            // The decoded target is discarded; the call is made so that an entry it throws on
            // rejects the whole frame. Entries that are not objects are skipped.
            if (entry.is_object())
                (void)Target::fromJson(entry);
        }
        return TargetsUpdateMessage{};
    }
    if (attributes.contains("accuracyCalibrated")) {
        traceLog(QStringLiteral("忽略已知但无用的 Attributes 消息: ") + valueText(frame));
        return std::nullopt;
    }
    fail("未知 Attributes 类型: ", frame);
}

// The first matching key wins: telemetry with both ImageData and Displacements yields the picture
// alone.
WebSocketMessage fromTelemetry(const Json& frame, const Json& telemetry)
{
    if (telemetry.contains("ImageData"))
        return ImageDataMessage::fromImageData(objectOrEmpty(telemetry, "ImageData"));
    if (telemetry.contains("Displacements"))
        return DisplacementMessage{telemetry};
    if (telemetry.contains("DeviceEnvStatus"))
        return EnvironmentalMessage{telemetry};
    if (telemetry.contains("ResourceStatus")) {
        const Json& status = json::readObject(telemetry, "ResourceStatus");
        (void)json::read<double>(status, "cpuUsage");
        (void)json::read<double>(status, "diskUsage");
        (void)json::read<double>(status, "memoryUsage");
        (void)json::readWhole(status, "threadCount");
        return ResourceStatusMessage{};
    }
    fail("未知 TelemetryMessage 类型: ", frame);
}

}  // namespace

// Attributes goes before Telemetry, and Telemetry before Event. A key that is present but null
// still selects its branch: {"Attributes": null} becomes an empty object, matches no kind and ends
// in fail(), not in UnknownMessage.
std::optional<WebSocketMessage> DeviceWebsocket::parseMessage(const Json& frame)
{
    json::expectObject(frame, "frame");
    if (frame.contains("Attributes"))
        return fromAttributes(frame, objectOrEmpty(frame, "Attributes"));
    if (frame.contains("Telemetry"))
        return fromTelemetry(frame, objectOrEmpty(frame, "Telemetry"));
    if (frame.contains("Event")) {
        // parseEventMessage() catches its own failures, so an event with an unreadable field is
        // also reported here as an unknown type.
        if (auto event = parseEventMessage(objectOrEmpty(frame, "Event")))
            return toWebSocketMessage(std::move(*event));
        fail("未知 Event 类型: ", frame);
    }
    return UnknownMessage{};
}

std::optional<WebSocketMessage> DeviceWebsocket::parseFrameText(const QString& text)
{
    return parseMessage(json::parse(text.toUtf8()));
}

}  // namespace client
