/*
 * Turns mDNS answers into discovered devices, one pass at a time. start() creates the mDNS client
 * and schedules the passes; _runDiscovery() runs one, in which _browse() goes from the service
 * pointers to instance, host, address and text fields. _askForId() fetches the id over HTTP when
 * the text gives none. A pass holds its own reference to the client, so stop() or a restart can
 * replace _client while it is suspended, and a LifeGuard tells it whether this source still
 * exists.
 */
#include "services/device_discovery/mdns_lookup.h"

#include "base/async.h"
#include "base/log.h"
#include "base/net/transport_error.h"
#include "services/device_discovery/attribute_probe.h"
#include "services/device_discovery/mdns_client.h"
#include "services/device_discovery/txt_fields.h"

#include <QHostAddress>

#include <algorithm>
#include <optional>
#include <utility>

namespace client {
namespace {

constexpr qint64 kFirstPassMs = 3000;
constexpr qint64 kPassPeriodMs = 8000;

// The bare name, as the instruments' own responders answer it, and the same name
// under "local", the only one standard responders answer (RFC 6762).
const char* const kService = "_wydevice._tcp";
const char* const kLocalService = "_wydevice._tcp.local";

// The first byte is the highest: 192, 168, 1, 20 gives 0xC0A80114. Each byte is widened before its
// shift, as a promoted int could run into the sign bit at 24.
QString ipv4Text(const std::array<std::uint8_t, 4>& bytes)
{
    const quint32 value = (quint32(bytes[0]) << 24) | (quint32(bytes[1]) << 16) | (quint32(bytes[2]) << 8) | bytes[3];
    return QHostAddress(value).toString();
}

// Keeps a missing key apart from one with an empty value, which the trace line shows differently.
std::optional<QString> field(const QHash<QString, QString>& fields, const QString& key)
{
    const auto it = fields.constFind(key);
    return it == fields.constEnd() ? std::nullopt : std::optional<QString>(*it);
}

QString orNull(const std::optional<QString>& value)
{
    return value.value_or(QStringLiteral("null"));
}

}  // namespace

MdnsLookup::MdnsLookup(Clock& clock, SharedNetworkSettings& settings, HttpTransport& transport, QObject* parent)
    : PeriodicSource(clock, QStringLiteral("MdnsLookup"), kFirstPassMs, kPassPeriodMs, parent),
      _settings(settings),
      _transport(transport)
{
}

MdnsLookup::~MdnsLookup()
{
    // A pass still holds the client; its lookup ends and finds this source gone.
    if (_client)
        _client->stop();
}

QCoro::Task<> MdnsLookup::start()
{
    // A copy, so changed settings reach the mDNS client only at the next start().
    const NetworkSettings settings = _settings.get();
    if (!settings.mdnsEnabled)
        co_return;
    if (_client)
        _client->stop();
    _client.reset();
    auto client = std::make_shared<MdnsClient>(_clock, MdnsClientOptions::from(settings));
    // Started before it is stored: if this throws, _client stays empty and no passes are
    // scheduled.
    client->start();
    _client = std::move(client);
    _schedulePasses();
}

QCoro::Task<> MdnsLookup::stop()
{
    _cancelTimer();
    // Emptying _client makes a pass that begins later return at once. A pass already running gets
    // the answers so far from its current lookup, and its next lookup throws MdnsError, which ends
    // the pass.
    if (auto client = std::exchange(_client, nullptr))
        client->stop();
    co_return;
}

QCoro::Task<> MdnsLookup::_runDiscovery()
{
    // This reference keeps the client alive across the awaits below, whatever happens to _client.
    std::shared_ptr<MdnsClient> client = _client;
    if (!client)
        co_return;
    const LifeGuard self(this);
    QList<DiscoveredDevice> found;
    traceLog(QStringLiteral("开始mDNS发现"));
    std::optional<QString> failure;
    try {
        // self and found live in this coroutine's frame, which waits for _browse(), so passing
        // them by reference holds across its suspensions.
        co_await _browse(client, self, found);
    } catch (const Cancelled&) {
        throw;
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    // Checked before anything else of this object is used, so a failure that arrives after the
    // source is gone ends as Cancelled too.
    if (!self)
        throw Cancelled();
    if (failure)
        debugLog(QStringLiteral("mDNS discovery error: ") + *failure);
    // Devices found before a failure are still reported, since _browse() appends to the list as it
    // goes.
    if (!found.isEmpty())
        _emitDevices(found);
}

QCoro::Task<> MdnsLookup::_browse(std::shared_ptr<MdnsClient> client, const LifeGuard& self,
                                  QList<DiscoveredDevice>& found)
{
    // To be called after each co_await, before the next use of a member.
    const auto stayAlive = [&self] {
        if (!self)
            throw Cancelled();
    };
    // Both names go out as two questions of one query.
    std::vector<dns::DnsName> services{dns::DnsName::fromText(kService), dns::DnsName::fromText(kLocalService)};
    const std::vector<dns::ResourceRecord> pointers = co_await client->lookup(dns::RecordType::ptr, std::move(services));
    stayAlive();
    std::vector<dns::DnsName> followed;
    for (const auto& pointer : pointers) {
        const auto* ptr = std::get_if<dns::PtrData>(&pointer.data);
        if (!ptr)
            continue;
        const dns::DnsName instance = ptr->target;
        // Both names may point at the same instance.
        if (std::any_of(followed.begin(), followed.end(), [&](const dns::DnsName& n) { return n.sameAs(instance); }))
            continue;
        followed.push_back(instance);
        // Lookups run one after another, so an instance that does not answer holds up the rest for
        // a whole lookup window. Records that came along with earlier answers are served from the
        // cache at once.
        const std::vector<dns::ResourceRecord> services = co_await client->lookup(dns::RecordType::srv, instance);
        stayAlive();
        for (const auto& serviceRecord : services) {
            const auto* srv = std::get_if<dns::SrvData>(&serviceRecord.data);
            if (!srv)
                continue;
            const dns::DnsName host = srv->target;
            const quint16 port = srv->port;
            const std::vector<dns::ResourceRecord> addresses = co_await client->lookup(dns::RecordType::a, host);
            stayAlive();
            for (const auto& addressRecord : addresses) {
                const auto* a = std::get_if<dns::AData>(&addressRecord.data);
                if (!a)
                    continue;
                const QString address = ipv4Text(a->address);
                // Asked for once per address, so an instance with two addresses and one text
                // record yields two devices with the same id. After the first round the held text
                // record normally answers without a query.
                const std::vector<dns::ResourceRecord> texts = co_await client->lookup(dns::RecordType::txt, instance);
                stayAlive();
                for (const auto& textRecord : texts) {
                    const auto* txt = std::get_if<dns::TxtData>(&textRecord.data);
                    if (!txt)
                        continue;
                    const QHash<QString, QString> fields = parseTxtText(txtText(txt->strings));
                    const std::optional<QString> txtId = field(fields, QStringLiteral("deviceId"));
                    const std::optional<QString> model = field(fields, QStringLiteral("deviceModel"));
                    const std::optional<QString> deviceName = field(fields, QStringLiteral("deviceName"));
                    QString id = txtId.value_or(QString());
                    // An empty deviceName counts as missing, and the id from the text stands in
                    // for it.
                    const QString name = deviceName && !deviceName->isEmpty() ? *deviceName : id;
                    traceLog(QStringLiteral("mdns发现设备,deviceId:") + orNull(txtId) + QStringLiteral(",deviceModel:") +
                             orNull(model) + QStringLiteral(",path:") + orNull(field(fields, QStringLiteral("path"))) +
                             QStringLiteral(",deviceName:") + name + QStringLiteral(",ip:") + address);
                    if (id.isEmpty()) {
                        // Reached both when the text has no deviceId and when it has an empty one.
                        id = co_await _askForId(address, port);
                        stayAlive();
                    }
                    // Without an id from either source the instrument is left out of this pass; a
                    // later pass tries again.
                    if (id.isEmpty())
                        continue;
                    // Applies to ids from the text and from HTTP alike.
                    if (!isAcceptableDeviceId(id)) {
                        debugLog(QStringLiteral("mDNS: an instrument at ") + address +
                                 QStringLiteral(" gave an id that is not acceptable; left out"));
                        continue;
                    }
                    DiscoveredDevice device(id, _clock.now());
                    device.name = name;
                    device.ipAddress = address;
                    device.port = port;
                    device.model = model;
                    found.append(device);
                }
            }
        }
    }
}

// The parameters are taken by value so that the coroutine's frame owns them while the request is
// under way.
QCoro::Task<QString> MdnsLookup::_askForId(QString address, quint16 port)
{
    const NetworkSettings settings = _settings.get();
    const QUrl url = attributeUrl(address, port);
    QString id;
    std::optional<QString> failure;
    try {
        const HttpReply reply = co_await getAttributes(_transport, settings, url, this);
        if (reply.status == 200) {
            const Json body = attributeBody(reply);
            // The id is read from data, then client, then deviceId:
            // {"data":{"client":{"deviceId":"X1"}}} gives X1. A missing level leaves it empty.
            const Json* data = json::readObjectOpt(body, "data");
            const Json* client = data ? json::readObjectOpt(*data, "client") : nullptr;
            if (client)
                id = json::readOr<QString>(*client, "deviceId", QString());
        }
    } catch (const Cancelled&) {
        // Cancellation must go on up to end the pass; the other failures below cost only this one
        // device its id.
        throw;
    } catch (const TransportError& e) {
        // An error status is an answer without an id, not a failure.
        if (e.kind() != TransportError::Kind::status)
            failure = e.message();
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    // The caller sees an empty id, the same result as a reply that holds none.
    if (failure) {
        id.clear();
        traceLog(QStringLiteral("mdns HTTP fallback 失败: ") + *failure);
    }
    co_return id;
}

}  // namespace client
