// The home app bar of an open instrument: signal, status, connection and cloud link
// as the holders and the cloud-link poll give them.

#include "home_fixture.h"

#include "ui/components/status_chip.h"
#include "ui/device_home/web_socket_status_dialog.h"

#include <QPushButton>
#include <QToolButton>

namespace hometest {
namespace {

// Checks the bar from three sides: phases added to the connection holder, attributes added to the
// device holder, and answers of the fake instrument to the cloud status request. Changes reach the
// bar through the event loop, so tests wait for the new text before they compare it. Polls follow
// the test clock, and a poll counts as finished when its request has been seen and the bar is no
// longer loading.
class AppBar : public HomeFixture {
protected:
    // The row is saved before the page opens. The last wait is for the direct connection to the
    // device, which the tests of the connection text and the cloud polls build on.
    void openLinked()
    {
        saveRow();
        open();
        ASSERT_TRUE(ready());
        ASSERT_TRUE(linked());
        ASSERT_TRUE(support::waitUntil(
            [&] { return set().connection()->getStatus() == client::WebsocketConnectStatus::device; }));
    }
    // Dereferences the page's bar, so it may be used once the page is open.
    [[nodiscard]] client::HomeAppBar& bar() { return *page->appBar(); }
    [[nodiscard]] QString cloudText() { return bar().cloudButton()->toolTip(); }
    // Counts the requests since the instrument started. It is not reset, so later polls are
    // measured against a count taken earlier.
    [[nodiscard]] int cloudPolls()
    {
        return static_cast<int>(instrument.http().requestsTo(QStringLiteral("/api/cloud/status")).size());
    }
    // Sets the answer for coming polls. To shape the first poll it has to be called before
    // openLinked(), as the bar starts polling when it is made.
    void answerCloud(support::FakeResponse response)
    {
        instrument.onHttp("GET", QStringLiteral("/api/cloud/status"), std::move(response));
    }
    // The poll the bar starts when it is made waits for the heartbeat's local address,
    // then asks the instrument there.
    void firstPollEnded()
    {
        ASSERT_TRUE(support::waitUntil([&] { return cloudPolls() == 1 && !bar().cloudPoll().loading; }));
    }
    // The next poll and its end.
    void nextPoll()
    {
        // The count is read before the clock moves, so that a quick request cannot be missed.
        // Waiting for loading to end as well makes sure the reply has been handled, not merely
        // asked for.
        const int before = cloudPolls();
        services.clock.advance(client::HomeAppBar::kCloudPollMs);
        ASSERT_TRUE(support::waitUntil([&] { return cloudPolls() > before && !bar().cloudPoll().loading; }));
    }
};

TEST_F(AppBar, SignalAndStatusFollowTheAttributes)
{
    saveRow();
    // The device cannot be reached, so the phases come from the events added by the test.
    unreachable();
    open();
    ASSERT_TRUE(ready());
    EXPECT_TRUE(bar().signalButton()->isHidden()) << "no attributes, no signal";
    // Without a connection the chip shows the connection, not a status nobody reported.
    EXPECT_EQ(bar().statusChip()->look().label, QStringLiteral("Unable to connect to device"));
    set().connection()->add(client::WebSocketPhaseChanged{client::WebSocketPhase::connected, std::nullopt});
    ASSERT_TRUE(support::waitUntil([&] { return bar().statusChip()->look().label == QStringLiteral("Idle"); }));

    client::WyDeviceAttribute attribute;
    // The quality arrives as text; "50" is graded Medium.
    attribute.signalQuality = QStringLiteral("50");
    attribute.wyDeviceStatus = client::WyDeviceStatus::measuring;
    set().device()->add(client::UpdateDeviceAttributes{attribute});
    ASSERT_TRUE(support::waitUntil([&] { return !bar().signalButton()->isHidden(); }));
    EXPECT_EQ(bar().signalButton()->toolTip(), QStringLiteral("4G Signal Quality - Medium"));
    EXPECT_EQ(bar().statusChip()->look().label, QStringLiteral("Measuring"));
    EXPECT_EQ(bar().statusChip()->look().tooltip, QStringLiteral("Device Status: Measuring"));
    set().connection()->add(client::WebSocketPhaseChanged{client::WebSocketPhase::error, QStringLiteral("gone")});
    ASSERT_TRUE(support::waitUntil([&] { return bar().statusChip()->look().label == QStringLiteral("Error"); }))
        << "the chip kept the stale status";
    set().connection()->add(client::WebSocketPhaseChanged{client::WebSocketPhase::connected, std::nullopt});
    // No new attributes were sent since the error. The measuring status was kept behind the
    // connection's label and shows again once the phase is connected.
    ASSERT_TRUE(support::waitUntil([&] { return bar().statusChip()->look().label == QStringLiteral("Measuring"); }));
    bar().signalButton()->click();
    EXPECT_EQ(toast(), QStringLiteral("4G Signal Quality - Medium"));

    // A fraction is not accepted as a quality, so the button hides again as if nothing had been
    // reported.
    attribute.signalQuality = QStringLiteral("50.5");
    set().device()->add(client::UpdateDeviceAttributes{attribute});
    EXPECT_TRUE(support::waitUntil([&] { return bar().signalButton()->isHidden(); }));
}

TEST_F(AppBar, ConnectionIconAndDialogNameTheTransport)
{
    openLinked();
    // The transport and the phase are separate values: openLinked() waited for the first, and the
    // tooltip also needs the second.
    ASSERT_TRUE(support::waitUntil(
        [&] { return set().connection()->state().phase == client::WebSocketPhase::connected; }));
    EXPECT_EQ(bar().connectionButton()->toolTip(), QStringLiteral("Connected to device (Local Network)"));
    bar().connectionButton()->click();
    // The cast yields null for another kind of popup, so the assertion checks the type as well as
    // the presence.
    auto* dialog = qobject_cast<client::WebSocketStatusDialog*>(topPopup());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->text(), QStringLiteral("Connected to device (Local Network)"));
    set().connection()->add(client::WebSocketPhaseChanged{client::WebSocketPhase::error, QStringLiteral("x")});
    // The dialog is still open when the phase changes, so its text has to follow the holder. Just
    // the start is compared, leaving the reason in brackets open.
    EXPECT_TRUE(support::waitUntil([&] { return dialog->text().startsWith(QStringLiteral("Error (")); }));
    dialog->cancelButton()->click();
    EXPECT_TRUE(support::waitUntil([&] { return topPopup() == nullptr; }));
}

TEST_F(AppBar, TheFirstPollReachesTheInstrument)
{
    // One flag alone is enough for Connected; cloud2 is not in this answer, and the next test does
    // the same with cloud2 alone.
    answerCloud(instrument.ok(client::Json{{"cloud1", true}}));
    openLinked();
    firstPollEnded();
    EXPECT_FALSE(bar().cloudPoll().lastFailed);
    EXPECT_EQ(cloudText(), QStringLiteral("Cloud: Connected"));
}

TEST_F(AppBar, CloudLinkTextsFollowThePolls)
{
    // A failure with no earlier reading gives Unknown. After a good reading the same failure keeps
    // Connected and adds that the refresh failed.
    answerCloud(support::FakeResponse::text("down", 500));
    openLinked();
    firstPollEnded();
    EXPECT_EQ(cloudText(), QStringLiteral("Cloud: Unknown (failed to load)"));

    answerCloud(instrument.ok(client::Json{{"cloud2", true}}));
    nextPoll();
    EXPECT_EQ(cloudText(), QStringLiteral("Cloud: Connected"));

    answerCloud(support::FakeResponse::text("down", 500));
    nextPoll();
    EXPECT_EQ(cloudText(), QStringLiteral("Cloud: Connected (refresh failed)"));

    answerCloud(instrument.ok(client::Json{{"cloud1", false}, {"cloud2", false}}));
    nextPoll();
    EXPECT_EQ(cloudText(), QStringLiteral("Cloud: Disconnected"));
}

TEST_F(AppBar, ASlowPollHoldsBackTheNextOne)
{
    openLinked();
    firstPollEnded();
    // The request is accepted but stays unanswered, which keeps the poll loading past the next
    // interval.
    answerCloud(support::FakeResponse::hang());
    const int before = cloudPolls();
    services.clock.advance(client::HomeAppBar::kCloudPollMs);
    ASSERT_TRUE(support::waitUntil([&] { return cloudPolls() == before + 1; }));
    EXPECT_TRUE(bar().cloudPoll().loading);
    services.clock.advance(client::HomeAppBar::kCloudPollMs);
    // A request that must not come cannot be waited for, so some real time passes to let a wrong
    // one arrive before counting.
    support::spinFor(100);
    EXPECT_EQ(cloudPolls(), before + 1) << "one request at a time";
    EXPECT_EQ(cloudText(), QStringLiteral("Cloud: Disconnected")) << "running, the flags last read stay";
}

}  // namespace
}  // namespace hometest
