#pragma once

// Lists the instruments the logged-in user sees on the cloud platform, every 30 s
// (the first pass 3 s after start): the device entities with their "type" field and
// the attributes deviceId, model, deviceName and active, 50 to a page. An active
// instrument whose entity holds no device id is asked for it through the platform's
// two-way relay, one after the other. A failed page ends the paging and keeps what
// came before; a failed relay skips that entity. Each completed pass emits its list,
// an empty one included; stop() makes a pass under way end without emitting (at its
// next page or entity). Logged out, passes do nothing.

#include "services/device_discovery/periodic_source.h"

namespace client {

class TbClientService;

class CloudPlatform final : public PeriodicSource {
    Q_OBJECT
public:
    // The login state outlives the source.
    CloudPlatform(Clock& clock, TbClientService& login, QObject* parent = nullptr);

    [[nodiscard]] QCoro::Task<> start() override;
    // Also clears busy: a start right after may run a pass beside the ending one.
    [[nodiscard]] QCoro::Task<> stop() override;

    [[nodiscard]] bool isEnabled() const { return _enabled; }

private:
    struct Found;

    [[nodiscard]] QCoro::Task<> _runDiscovery() override;
    // The ids the instrument gives through the relay; throws on any failure.
    [[nodiscard]] QCoro::Task<> _askInstrument(QString entityId, Found& found);

    TbClientService& _login;
    bool _enabled = false;
};

}  // namespace client
