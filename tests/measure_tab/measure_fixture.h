/*
 * Provides the common ground for tests of the measurement tab: a pinned time zone, small builders
 * for targets and displacement replies, and a fixture that wires repositories and state holders to
 * a fake instrument. The fixture's constructor points the instrument client at the fake server
 * once the members are built; a test then calls loadTargets to fill the target holder, and
 * TearDown closes the chart holder and the databases.
 */
#pragma once

// The three holders of an open instrument "WY0001" at 127.0.0.1 over a shown window,
// its targets served by a FakeInstrument, time from the services' fake clock and the
// local zone pinned to central European rules.

#include "base/app_paths.h"
#include "instrument/rpc/wy_api_client.h"
#include "services/app_services.h"
#include "state/measurement_chart_bloc.h"
#include "state/target_bloc.h"
#include "state/target_repository.h"
#include "state/wy_device_bloc.h"
#include "store/device_database.h"
#include "store/envstatus_repository.h"
#include "store/m7_target_pan_tilt.h"
#include "store/telemetry_repository.h"
#include "store/wy_device_repository.h"
#include "support/await.h"
#include "support/fake_instrument.h"
#include "support/screen_probe.h"
#include "support/test_services.h"
#include "ui/components/modal_overlay.h"
#include "ui/components/popup_wrap.h"
#include "ui/components/toast.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace measuretest {

// UTC+1, UTC+2 from the last Sunday of March (a POSIX zone: no zone database needed).
class PinnedZone {
public:
    // Keeps a copy of the old value, since the pointer from getenv may no longer be valid after
    // setenv. In the zone string the sign is reversed: "CET-1" lies one hour ahead of UTC. tzset
    // makes the C library take up the change.
    PinnedZone()
    {
        if (const char* tz = std::getenv("TZ"))
            _saved = tz;
        ::setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
        ::tzset();
    }
    ~PinnedZone()
    {
        if (_saved)
            ::setenv("TZ", _saved->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }
    // A copy would put the old zone back when it is destroyed, while the first object still counts
    // on the pinned one.
    PinnedZone(const PinnedZone&) = delete;
    PinnedZone& operator=(const PinnedZone&) = delete;

private:
    // Empty means TZ was not set at all, which the destructor restores by unsetting it; that
    // differs from a TZ set to an empty text.
    std::optional<std::string> _saved;
};

// The name is derived from the id, "1" giving "t1"; each target gets the same rectangle, so only
// id and name tell them apart.
inline client::Target target(const QString& id)
{
    return client::Target::create(QStringLiteral("t") + id, client::DisplayRect{100, 100, 200, 200}, id);
}

inline client::Json displacements(std::initializer_list<std::tuple<const char*, qint64, double, double>> items)
{
    // Starting from an explicit array lets an empty `items` come out as an empty list under
    // "Displacements" instead of null.
    client::Json list = client::Json::array();
    for (const auto& [id, ts, x, y] : items)
        list.push_back(client::Json{{"targetId", id}, {"ts", ts}, {"sigmaX", x}, {"sigmaY", y}});
    return client::Json{{"Displacements", list}};
}

class MeasureFixture : public testing::Test {
protected:
    MeasureFixture() { services->instrument().rebase(instrument.baseUrl()); }

    // Serves `ids` and lets the holder load them.
    void loadTargets(std::initializer_list<const char*> ids)
    {
        client::Json list = client::Json::array();
        for (const char* id : ids)
            list.push_back(target(QString::fromLatin1(id)).convertToJson());
        instrument.targets = list;
        // The request is answered later, so the wait needs both conditions: loading has ended and
        // the state holds as many targets as were served. A failed wait returns from this helper
        // only, not from the calling test.
        targets.add(client::RequestTargets{});
        ASSERT_TRUE(support::waitUntil(
            [&] { return !targets.state().isLoading && targets.state().targets.size() == qsizetype(ids.size()); }));
    }

    // History loads and the target cache run in the background: let them end, then
    // close the instrument's files before the folder goes.
    void TearDown() override
    {
        chart.close();
        support::processEvents();
        client::TelemetryRepository(paths).closeDeviceDatabase(QStringLiteral("WY0001"));
        client::EnvstatusRepository(paths).closeDeviceDatabase(QStringLiteral("WY0001"));
        (void)support::await(store.database(QStringLiteral("WY0001")).query(QStringLiteral("SELECT 1")));
        support::processEvents();
    }

    [[nodiscard]] QString toast() const
    {
        return support::toastText(window);
    }
    [[nodiscard]] QWidget* overlayContent() const
    {
        return support::overlayContent(window);
    }
    [[nodiscard]] const client::ChartQueryData1& query() const { return chart.state().chartQuery; }
    [[nodiscard]] qint64 nowMs() const { return services.clock.nowMs(); }

    // Members are built from top to bottom and destroyed in reverse, and many take earlier ones as
    // arguments: `paths` needs `services`, `store` needs `device` and `panTilt`, `targets` needs
    // `store`. Keep this order when adding or moving one. The zone comes first so that it covers
    // the whole life of the others.
    PinnedZone zone;
    support::TestServices services;
    support::FakeInstrument instrument{QStringLiteral("WY0001"), QStringLiteral("T8L")};
    client::AppPaths paths{services.roots()};
    client::DeviceDatabase database{paths};
    client::NetworkSettings network = services->network().get();
    client::WyDeviceRepository repository{database, services->instrument(), paths, network, services.clock};
    // The id has to match the fake instrument's above and the one whose databases TearDown closes.
    client::WyDeviceBloc device{QStringLiteral("WY0001"), QStringLiteral("127.0.0.1"), repository,
                                services->instrument()};
    client::M7TargetPanTilt panTilt{services->instrument()};
    client::TargetRepository store{device, services->instrument(), panTilt, paths, services.clock};
    client::TargetBloc targets{store, services->instrument(), services.clock};
    client::MeasurementChartBloc chart{paths, services->clock()};
    QWidget window;
};

}  // namespace measuretest
