/*
 * Digs the device id out of a reply at data.client.deviceId, giving none when a level is absent.
 */
#include "model/reported_device_id.h"

#include "base/text_form.h"

namespace client {

std::optional<QString> reportedDeviceId(const Json& reply)
{
    const Json& body = json::expectObject(reply, "reply");
    const Json* data = json::readObjectOpt(body, "data");
    const Json* client = data ? json::readObjectOpt(*data, "client") : nullptr;
    if (!client)
        return std::nullopt;
    const auto id = client->find("deviceId");
    // A null id counts as missing, not as the text "null".
    if (id == client->end() || id->is_null())
        return std::nullopt;
    return valueText(*id);
}

}  // namespace client
