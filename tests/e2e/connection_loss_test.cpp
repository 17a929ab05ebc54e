// A measuring instrument that drops off the network and comes back, on the fake
// clock: while it is away the app bar's chip shows the connection's state, never
// the stale "Measuring", and a banner says the app is reconnecting; its return is
// told once, and no message speaks of WebSockets.

#include "e2e_fixture.h"

#include "support/screen_probe.h"
#include "support/toast_log.h"
#include "ui/components/status_chip.h"
#include "ui/device_home/home_app_bar.h"

#include <QLabel>

namespace e2e {
namespace {

class ConnectionLoss : public EndToEnd {
protected:
    [[nodiscard]] QString chip() const { return home->appBar()->statusChip()->look().label; }
    [[nodiscard]] bool bannerShown() const
    {
        return home->reconnectBanner() && home->reconnectBanner()->isVisibleTo(home);
    }
    [[nodiscard]] QString toast() const { return support::toastText(window); }

    // The return is told while the clock still moves by heartbeats, so its toast may
    // be gone before the test looks.
    support::ToastLog toasts{&window};
};

TEST_F(ConnectionLoss, TheChipAndBannerFollowTheConnectionThroughALossAndAReturn)
{
    ASSERT_NO_FATAL_FAILURE(discover());
    ASSERT_NO_FATAL_FAILURE(openInstrument());
    ASSERT_NO_FATAL_FAILURE(startMeasuring());
    ASSERT_TRUE(support::waitUntil([&] { return chip() == QStringLiteral("Measuring"); })) << chip().toStdString();
    EXPECT_FALSE(bannerShown());
    services.clock.advance(client::DeviceOverview::kPhaseMessagesAfterMs);

    // Gone from the network, and the cloud cannot reach it either.
    relayUp = false;
    instrument.ws().hangHandshakes(true);
    instrument.ws().drop();
    ASSERT_TRUE(support::waitUntil([&] { return connection()->state().phase != client::WebSocketPhase::connected; }))
        << "the drop went unnoticed";
    EXPECT_NE(chip(), QStringLiteral("Measuring"));
    const QStringList connectionLabels{QStringLiteral("Connecting to device"),
                                       QStringLiteral("Unable to connect to device"), QStringLiteral("Error")};
    EXPECT_TRUE(connectionLabels.contains(chip())) << chip().toStdString();
    EXPECT_TRUE(bannerShown());
    EXPECT_EQ(home->reconnectBanner()->text(), QStringLiteral("Connection to the device lost. Reconnecting…"));
    EXPECT_EQ(toast(), QStringLiteral("Connection to the device lost"));

    // Minutes of failed heartbeats: the chip stays on the connection, the banner stays.
    for (int i = 0; i < 8; ++i) {
        services.clock.advance(client::WebSocketBloc::kHeartbeatIntervalMs);
        support::processEvents();
        EXPECT_TRUE(connectionLabels.contains(chip())) << "beat " << i << ": " << chip().toStdString();
        EXPECT_TRUE(bannerShown()) << "beat " << i;
        EXPECT_FALSE(toast().contains(QStringLiteral("WebSocket"))) << toast().toStdString();
    }

    // Only the instrument comes back: with the cloud relay up as well, a check still
    // out from the loss could time out on the next beat and find the cloud first, and
    // the app rightly stays on a cloud way that works.
    instrument.ws().hangHandshakes(false);
    auto back = [&] {
        return connection()->state().phase == client::WebSocketPhase::connected &&
               connection()->getStatus() == client::WebsocketConnectStatus::device;
    };
    for (int beat = 0; beat < 20 && !back(); ++beat) {
        services.clock.advance(client::WebSocketBloc::kHeartbeatIntervalMs);
        // The check this beat started ends in real time: a probe still out when the
        // clock moves on would time out on it, however well the instrument answers.
        (void)support::waitUntil([&] { return back() || !connection()->isChecking(); });
    }
    ASSERT_TRUE(support::waitUntil(back)) << "never came back";
    ASSERT_TRUE(support::waitUntil([&] { return chip() == QStringLiteral("Measuring"); })) << chip().toStdString();
    EXPECT_FALSE(bannerShown());
    ASSERT_FALSE(toasts.texts.isEmpty());
    EXPECT_EQ(toasts.texts.last(), QStringLiteral("Reconnected to the device"));
    EXPECT_EQ(toasts.texts.count(QStringLiteral("Reconnected to the device")), 1);
}

}  // namespace
}  // namespace e2e
