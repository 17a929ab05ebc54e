/*
 * Answers two-way RPC posts with the handler a test registered for the device id, which is all of
 * the path after the prefix. Bodies are recorded per device only when a handler takes them, and
 * the record outlives the handler. Without one, a known device gives a gateway timeout and an
 * unknown one not found.
 */
#include "support/fake_cloud.h"

#include "support/fake_cloud_parts.h"

namespace support {

using client::Json;
using namespace fake_cloud;

namespace {

const QString kTwoWay = QStringLiteral("/api/rpc/twoway/");

}  // namespace

void FakeCloud::relayTo(const QString& deviceId, RelayHandler handler)
{
    _relays[deviceId] = std::move(handler);
}

void FakeCloud::stopRelaying(const QString& deviceId)
{
    _relays.erase(deviceId);
}

QList<Json> FakeCloud::relayed(const QString& deviceId) const
{
    const auto it = _relayed.find(deviceId);
    return it == _relayed.end() ? QList<Json>() : it->second;
}

std::optional<FakeResponse> FakeCloud::_relay(const RecordedRequest& request)
{
    if (request.method != "POST" || !request.path.startsWith(kTwoWay))
        return std::nullopt;
    const QString deviceId = request.path.mid(kTwoWay.size());
    const auto body = client::json::tryParse(request.body);
    if (!body || !body->is_object())
        return plainTextBadRequest("Invalid request body");
    const auto handler = _relays.find(deviceId);
    if (handler != _relays.end()) {
        // Recorded before the handler runs, so a handler that calls relayed() already sees this
        // body.
        _relayed[deviceId].append(*body);
        return handler->second(*body);
    }
    if (findById(_devices, deviceId))
        return emptyGatewayTimeout();
    return notFound();
}

}  // namespace support
