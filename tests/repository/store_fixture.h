#pragma once

// A saved-instrument store on temporary roots, wired to a FakeInstrument through a
// real WyApiClient, with time from a fake clock.

#include "base/app_paths.h"
#include "base/net/http_transport.h"
#include "base/net/transport_error.h"
#include "base/network_settings.h"
#include "instrument/rpc/wy_api_client.h"
#include "store/device_database.h"
#include "store/wy_device_repository.h"
#include "support/await.h"
#include "support/fake_clock.h"
#include "support/fake_instrument.h"
#include "support/log_capture.h"
#include "support/temp_roots.h"

#include <gtest/gtest.h>

class StoreTest : public testing::Test {
protected:
    StoreTest() { api.rebase(instrument.baseUrl()); }

    // The hotspot default a new row gets, moved to loopback.
    static client::NetworkSettings loopbackSettings()
    {
        client::NetworkSettings settings;
        settings.hotspotHost = QStringLiteral("127.0.0.66");
        settings.hotspotPort = 9999;
        return settings;
    }

    // The raw row, columns by name.
    [[nodiscard]] QVariantMap row(const QString& deviceId)
    {
        const auto rows = support::await(
            database.database().query(QStringLiteral("SELECT * FROM devices WHERE device_id = ?"), {deviceId}));
        return rows.isEmpty() ? QVariantMap() : rows.first();
    }

    support::LogCapture logs;
    support::TempRoots temp;
    support::FakeClock clock{1'700'000'000'000};
    support::FakeInstrument instrument;
    client::NetworkSettings network = loopbackSettings();
    client::SharedNetworkSettings sharedNetwork{network};
    client::HttpTransport transport{clock};
    client::WyApiClient api{transport, sharedNetwork, clock};
    client::AppPaths paths{temp.roots};
    client::DeviceDatabase database{paths};
    client::WyDeviceRepository repository{database, api, paths, network, clock};
};
