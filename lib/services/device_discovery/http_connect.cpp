/*
 * Each pass reads the settings, awaits one request and turns a 200 reply into a list of one device
 * for _emitDevices. start and stop only handle the schedule and the busy flag; a request already
 * under way is not cancelled by them.
 */
#include "services/device_discovery/http_connect.h"

#include "base/log.h"
#include "base/net/transport_error.h"
#include "services/device_discovery/attribute_probe.h"

#include <optional>

namespace client {
namespace {

constexpr qint64 kFirstProbeMs = 3000;
constexpr qint64 kProbePeriodMs = 8000;

}  // namespace

HttpConnect::HttpConnect(Clock& clock, SharedNetworkSettings& settings, HttpTransport& transport, QObject* parent)
    : PeriodicSource(clock, QStringLiteral("HttpConnect"), kFirstProbeMs, kProbePeriodMs, parent),
      _settings(settings),
      _transport(transport)
{
}

QCoro::Task<> HttpConnect::start()
{
    _schedulePasses();
    co_return;
}

QCoro::Task<> HttpConnect::stop()
{
    _cancelTimer();
    _busy = false;
    co_return;
}

QCoro::Task<> HttpConnect::_runDiscovery()
{
    // Taken afresh on each pass, so a changed host, port or switch applies from the next one.
    const NetworkSettings settings = _settings.get();
    if (!settings.hotspotProbeEnabled)
        co_return;
    const QUrl url = attributeUrl(settings.hotspotHost, settings.hotspotPort);
    std::optional<QString> failure;
    try {
        // Throws Cancelled when this source went meanwhile.
        const HttpReply reply = co_await getAttributes(_transport, settings, url, this);
        if (reply.status == 200) {
            const Json body = attributeBody(reply);
            const Json& client = json::readObject(json::readObject(body, "data"), "client");
            const QString id = json::read<QString>(client, "deviceId");
            // The id comes from the network and would become the record's key, so it is checked
            // before a device is built from it.
            if (!isAcceptableDeviceId(id))
                throw JsonError(json::keyLabel("deviceId") + ": not an acceptable device id");
            DiscoveredDevice device(id, _clock.now());
            // A reply without a name shows the id instead.
            device.name = json::readOpt<QString>(client, "deviceName").value_or(id);
            device.model = json::readOpt<QString>(client, "model");
            const QList<DiscoveredDevice> devices{device};
            _emitDevices(devices);
            traceLog(QStringLiteral("尝试直接通过http发现设备成功"));
        }
    } catch (const Cancelled&) {
        // Passed on at once, because this object may be gone and its members must not be touched.
        throw;
    } catch (const TransportError& e) {
        // A status failure leaves failure empty and so stays out of the log.
        if (e.kind() != TransportError::Kind::status)
            failure = e.message();
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (failure)
        traceLog(QStringLiteral("尝试直接通过http发现设备失败: ") + *failure);
}

}  // namespace client
