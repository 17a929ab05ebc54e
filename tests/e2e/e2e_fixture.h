#pragma once

// The instrument list and an instrument's home screen over the run's services, the
// way a user reaches them: a router over the list's route, the multicast DNS
// settings pointed at a FakeMdnsResponder, the hotspot address at a second fake
// instrument, the cloud at a FakeCloud that relays to the first one. Each step
// helper leaves the run where the next one starts, so a test of a later step first
// walks the earlier ones.

#include "base/app_paths.h"
#include "instrument/rpc/wy_api_client.h"
#include "model/target.h"
#include "services/app_services.h"
#include "services/tb_client_service.h"
#include "state/measurement_chart_bloc.h"
#include "state/target_bloc.h"
#include "state/web_socket_bloc.h"
#include "state/wy_device_bloc.h"
#include "support/await.h"
#include "support/fake_cloud.h"
#include "support/fake_cloud_parts.h"
#include "support/fake_instrument.h"
#include "support/fake_mdns_responder.h"
#include "support/log_capture.h"
#include "support/test_services.h"
#include "ui/components/modal_overlay.h"
#include "ui/device_home/device_connection_set.h"
#include "ui/device_home/device_overview.h"
#include "ui/device_home/measurement/measurement_start_panel.h"
#include "ui/device_home/measurement_tab/measurement_tab.h"
#include "ui/discovery/device_discovery_page.h"
#include "ui/discovery/device_discovery_routes.h"
#include "ui/discovery/device_item.h"
#include "ui/shell/router.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace e2e {

inline const QString kDeviceId = QStringLiteral("WY0001");
inline const QString kHotspotId = QStringLiteral("HOT0001");
inline const QString kFirstTarget = QStringLiteral("A");
inline constexpr int kLookupWindowMs = 500;

class EndToEnd : public testing::Test {
protected:
    EndToEnd()
    {
        services.cloudLogin = true;
        client::NetworkSettings network = services->network().get();
        network.platformBaseUrl = cloud.baseUrl();
        network.mdnsEnabled = true;
        network.mdnsGroup = QHostAddress(QHostAddress::LocalHost);
        network.mdnsPort = responder.port();
        network.mdnsListenPort = 0;
        network.mdnsLookupWindowMs = kLookupWindowMs;
        network.hotspotHost = QStringLiteral("127.0.0.1");
        network.hotspotPort = hotspot.port();
        network.hotspotProbeEnabled = true;
        services->network().set(network);

        instrument.clientAttributes["model"] = "T8D";
        instrument.sharedAttributes["model"] = "T8D";
        client::Json targets = client::Json::array();
        targets.push_back(client::Target::create(QStringLiteral("tA"), client::DisplayRect{100, 100, 200, 200},
                                                 QStringLiteral("A"))
                              .convertToJson());
        targets.push_back(client::Target::create(QStringLiteral("tB"), client::DisplayRect{300, 100, 400, 200},
                                                 QStringLiteral("B"))
                              .convertToJson());
        instrument.targets = targets;
        instrument.measureLive(services.clock);
        responder.addInstrument({"WY0001", "wy0001", instrument.port(), {{127, 0, 0, 1}},
                                 {{"deviceId=WY0001", "deviceModel=T8D", "deviceName=Pier"}}});

        cloudId = support::fake_cloud::idOf(cloud.putDevice(client::Json{{"name", "WY0001"}, {"type", "wy"}}));
        cloud.relayTo(cloudId, [this](const client::Json&) {
            if (!relayUp)
                return support::FakeCloud::emptyGatewayTimeout();
            return instrument.ok(
                client::Json{{"client", instrument.clientAttributes}, {"shared", instrument.sharedAttributes}});
        });

        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        window.resize(1100, 760);
    }

    ~EndToEnd() override
    {
        delete home.data();
        router.reset();
        qDeleteAll(window.findChildren<client::ModalOverlay*>(Qt::FindDirectChildrenOnly));
        support::processEvents();
        (void)support::await(services->deviceRepository().listSavedDevices());
        support::processEvents();
    }

    // Moves the fake clock on in small steps until `condition` holds, letting loopback
    // replies arrive between the steps.
    template <typename Condition>
    [[nodiscard]] bool advanceUntil(Condition condition, qint64 stepMs, int steps)
    {
        for (int i = 0; i < steps; ++i) {
            if (support::waitUntil(condition, 50))
                return true;
            services.clock.advance(stepMs);
        }
        return support::waitUntil(condition, 200);
    }

    // Step 1: logged in to the fake cloud, the list opens and its sources find both
    // instruments on loopback.
    void discover()
    {
        const auto pair = cloud.issueTokens();
        (void)support::await(services->tbClient().loginFromToken(pair.token, pair.refreshToken));
        ASSERT_TRUE(services->tbClient().loggedIn());

        shell::Route root;
        root.children = client::deviceDiscoveryRoutes(*services);
        router = std::make_unique<shell::Router>(root, nullptr, services.clock);
        window.layout()->addWidget(router->view());
        window.show();
        router->go(QStringLiteral("/wy_home"));
        list = qobject_cast<client::DeviceDiscoveryPage*>(router->currentPage());
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(support::waitUntil([&] { return list->isScanning(); })) << "discovery did not start on opening";
        // The cloud source may show the instrument first, without its local address.
        const auto found = [&] {
            const client::DeviceItem* local = list->card(kDeviceId);
            return local && local->device().port == std::optional<int>(instrument.port()) && list->card(kHotspotId);
        };
        ASSERT_TRUE(advanceUntil(found, 250, 120))
            << "found: " << foundIds().join(QLatin1Char(',')).toStdString();
    }

    [[nodiscard]] QStringList foundIds() const
    {
        QStringList out;
        for (const client::DeviceItem* card : list->cards())
            out << card->device().id;
        return out;
    }

    // A click on the card of `id` opens its home screen, connected to the instrument.
    void openCard(const QString& id)
    {
        client::DeviceItem* card = list->card(id);
        ASSERT_NE(card, nullptr);
        QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(20, 120));
        ASSERT_TRUE(support::waitUntil([&] { return router->depth() == 2; })) << "the card opened nothing";
        home = qobject_cast<client::DeviceOverview*>(router->currentPage());
        ASSERT_NE(home, nullptr);
        ASSERT_TRUE(support::waitUntil([&] { return home->appBar() != nullptr; })) << "the tabs never showed";
        ASSERT_TRUE(support::waitUntil([&] {
            return connection()->state().phase == client::WebSocketPhase::connected &&
                   connection()->getStatus() == client::WebsocketConnectStatus::device;
        })) << "phase " << client::webSocketPhaseName(connection()->state().phase).toStdString();
    }

    // Step 2: the card opens the home screen, whose first heartbeat links the client
    // to the instrument's local address and opens its live stream; the screen then
    // asks for the targets, and the chart takes the first one 1500 ms after opening.
    void openInstrument()
    {
        ASSERT_NO_FATAL_FAILURE(openCard(kDeviceId));
        ASSERT_EQ(services->instrument().baseUrl(), instrument.baseUrl());
        ASSERT_TRUE(support::waitUntil([&] { return instrument.ws().clientCount() == 1; }));
        ASSERT_TRUE(support::waitUntil([&] { return set().targets()->state().targets.size() == 2; }))
            << "the instrument's targets never arrived";
        services.clock.advance(client::MeasurementTab::kFirstTargetDelayMs);
        ASSERT_TRUE(support::waitUntil([&] { return set().chart()->state().chartQuery.targetId() == kFirstTarget; }))
            << "the chart took no target";
    }

    // Step 3: the start button opens the measurement panel, whose Start starts the
    // instrument measuring.
    void startMeasuring()
    {
        auto* tab = home->findChild<client::MeasurementTab*>();
        ASSERT_NE(tab, nullptr);
        ASSERT_TRUE(support::waitUntil([&] { return tab->startStopButton()->text() == QStringLiteral("Measurement"); }))
            << tab->startStopButton()->text().toStdString();
        tab->startStopButton()->click();
        client::MeasurementStartPanel* panel = nullptr;
        ASSERT_TRUE(support::waitUntil([&] {
            panel = window.findChild<client::MeasurementStartPanel*>();
            return panel && panel->isVisible();
        })) << "the start panel never opened";
        panel->actionButton()->click();
        ASSERT_TRUE(support::waitUntil([&] { return instrument.measuringByHand; })) << "the instrument was not started";
        ASSERT_TRUE(support::waitUntil([&] { return tab->startStopButton()->text() == QStringLiteral("Stop"); }))
            << "the instrument's status never showed";
    }

    [[nodiscard]] client::DeviceConnectionSet& set() { return home->connectionSet(); }
    [[nodiscard]] client::WebSocketBloc* connection() { return set().connection(); }

    // One heartbeat tick and its check to its end.
    void beat()
    {
        services.clock.advance(client::WebSocketBloc::kHeartbeatIntervalMs);
        ASSERT_TRUE(support::waitUntil([&] { return !connection()->isChecking(); })) << "the check did not end";
        support::processEvents();
    }

    // Every file this process holds open under `folder`.
    [[nodiscard]] static QStringList openFilesUnder(const QString& folder)
    {
        QStringList out;
        const QString root = QFileInfo(folder).canonicalFilePath();
        if (root.isEmpty())
            return out;
        for (const QFileInfo& fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System | QDir::Files)) {
            const QString target = fd.symLinkTarget();
            if (target.startsWith(root + QLatin1Char('/')))
                out << target;
        }
        return out;
    }

    support::LogCapture logs;
    support::TestServices services;
    support::FakeCloud cloud{services.clock};
    support::FakeMdnsResponder responder;
    support::FakeInstrument instrument{kDeviceId, QStringLiteral("T8D")};
    // Answers at the hotspot address of the settings.
    support::FakeInstrument hotspot{kHotspotId};
    QString cloudId;
    bool relayUp = true;
    QWidget window;
    std::unique_ptr<shell::Router> router;
    QPointer<client::DeviceDiscoveryPage> list;
    QPointer<client::DeviceOverview> home;
};

}  // namespace e2e
