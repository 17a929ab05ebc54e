#pragma once

// Finds instruments by their multicast DNS service: each pass looks up the PTR
// records of "_wydevice._tcp" and of "_wydevice._tcp.local" in one query (the
// instruments' own responders answer the bare name, standard ones only names under
// "local"), then for each instance named by either its SRV, the SRV host's A and the
// instance's TXT records, one lookup after the other, and reports one instrument per
// address and TXT record. A TXT record without a device id makes it ask the
// instrument at that address ("/api/attribute"); an instrument still without an id,
// or with an id that is not acceptable, is left out. A pass that found nothing emits
// nothing; a pass that fails halfway emits what it found before.
//
// start() makes a new mDNS client from the settings of that moment (none while
// multicast DNS is off there) and fails when it cannot listen; stop() stops and drops
// it, and a pass under way ends at its next lookup.

#include "base/network_settings.h"
#include "services/device_discovery/periodic_source.h"

#include <QList>
#include <QString>

#include <memory>

namespace client {

class HttpTransport;
class LifeGuard;
class MdnsClient;

class MdnsLookup final : public PeriodicSource {
    Q_OBJECT
public:
    MdnsLookup(Clock& clock, SharedNetworkSettings& settings, HttpTransport& transport, QObject* parent = nullptr);
    ~MdnsLookup() override;

    [[nodiscard]] QCoro::Task<> start() override;
    [[nodiscard]] QCoro::Task<> stop() override;

private:
    [[nodiscard]] QCoro::Task<> _runDiscovery() override;
    [[nodiscard]] QCoro::Task<> _browse(std::shared_ptr<MdnsClient> client, const LifeGuard& self,
                                        QList<DiscoveredDevice>& found);
    // The id the instrument gives at that address, or "" (every failure logged).
    [[nodiscard]] QCoro::Task<QString> _askForId(QString address, quint16 port);

    SharedNetworkSettings& _settings;
    HttpTransport& _transport;
    std::shared_ptr<MdnsClient> _client;
};

}  // namespace client
