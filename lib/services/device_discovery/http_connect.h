#pragma once

// Probes the address an instrument has on its own Wi-Fi hotspot (the hotspot host
// and port of the settings) with a GET of "/api/attribute" every pass, and reports
// the instrument that answers there, with no address or port of its own (the saved
// row keeps its address; a new row gets the hotspot's). A status other than 200 is
// dropped silently; every other failure goes to the trace log. Nothing is sent while
// the probe is off in the settings.

#include "base/network_settings.h"
#include "services/device_discovery/periodic_source.h"

namespace client {

class HttpTransport;

class HttpConnect final : public PeriodicSource {
    Q_OBJECT
public:
    HttpConnect(Clock& clock, SharedNetworkSettings& settings, HttpTransport& transport, QObject* parent = nullptr);

    [[nodiscard]] QCoro::Task<> start() override;
    // Also clears busy: a start right after may probe beside a probe still running.
    [[nodiscard]] QCoro::Task<> stop() override;

private:
    [[nodiscard]] QCoro::Task<> _runDiscovery() override;

    SharedNetworkSettings& _settings;
    HttpTransport& _transport;
};

}  // namespace client
