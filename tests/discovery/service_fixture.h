/*
 * Runs a real DeviceDiscoveryService on four scripted sources, so a test decides what is
 * discovered and when. A test pushes a list through a source's report, the service merges it into
 * the devices table, and each devicesLoaded signal adds one entry to lists. The outcome is read
 * from there or straight from the table. The service owns the sources, so the fixture's raw
 * pointers to them hold only while that service lives. Transport, client, repository and service
 * share one fake clock.
 */
#pragma once

// The discovery service over sources the test drives (ScriptedSource), a saved-instrument
// table in a temporary main database, a fake connectivity monitor and a fake clock.

#include "base/app_paths.h"
#include "base/net/http_transport.h"
#include "instrument/rpc/wy_api_client.h"
#include "services/device_discovery/device_discovery_service.h"
#include "store/device_database.h"
#include "store/wy_device_repository.h"
#include "support/await.h"
#include "support/fake_clock.h"
#include "support/fake_connectivity_monitor.h"
#include "support/log_capture.h"
#include "support/temp_roots.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace discoverytest {

// Both the fake clock's first reading and the default create_time of a saved row, so a row saved
// without a time counts as created at the start of the test.
inline constexpr qint64 kT0 = 1'700'000'000'000;

// Reports what the test hands it; counts starts and stops.
class ScriptedSource final : public client::DiscoveryService {
public:
    QCoro::Task<> start() override
    {
        ++starts;
        running = true;
        // The count and the flag are set before the throw, so a failed start still shows starts
        // raised and running true. Being inside a coroutine, the exception reaches whoever awaits
        // the task.
        if (failStart)
            throw std::runtime_error("cannot listen");
        co_return;
    }
    QCoro::Task<> stop() override
    {
        ++stops;
        running = false;
        co_return;
    }
    // Does not look at running, so a test can also report before the start or after the stop.
    void report(const QList<client::DiscoveredDevice>& devices) { _emitDevices(devices); }

    int starts = 0;
    int stops = 0;
    bool running = false;
    bool failStart = false;
};

inline client::DiscoveredDevice found(const char* id, std::optional<QString> name = std::nullopt)
{
    client::DiscoveredDevice device{QString::fromUtf8(id)};
    device.name = std::move(name);
    return device;
}

class ServiceTest : public testing::Test {
protected:
    ServiceTest()
    {
        client::DiscoverySources sources;
        // The raw pointer is taken before ownership moves into the sources, which in turn move
        // into the service.
        auto make = [](ScriptedSource*& raw) {
            auto source = std::make_unique<ScriptedSource>();
            raw = source.get();
            return source;
        };
        sources.mdnsLookup = make(mdns);
        sources.httpConnect = make(probe);
        sources.wifiHotspot = make(hotspot);
        sources.cloudPlatform = make(cloud);
        service = std::make_unique<client::DeviceDiscoveryService>(std::move(sources), repository, monitor, clock);
        QObject::connect(service.get(), &client::DeviceDiscoveryService::devicesLoaded,
                         [this](const QList<client::DiscoveredDevice>& list) { lists.append(list); });
    }

    // Reports the list and waits for the merge's reload (or, with none expected, lets
    // the merge run out).
    void merge(ScriptedSource& source, const QList<client::DiscoveredDevice>& devices, bool reloads = true)
    {
        // Counted before the report, so a reload that arrives while report is still running is
        // seen too. The branch without a reload asserts nothing; the caller has to check lists
        // itself.
        const qsizetype before = lists.size();
        source.report(devices);
        if (reloads)
            ASSERT_TRUE(support::waitUntil([&] { return lists.size() > before; }));
        else
            support::spinFor(100);
    }

    void saveRow(const QString& id, const QString& name, qint64 lastSeen, std::optional<qint64> pin = std::nullopt,
                 qint64 created = kT0)
    {
        const QVariantList values{id, name, lastSeen, created, pin ? QVariant(*pin) : QVariant()};
        support::await(database.database().execute(
            QStringLiteral("INSERT INTO devices (device_id, name, ip_address, port, last_seen_time, create_time, pin_time)"
                           " VALUES (?, ?, '127.0.0.9', 8080, ?, ?, ?)"),
            values));
    }

    // Gives the columns plus model, lifted out of the attributes JSON; the map is empty when the
    // id has no row.
    [[nodiscard]] QVariantMap row(const QString& id)
    {
        const auto rows = support::await(
            database.database().query(QStringLiteral("SELECT *, json_extract(attributes, '$.model') AS model"
                                                     " FROM devices WHERE device_id = ?"),
                                      {id}));
        return rows.isEmpty() ? QVariantMap() : rows.first();
    }

    // Keeps the order of the newest list. Empty both when no list has come and when the last one
    // was empty; the size of lists tells which.
    [[nodiscard]] QStringList lastIds() const
    {
        QStringList ids;
        if (!lists.isEmpty()) {
            for (const auto& device : lists.last())
                ids << device.id;
        }
        return ids;
    }

    support::LogCapture logs;
    support::TempRoots temp;
    support::FakeClock clock{kT0};
    // The hotspot default a new row gets, moved to loopback.
    static client::NetworkSettings loopbackSettings()
    {
        client::NetworkSettings settings;
        settings.hotspotHost = QStringLiteral("127.0.0.66");
        settings.hotspotPort = 9999;
        return settings;
    }

    // Declared ahead of sharedNetwork and repository, which are built from it. Members are built
    // in this order and destroyed in reverse, so service goes before the repository, monitor and
    // clock it was given.
    client::NetworkSettings network = loopbackSettings();
    client::SharedNetworkSettings sharedNetwork{network};
    client::HttpTransport transport{clock};
    client::WyApiClient api{transport, sharedNetwork, clock};
    client::AppPaths paths{temp.roots};
    client::DeviceDatabase database{paths};
    client::WyDeviceRepository repository{database, api, paths, network, clock};
    support::FakeConnectivityMonitor monitor;
    ScriptedSource* mdns = nullptr;
    ScriptedSource* probe = nullptr;
    ScriptedSource* hotspot = nullptr;
    ScriptedSource* cloud = nullptr;
    std::unique_ptr<client::DeviceDiscoveryService> service;
    QList<QList<client::DiscoveredDevice>> lists;
};

}  // namespace discoverytest
