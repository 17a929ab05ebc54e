// One instrument from discovery to closing its screen, every peer a loopback fake:
// found by multicast DNS and beside it one found by the hotspot probe, opened on its
// local address, started from the start button and its first target's readings
// charted, its pushed picture stored and shown, the cloud relay taken while another instrument answers at its address and
// left after two failed cloud polls, and a clean close. Each test walks the steps
// before its own.

#include "e2e_fixture.h"

#include "services/picture_file_writer.h"
#include "store/envstatus_repository.h"
#include "store/telemetry_repository.h"
#include "support/jpeg.h"
#include "support/loopback_guard.h"
#include "ui/device_home/device_home_registry.h"
#include "ui/device_home/measurement_tab/chart_canvas.h"
#include "ui/device_home/measurement_tab/data_view.h"
#include "ui/device_home/measurement_tab/measurement_tab.h"
#include "ui/device_home/pictures/history_image.h"
#include "ui/device_home/pictures/history_picture_area.h"
#include "ui/device_home/pictures/view_image.h"

#include <QFile>
#include <QImage>
#include <QtCharts/QXYSeries>

namespace e2e {
namespace {

using client::WebsocketConnectStatus;

TEST_F(EndToEnd, FindsTheInstrumentByMulticastDnsAndTheHotspotProbe)
{
    discover();
    const client::DeviceItem* byMdns = list->card(kDeviceId);
    EXPECT_EQ(byMdns->device().ipAddress, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(byMdns->device().port, std::optional<int>(instrument.port()));
    EXPECT_GE(responder.queryCount(), 1);
    const client::DeviceItem* byProbe = list->card(kHotspotId);
    EXPECT_EQ(byProbe->device().ipAddress, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(byProbe->device().port, std::optional<int>(hotspot.port()));

    // Both are merged into the saved table.
    const auto saved = support::await(services->deviceRepository().listSavedDevices());
    QStringList ids;
    for (const QVariantMap& row : saved)
        ids << row.value(QStringLiteral("id")).toString();
    EXPECT_TRUE(ids.contains(kDeviceId)) << ids.join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(ids.contains(kHotspotId)) << ids.join(QLatin1Char(',')).toStdString();
}

TEST_F(EndToEnd, OpensTheFoundInstrumentOnItsLocalAddress)
{
    ASSERT_NO_FATAL_FAILURE(discover());
    ASSERT_NO_FATAL_FAILURE(openInstrument());
    EXPECT_EQ(set().connection()->ipAddress(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(set().connection()->port(), instrument.port());
    ASSERT_TRUE(support::waitUntil([&] { return set().device()->state().deviceAttribute.has_value(); }));
    EXPECT_EQ(set().device()->state().deviceAttribute->model, QStringLiteral("T8D"));
    ASSERT_FALSE(instrument.ws().openedUrls().isEmpty());
    EXPECT_EQ(instrument.ws().openedUrls().last().path(), QStringLiteral("/ws"));
}

// The road of a new user: nothing cached, the instrument found, opened, started; the
// chart shows what the instrument measures for its first target.
TEST_F(EndToEnd, ChartsTheFirstTargetsLiveReadingsAfterTheStartButton)
{
    ASSERT_NO_FATAL_FAILURE(discover());
    ASSERT_NO_FATAL_FAILURE(openInstrument());
    ASSERT_NO_FATAL_FAILURE(startMeasuring());
    const qint64 started = services.clock.nowMs();

    auto* tab = home->findChild<client::MeasurementTab*>();
    const auto drawn = [&] {
        QList<QPointF> points;
        for (const QXYSeries* line : tab->dataView()->chart()->lines())
            points << line->points();
        return points;
    };
    EXPECT_TRUE(drawn().isEmpty()) << "drawn before the instrument measured";
    services.clock.advance(support::FakeLiveReadings::kReadingMs);
    ASSERT_TRUE(support::waitUntil([&] { return !drawn().isEmpty(); })) << "no live reading reached the chart";

    // The first point is the first target's reading of the first second measured: its
    // X and Y lines.
    const QList<QPointF> points = drawn();
    ASSERT_EQ(points.size(), 2);
    const auto at = static_cast<qint64>(points.first().x());
    EXPECT_GT(at, started - support::FakeLiveReadings::kReadingMs);
    EXPECT_LE(at, services.clock.nowMs());
    const client::Json reading = support::FakeLiveReadings::displacement(kFirstTarget, 0, at);
    EXPECT_DOUBLE_EQ(points[0].y(), reading["sigmaX"].get<double>());
    EXPECT_DOUBLE_EQ(points[1].y(), reading["sigmaY"].get<double>());
    EXPECT_EQ(set().chart()->state().chartData.value(kFirstTarget).size(), 1);
}

TEST_F(EndToEnd, StoresAndShowsAPushedPicture)
{
    ASSERT_NO_FATAL_FAILURE(discover());
    ASSERT_NO_FATAL_FAILURE(openInstrument());

    home->toPath(client::device_home::kViewImage);
    auto* view = qobject_cast<client::ViewImage*>(router->currentPage());
    ASSERT_NE(view, nullptr);
    const QByteArray bytes = support::jpeg(Qt::magenta);
    const qint64 shotMs = services.clock.nowMs();
    instrument.ws().pushImage(0, QString::fromLatin1(bytes.toBase64()), shotMs);

    const client::HistoryImageModel& model = view->history()->model();
    ASSERT_TRUE(support::waitUntil(
        [&] { return model.picture() && model.picture()->source() == QStringLiteral("history"); }))
        << "the pushed picture was never shown";
    EXPECT_EQ(model.selectedMs(), shotMs);
    EXPECT_FALSE(view->history()->pictureArea()->showsEmptyState());
    QFile file(services->pictureWriter().picturePath(kDeviceId, 0, shotMs));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    EXPECT_EQ(file.readAll(), bytes);
}

TEST_F(EndToEnd, FallsBackToTheCloudRelayOnAnotherIdAndReturnsAfterTwoFailedPolls)
{
    ASSERT_NO_FATAL_FAILURE(discover());
    ASSERT_NO_FATAL_FAILURE(openInstrument());

    // Another instrument answers at the saved address: the relay takes over.
    instrument.setDeviceId(QStringLiteral("WY0999"));
    const qsizetype relayedBefore = cloud.relayed(cloudId).size();
    ASSERT_NO_FATAL_FAILURE(beat());
    ASSERT_TRUE(support::waitUntil([&] { return connection()->getStatus() == WebsocketConnectStatus::platform; }))
        << "status " << client::websocketConnectStatusName(connection()->getStatus()).toStdString();
    EXPECT_GT(cloud.relayed(cloudId).size(), relayedBefore);
    EXPECT_TRUE(services->instrument().baseUrl().isEmpty());
    EXPECT_EQ(services->instrument().deviceUuid(), cloudId);
    ASSERT_TRUE(support::waitUntil([&] { return instrument.ws().clientCount() == 0; }))
        << "the stream of the wrong instrument stayed open";
    EXPECT_TRUE(support::waitUntil([&] { return !cloud.ws().subscriptions().isEmpty(); }))
        << "no cloud telemetry subscription";

    // The right instrument is back, but one failed cloud poll is not enough to leave.
    instrument.setDeviceId(kDeviceId);
    relayUp = false;
    ASSERT_NO_FATAL_FAILURE(beat());
    EXPECT_EQ(connection()->getStatus(), WebsocketConnectStatus::platform);
    EXPECT_TRUE(services->instrument().baseUrl().isEmpty());

    ASSERT_NO_FATAL_FAILURE(beat());
    ASSERT_TRUE(support::waitUntil([&] { return connection()->getStatus() == WebsocketConnectStatus::device; }))
        << "status " << client::websocketConnectStatusName(connection()->getStatus()).toStdString();
    EXPECT_EQ(services->instrument().baseUrl(), instrument.baseUrl());
    EXPECT_TRUE(support::waitUntil([&] { return instrument.ws().clientCount() == 1; }));
}

TEST_F(EndToEnd, ClosingStopsTheSyncClosesTheFilesAndStayedOnLoopback)
{
    ASSERT_NO_FATAL_FAILURE(discover());
    ASSERT_NO_FATAL_FAILURE(openInstrument());
    const client::AppPaths paths(services.roots());
    const QString folder = paths.getDatabasePath(kDeviceId);
    // The history charts read the instrument's telemetry and environment files; this
    // run's live query has not reached them, so read them the same way.
    (void)support::await(client::TelemetryRepository(paths).database(kDeviceId).query(QStringLiteral("SELECT 1")));
    (void)support::await(client::EnvstatusRepository(paths).database(kDeviceId).query(QStringLiteral("SELECT 1")));
    ASSERT_FALSE(openFilesUnder(folder).filter(QStringLiteral("telemetry.db")).isEmpty());
    ASSERT_FALSE(openFilesUnder(folder).filter(QStringLiteral("envstatus.db")).isEmpty());

    const std::size_t syncsBefore = services.nativeData.syncCommands.size();
    router->pop();
    services.clock.advance(shell::Router::kTransitionMs + 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(support::waitUntil([&] { return home.isNull(); })) << "the home screen stayed";
    EXPECT_EQ(router->depth(), 1);

    ASSERT_EQ(services.nativeData.syncCommands.size(), syncsBefore + 1);
    EXPECT_TRUE(std::holds_alternative<bindings::SyncCommandStop>(services.nativeData.syncCommands.back().value));
    EXPECT_TRUE(support::waitUntil([&] {
        const QStringList open = openFilesUnder(folder);
        return open.filter(QStringLiteral("telemetry.db")).isEmpty() && open.filter(QStringLiteral("envstatus.db")).isEmpty();
    })) << openFilesUnder(folder).join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(services->instrument().baseUrl().isEmpty());
    EXPECT_TRUE(support::waitUntil([&] { return instrument.ws().clientCount() == 0; }));

    const std::vector<std::string> outside = support::takeLoopbackViolations();
    EXPECT_TRUE(outside.empty()) << outside.front();
}

}  // namespace
}  // namespace e2e
