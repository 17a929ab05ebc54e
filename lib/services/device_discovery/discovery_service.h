#pragma once

// The shape of every discovery source (multicast DNS, the hotspot probe, the cloud
// query, the Wi-Fi hotspot scan): start and stop, and one stream of found lists,
// deviceLists, each emission the instruments one pass found. A listener hears only
// what is emitted after it connected. dispose() closes the stream for good: a pass
// that ends afterwards emits nothing. The discovery service owns its sources.

#include "services/device_discovery/discovered_device.h"

#include <QList>
#include <QObject>

#include <qcoro/qcorotask.h>

namespace client {

class DiscoveryService : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    [[nodiscard]] virtual QCoro::Task<> start() = 0;
    [[nodiscard]] virtual QCoro::Task<> stop() = 0;

    void dispose() { _closed = true; }
    [[nodiscard]] bool isClosed() const { return _closed; }

Q_SIGNALS:
    void deviceLists(const QList<client::DiscoveredDevice>& devices);

protected:
    // Emits while the stream is open; false once it is closed.
    bool _emitDevices(const QList<DiscoveredDevice>& devices);

private:
    bool _closed = false;
};

}  // namespace client
