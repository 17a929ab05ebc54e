/*
 * Turns one event object into a typed message chosen by its "eventType". parseEventMessage() calls
 * readEvent(), which picks the reader for the type. The readers let a failed read throw, and the
 * single catch in parseEventMessage() turns that into a log line and an empty result. Callers
 * therefore get the same empty result for an unknown type and for an unreadable event. Several
 * fields are read and discarded, just to check them.
 */
#include "instrument/live/event_message.h"

#include "base/log.h"

#include <exception>

namespace client {
namespace {

// Static, because readEvent() binds a reference to it that must outlive this call.
const Json& emptyObject()
{
    static const Json empty = Json::object();
    return empty;
}

FactoryCalibrationMessage readFactoryCalibration(const Json& event, const Json& data)
{
    (void)json::readOpt<double>(data, "accuracy");
    FactoryCalibrationMessage message;
    message.camera = json::readWholeInt(data, "camera");
    // Looked up by hand so that anything but a JSON true, such as "true", 1 or an absent key,
    // gives false instead of rejecting the event.
    const auto status = data.find("status");
    message.status = status != data.end() && status->is_boolean() && status->get<bool>();
    (void)json::readOpt<QString>(event, "msg");
    message.ts = json::read<qint64>(event, "ts");
    return message;
}

// An absent camera flag counts as false, so an event without "data" is still accepted as long as
// "ts" can be read.
CalibrationRequiredMessage readCalibrationRequired(const Json& event, const Json& data)
{
    CalibrationRequiredMessage message;
    message.camera0 = json::readOr<bool>(data, "camera0", false);
    message.camera1 = json::readOr<bool>(data, "camera1", false);
    message.msg = json::readOpt<QString>(event, "msg");
    message.ts = json::read<qint64>(event, "ts");
    return message;
}

RefPointCalcErrorMessage readRefPointCalcError(const Json& event)
{
    RefPointCalcErrorMessage message;
    message.msg = json::readOpt<QString>(event, "msg");
    message.ts = json::read<qint64>(event, "ts");
    return message;
}

// Skips what it cannot use instead of throwing: [{"target_id":"A"},{"target_id":7},3] gives just
// "A", and a missing list gives an empty result.
TargetCalcRefPointResultMessage readTargetCalcRefPointResult(const Json& data)
{
    TargetCalcRefPointResultMessage message;
    const auto list = data.find("successfulTargets");
    if (list == data.end() || !list->is_array())
        return message;
    for (const Json& entry : *list) {
        if (!entry.is_object())
            continue;
        const auto id = entry.find("target_id");
        if (id != entry.end() && id->is_string())
            message.successfulTargetIds << qs(id->get<std::string>());
    }
    return message;
}

// Checks every figure and keeps none; one target with an unreadable field rejects the whole event.
QualityDetectionStatusMessage readQualityDetectionStatus(const Json& event, const Json& data)
{
    (void)json::read<qint64>(data, "elapsed");
    (void)json::read<qint64>(data, "frames");
    for (const Json& target : json::readArray(data, "targets")) {
        json::expectObject(target, "targets entry");
        (void)json::read<qint64>(target, "circles");
        (void)json::read<QString>(target, "id");
        (void)json::read<double>(target, "score");
    }
    (void)json::readOpt<QString>(event, "msg");
    (void)json::read<qint64>(event, "ts");
    return {};
}

std::optional<EventMessage> readEvent(const Json& event)
{
    json::expectObject(event, "event");
    const QString type = json::readOr<QString>(event, "eventType", QString());
    if (type.isEmpty())
        return std::nullopt;
    // Data that is absent, null or not an object is replaced by an empty object, which leaves it
    // to each reader whether its fields are required.
    const auto dataIt = event.find("data");
    const Json& data = dataIt != event.end() && dataIt->is_object() ? *dataIt : emptyObject();

    if (type == QLatin1String("FactoryCalibration"))
        return readFactoryCalibration(event, data);
    if (type == QLatin1String("CalibrationRequired"))
        return readCalibrationRequired(event, data);
    if (type == QLatin1String("RefPointCalcError"))
        return readRefPointCalcError(event);
    if (type == QLatin1String("TargetCalcRefPointResult"))
        return readTargetCalcRefPointResult(data);
    if (type == QLatin1String("QualityDetectionStatus"))
        return readQualityDetectionStatus(event, data);
    return std::nullopt;
}

}  // namespace

std::optional<EventMessage> parseEventMessage(const Json& event)
{
    try {
        return readEvent(event);
    } catch (const std::exception& e) {
        debugLog(QStringLiteral("EventMessage.parse-failed: ") + QString::fromUtf8(e.what()));
        return std::nullopt;
    }
}

}  // namespace client
