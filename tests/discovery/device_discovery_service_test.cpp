/*
 * Checks how the discovery service merges what its sources find into the saved devices table and
 * publishes that table as a sorted list. A test usually starts the service, pushes records through
 * one of the fixture's fake sources, and reads back the row or the last list. Starting loads the
 * table and so publishes a list of its own, which is why many counts begin at one. The sources
 * count their starts and stops, which the schedule tests compare. The last test leaves the fixture
 * aside and builds real sources from flags.
 */
#include "service_fixture.h"

#include "services/device_discovery/cloud_platform.h"
#include "services/device_discovery/http_connect.h"
#include "services/device_discovery/mdns_lookup.h"
#include "services/device_discovery/wifi_hotspot.h"
#include "support/fake_wifi_scanner.h"

namespace {

using client::DiscoveredDevice;
using discoverytest::found;
using discoverytest::kT0;
using discoverytest::ServiceTest;
using support::await;

// Step of the fake clock, in milliseconds, large enough to tell a last-seen time that moved from
// one that was kept.
constexpr qint64 kLater = 5000;

// ---- merge rules ------------------------------------------------------------------

DiscoveredDevice full(const char* id, const char* name, const char* ip, int port, const char* model,
                      const char* entity)
{
    // The address is set even when the text is empty, so a case can offer an empty address as
    // distinct from none at all.
    DiscoveredDevice device = found(id, QString::fromUtf8(name));
    device.ipAddress = QString::fromUtf8(ip);
    device.port = port;
    device.model = QString::fromUtf8(model);
    device.entityUuid = QString::fromUtf8(entity);
    return device;
}

// One list from a source, with the table expected after it and whether the merge publishes a new
// list.
struct MergeCase {
    const char* name;
    bool savedRow;  // "WY01" saved at kT0 as "Old", 127.0.0.9:8080, no model, no cloud id
    QList<DiscoveredDevice> found;
    // The rows afterwards as "id|name|entity|ip|port|model|last seen moved", by id.
    QStringList rows;
    bool reloads;
};

class MergeRules : public ServiceTest, public testing::WithParamInterface<MergeCase> {};

TEST_P(MergeRules, WriteTheSavedTableByTheRules)
{
    const MergeCase& c = GetParam();
    // The row is saved at kT0 and the merge happens 5000 ms later. A last-seen time of exactly kT0
    // + 5000 therefore reads "moved", and anything else "kept".
    if (c.savedRow)
        saveRow(QStringLiteral("WY01"), QStringLiteral("Old"), kT0);
    await(service->startDiscovery());
    clock.advance(kLater);
    merge(*mdns, c.found, c.reloads);

    // The table is read directly, in order of id, so the result does not depend on the service's
    // own sorting.
    const auto all = await(database.database().query(QStringLiteral(
        "SELECT device_id FROM devices ORDER BY device_id")));
    QStringList rows;
    for (const auto& r : all) {
        const QVariantMap v = row(r.value(QStringLiteral("device_id")).toString());
        // NULL is written as "-", which keeps a column without a value apart from one that holds
        // empty text.
        const auto text = [&](const char* column) {
            const QVariant value = v.value(QString::fromLatin1(column));
            return value.isNull() ? QStringLiteral("-") : value.toString();
        };
        rows << QStringList{text("device_id"), text("name"), text("entity_uuid"), text("ip_address"), text("port"),
                            text("model"),
                            v.value(QStringLiteral("last_seen_time")).toLongLong() == kT0 + kLater
                                ? QStringLiteral("moved")
                                : QStringLiteral("kept")}
                    .join(QLatin1Char('|'));
    }
    EXPECT_EQ(rows, c.rows);
    EXPECT_EQ(lists.size(), c.reloads ? 2 : 1);  // the start's load, then the merge's
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MergeRules,
    testing::Values(
        MergeCase{"NewRowTakesEverything", false, {full("WY02", "dam", "127.0.0.7", 81, "M7", "E2")},
                  {"WY02|dam|E2|127.0.0.7|81|M7|moved"}, true},
        MergeCase{"NewRowGetsTheHotspotDefaultsAndTheIdAsName", false, {found("WY02")},
                  {"WY02|WY02|-|127.0.0.66|9999|-|moved"}, true},
        MergeCase{"IdIsTrimmedNameToo", false, {found("  WY02 ", QStringLiteral(" dam "))},
                  {"WY02|dam|-|127.0.0.66|9999|-|moved"}, true},
        MergeCase{"BlankIdsAreSkippedWithoutReload", true, {found("   "), found("")}, {"WY01|Old|-|127.0.0.9|8080|-|kept"},
                  false},
        MergeCase{"KnownRowTakesWhatIsGiven", true, {full("WY01", "bridge", "127.0.0.7", 81, "T8L", "E1")},
                  {"WY01|bridge|E1|127.0.0.7|81|T8L|moved"}, true},
        MergeCase{"BlankNameNeverOverwrites", true, {found("WY01", QStringLiteral("  "))},
                  {"WY01|Old|-|127.0.0.9|8080|-|moved"}, true},
        MergeCase{"NameEqualToIdNeverOverwrites", true, {found("WY01", QStringLiteral("WY01"))},
                  {"WY01|Old|-|127.0.0.9|8080|-|moved"}, true},
        MergeCase{"EmptyAddressAndModelKeepTheStoredOnes", true, {full("WY01", "", "", 81, "", "E1")},
                  {"WY01|Old|E1|127.0.0.9|81|-|moved"}, true},
        MergeCase{"SeveralRecordsInOrder", true, {found("WY03"), found(" "), found("WY01", QStringLiteral("new"))},
                  {"WY01|new|-|127.0.0.9|8080|-|moved", "WY03|WY03|-|127.0.0.66|9999|-|moved"}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The row starts at kT0. The first sighting at kT0 + 5000 moves it, the second at kT0 + 10000 does
// not, and the first of the new run at kT0 + 15000 does, which is the 3 * kLater at the end.
TEST_F(ServiceTest, LastSeenMovesOnlyAtTheFirstSightingOfARun)
{
    saveRow(QStringLiteral("WY01"), QStringLiteral("Old"), kT0);
    await(service->startDiscovery());
    clock.advance(kLater);
    merge(*mdns, {found("WY01")});
    clock.advance(kLater);
    // The same instrument from another source: written (its address), not moved.
    DiscoveredDevice again = found("WY01");
    // The changed address proves that the second record was written, so the unchanged time is not
    // just the result of a skipped write.
    again.ipAddress = QStringLiteral("127.0.0.8");
    merge(*cloud, {again});
    EXPECT_EQ(row(QStringLiteral("WY01")).value(QStringLiteral("last_seen_time")).toLongLong(), kT0 + kLater);
    EXPECT_EQ(row(QStringLiteral("WY01")).value(QStringLiteral("ip_address")).toString(), QStringLiteral("127.0.0.8"));

    // A new run moves it again.
    service->stopDiscovery();
    await(service->startDiscovery());
    clock.advance(kLater);
    merge(*mdns, {found("WY01")});
    EXPECT_EQ(row(QStringLiteral("WY01")).value(QStringLiteral("last_seen_time")).toLongLong(), kT0 + 3 * kLater);
}

// The page that owns the service may close while the saved table is still loading.
TEST_F(ServiceTest, AServiceDestroyedWhileStartingEndsItsStartUntouched)
{
    // The start is not awaited yet, so the service can be destroyed while its start is still
    // pending.
    auto starting = service->startDiscovery();
    service.reset();
    // The pending start has to come to an end without its service: neither an exception nor an
    // endless wait is acceptable, and no list may follow.
    await(std::move(starting));
    support::processEvents();
    EXPECT_TRUE(lists.isEmpty());
}

// An empty list during a run and a full one after the stop are both ignored. The single list
// counted at the end is the one from the start.
TEST_F(ServiceTest, ListsAfterStopAndEmptyListsWriteNothing)
{
    await(service->startDiscovery());
    merge(*mdns, {}, false);
    service->stopDiscovery();
    merge(*mdns, {found("WY02")}, false);
    EXPECT_TRUE(row(QStringLiteral("WY02")).isEmpty());
    EXPECT_EQ(lists.size(), 1);
}

// The records are written one by one and not as a unit. WY01 comes before the failure and stays,
// BAD is refused, and WY03 is never reached.
TEST_F(ServiceTest, AFailedWriteEndsTheMergeKeepingTheRecordsBeforeIt)
{
    // The trigger makes the database refuse this one id, which puts the failure in the middle of
    // the merge.
    await(database.database().execute(QStringLiteral(
        "CREATE TRIGGER refuse BEFORE INSERT ON devices WHEN NEW.device_id = 'BAD'"
        " BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    await(service->startDiscovery());
    merge(*mdns, {found("WY01"), found("BAD"), found("WY03")}, false);
    EXPECT_FALSE(row(QStringLiteral("WY01")).isEmpty());
    EXPECT_TRUE(row(QStringLiteral("WY03")).isEmpty());
    EXPECT_EQ(lists.size(), 1);  // no reload
    EXPECT_TRUE(logs.contains(QStringLiteral("refused")));
}

// ---- the saved list -------------------------------------------------------------------

TEST_F(ServiceTest, TheListPutsPinsFirstThenLastSeenThenCreation)
{
    // The newer pin time wins among the pins, although new-pin was seen before old-pin. The
    // unpinned rows follow by last-seen time, and the two seen at kT0 are separated by creation,
    // kT0 + 9 ahead of kT0 - 9.
    saveRow(QStringLiteral("old-pin"), QStringLiteral("a"), kT0, kT0 + 1);
    saveRow(QStringLiteral("new-pin"), QStringLiteral("b"), kT0 - 100, kT0 + 2);
    saveRow(QStringLiteral("seen-late"), QStringLiteral("c"), kT0 + 50);
    saveRow(QStringLiteral("seen-early-made-late"), QStringLiteral("d"), kT0, std::nullopt, kT0 + 9);
    saveRow(QStringLiteral("seen-early-made-early"), QStringLiteral("e"), kT0, std::nullopt, kT0 - 9);
    // This row was seen latest of all, so it would lead the unpinned ones if rows without an id
    // were listed.
    saveRow(QString(), QStringLiteral("no id"), kT0 + 99);
    await(service->loadSavedDevices());
    EXPECT_EQ(lastIds(), (QStringList{"new-pin", "old-pin", "seen-late", "seen-early-made-late",
                                      "seen-early-made-early"}));
    const DiscoveredDevice& pinned = lists.last().first();
    EXPECT_EQ(pinned.pinTime, kT0 + 2);
    EXPECT_EQ(pinned.name, QStringLiteral("b"));
    EXPECT_EQ(pinned.ipAddress, QStringLiteral("127.0.0.9"));
    EXPECT_EQ(pinned.port, 8080);
    // The row was last seen at kT0 - 100, so discoveredAt does not come from the last-seen time.
    EXPECT_EQ(pinned.discoveredAt.toMSecsSinceEpoch(), kT0);
    EXPECT_FALSE(lists.last()[2].pinTime);
}

// An empty table still publishes a list. A row that cannot be read costs just that row, and the
// rest of the table is listed.
TEST_F(ServiceTest, AnEmptyTableEmitsAnEmptyListAndAnUnreadableRowIsSkipped)
{
    await(service->loadSavedDevices());
    ASSERT_EQ(lists.size(), 1);
    EXPECT_TRUE(lists[0].isEmpty());

    saveRow(QStringLiteral("WY01"), QStringLiteral("a"), kT0);
    saveRow(QStringLiteral("WY02"), QStringLiteral("b"), kT0);
    // SQLite stores text that is no number even in an integer column, so the bad port reaches the
    // reader.
    await(database.database().execute(QStringLiteral("UPDATE devices SET port = 'eighty' WHERE device_id = 'WY01'")));
    await(service->loadSavedDevices());
    ASSERT_EQ(lists.size(), 2);
    EXPECT_EQ(lastIds(), QStringList{"WY02"});
    EXPECT_TRUE(logs.contains(QStringLiteral("加载保存的设备失败: 跳过 WY01: port")));
}

// ---- the page's edits ------------------------------------------------------------------

TEST_F(ServiceTest, EveryEditEndsWithAFreshList)
{
    // WY01 was seen 10 ms later, so it leads as long as nothing is pinned. That makes the change
    // of order by the pin, and back again, visible.
    saveRow(QStringLiteral("WY01"), QStringLiteral("a"), kT0 + 10);
    saveRow(QStringLiteral("WY02"), QStringLiteral("b"), kT0);

    clock.advance(kLater);
    await(service->updateDevicePin(QStringLiteral("WY02"), true));
    EXPECT_EQ(lastIds(), (QStringList{"WY02", "WY01"}));
    // The pin time is the clock's time at the edit, here kT0 + 5000.
    EXPECT_EQ(lists.last().first().pinTime, kT0 + kLater);
    await(service->updateDevicePin(QStringLiteral("WY02"), false));
    EXPECT_EQ(lastIds(), (QStringList{"WY01", "WY02"}));

    await(service->updateDeviceName(QStringLiteral("WY01"), QStringLiteral(" site A ")));
    // A name typed by the user keeps its outer spaces, whereas a merged one is trimmed.
    EXPECT_EQ(lists.last().first().name, QStringLiteral(" site A "));

    await(service->removeDevice(QStringLiteral("WY01")));
    EXPECT_EQ(lastIds(), QStringList{"WY02"});
    // Discovery was never started, so there is no list from a start: the four come from pin,
    // unpin, rename and remove.
    EXPECT_EQ(lists.size(), 4);
}

// A manual add counts as the first sighting of the run. The add at kT0 sets the time, and neither
// the second save 5000 ms later nor a source's record after it moves it.
TEST_F(ServiceTest, AManualAddMovesLastSeenOncePerRun)
{
    await(service->startDiscovery());
    await(service->saveDeviceAndUpdate(QStringLiteral("WY07"), QStringLiteral("WY07(manual)"), true,
                                       QStringLiteral("127.0.0.4")));
    QVariantMap saved = row(QStringLiteral("WY07"));
    EXPECT_EQ(saved.value(QStringLiteral("name")).toString(), QStringLiteral("WY07(manual)"));
    EXPECT_EQ(saved.value(QStringLiteral("ip_address")).toString(), QStringLiteral("127.0.0.4"));
    // No port was given, so the new row gets the default, even though its address was supplied.
    EXPECT_EQ(saved.value(QStringLiteral("port")).toLongLong(), 9999);
    EXPECT_EQ(lastIds(), QStringList{"WY07"});

    clock.advance(kLater);
    // Saved again without an address, with a new name. The name changes while the last-seen time
    // stays at kT0.
    await(service->saveDeviceAndUpdate(QStringLiteral("WY07"), QStringLiteral("renamed"), true));
    saved = row(QStringLiteral("WY07"));
    EXPECT_EQ(saved.value(QStringLiteral("last_seen_time")).toLongLong(), kT0);
    EXPECT_EQ(saved.value(QStringLiteral("name")).toString(), QStringLiteral("renamed"));
    // A source's sighting in the same run does not move it either.
    merge(*mdns, {found("WY07")});
    EXPECT_EQ(row(QStringLiteral("WY07")).value(QStringLiteral("last_seen_time")).toLongLong(), kT0);
}

// With the table gone the removal cannot work, and the exception must come out of the awaited
// call, so the page that asked for the edit can react.
TEST_F(ServiceTest, AFailedEditReachesTheCaller)
{
    await(database.database().execute(QStringLiteral("DROP TABLE devices")));
    EXPECT_TRUE(support::failureOf<std::exception>(service->removeDevice(QStringLiteral("WY01"))));
}

// ---- schedule and lifecycle ------------------------------------------------------------

TEST_F(ServiceTest, StartLoadsFirstStartsEverySourceOnceAndGoesOnPastAFailure)
{
    // The second of the four sources fails to start. The others must start all the same, and the
    // service counts as discovering.
    probe->failStart = true;
    await(service->startDiscovery());
    EXPECT_TRUE(service->isDiscovering());
    EXPECT_EQ(lists.size(), 1);
    EXPECT_TRUE(logs.contains(QStringLiteral("启动 HttpConnect 失败: cannot listen")));
    for (auto* source : {mdns, probe, hotspot, cloud})
        EXPECT_EQ(source->starts, 1);

    // A second start during a run does nothing: no list is added and no source is started again.
    await(service->startDiscovery());
    EXPECT_EQ(lists.size(), 1);
    for (auto* source : {mdns, probe, hotspot, cloud})
        EXPECT_EQ(source->starts, 1);

    service->stopDiscovery();
    // stopDiscovery() is not awaited, so the event loop gets a turn before the stops are counted.
    support::processEvents();
    EXPECT_FALSE(service->isDiscovering());
    for (auto* source : {mdns, probe, hotspot, cloud})
        EXPECT_EQ(source->stops, 1);
}

// A change of network restarts the mDNS lookup, the probe and the hotspot scan, each with one stop
// and one more start. The cloud source is left running.
TEST_F(ServiceTest, ConnectivityChangesRestartTheLocalSourcesAndTheScanNotTheCloud)
{
    monitor.report({app::NetConnect::wifi});  // not discovering: ignored
    support::processEvents();
    EXPECT_EQ(mdns->stops, 0);

    await(service->startDiscovery());
    monitor.report({app::NetConnect::ethernet, app::NetConnect::wifi});
    // The wait is for the hotspot alone, and the loop after it requires the other two to have
    // restarted by then.
    ASSERT_TRUE(support::waitUntil([&] { return hotspot->starts == 2; }));
    for (auto* source : {mdns, probe, hotspot}) {
        EXPECT_EQ(source->stops, 1);
        EXPECT_EQ(source->starts, 2);
    }
    EXPECT_EQ(cloud->stops, 0);
    EXPECT_EQ(cloud->starts, 1);
    EXPECT_TRUE(logs.contains(QStringLiteral("网络状态变化: ")));

    // The same list again is dropped; a different one restarts again.
    monitor.report({app::NetConnect::ethernet, app::NetConnect::wifi});
    support::processEvents();
    EXPECT_EQ(mdns->starts, 2);
    // Losing the network is a change like any other and restarts the sources too, which brings the
    // hotspot to its third start.
    monitor.report({app::NetConnect::none});
    ASSERT_TRUE(support::waitUntil([&] { return hotspot->starts == 3; }));

    service->stopDiscovery();
    monitor.report({app::NetConnect::wifi});
    support::processEvents();
    // The report after the stop is ignored, so the count stays at the three starts made while
    // discovering.
    EXPECT_EQ(mdns->starts, 3);
}

// Pausing reaches the source even when no discovery runs, but resuming then starts nothing. During
// a run, the two starts are the one by startDiscovery() and the one by the resume.
TEST_F(ServiceTest, TheCloudQueryPausesAndResumesOnlyWhileDiscovering)
{
    await(service->pauseCloudPlatform());
    EXPECT_EQ(cloud->stops, 1);
    await(service->resumeCloudPlatform());
    EXPECT_EQ(cloud->starts, 0);

    await(service->startDiscovery());
    await(service->pauseCloudPlatform());
    EXPECT_FALSE(cloud->running);
    // Pausing the cloud query must leave the local sources running.
    EXPECT_TRUE(mdns->running);
    await(service->resumeCloudPlatform());
    EXPECT_TRUE(cloud->running);
    EXPECT_EQ(cloud->starts, 2);
}

// Disposing ends discovery and closes all four sources. A load asked for afterwards returns
// normally, publishes no list and leaves its failure in the log.
TEST_F(ServiceTest, AfterDisposeNothingIsPublished)
{
    await(service->startDiscovery());
    service->dispose();
    support::processEvents();
    EXPECT_FALSE(service->isDiscovering());
    EXPECT_TRUE(mdns->isClosed() && probe->isClosed() && hotspot->isClosed() && cloud->isClosed());
    await(service->loadSavedDevices());
    EXPECT_EQ(lists.size(), 1);
    EXPECT_TRUE(logs.contains(QStringLiteral("加载保存的设备失败: ")));
}

TEST(DiscoverySourcesTest, TheFlagsChooseTheSources)
{
    support::FakeClock clock;
    client::SharedNetworkSettings settings;
    client::HttpTransport transport{clock};
    support::FakeWifiScanner scanner;
    // The null pointer takes the place of the login state, and without that no cloud source is
    // made.
    const client::DiscoverySources::Context context{clock, settings, transport, nullptr, &scanner};

    const auto defaults = client::DiscoverySources::make({}, context);
    // The cast gives null for a missing source as well as for one of another type, so this checks
    // both presence and type.
    EXPECT_TRUE(dynamic_cast<client::MdnsLookup*>(defaults.mdnsLookup.get()));
    EXPECT_TRUE(dynamic_cast<client::HttpConnect*>(defaults.httpConnect.get()));
    EXPECT_FALSE(defaults.wifiHotspot);
    EXPECT_FALSE(defaults.cloudPlatform);  // no login state handed in

    // With the first two flags off and the third on, the hotspot scan is the one source made,
    // using the scanner handed in.
    const auto hotspotOnly = client::DiscoverySources::make({false, false, true}, context);
    EXPECT_FALSE(hotspotOnly.mdnsLookup || hotspotOnly.httpConnect || hotspotOnly.cloudPlatform);
    EXPECT_TRUE(dynamic_cast<client::WifiHotspot*>(hotspotOnly.wifiHotspot.get()));
}

}  // namespace
