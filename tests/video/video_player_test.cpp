// The video page over fake players and a fake clock: the controls' auto-hide rules,
// play/pause following the player, the end of a stream, the area's size, refresh,
// full screen, and no timer left behind. No stream is opened.

#include "support/await.h"
#include "support/fake_clock.h"
#include "support/fake_media_player.h"
#include "ui/pages/video/video_controls.h"
#include "ui/pages/video/video_player.h"

#include <QPointer>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using client::VideoControls;
using client::VideoPlayer;

const QString kStream = QStringLiteral("rtsp://127.0.0.1:8554/cam");

// Puts a page into a shown 800 by 600 window, with fake players, network settings and a fake clock
// handed in. The page opens its stream without being asked, so a test starts with a playing
// stream, one recorded opening and the bar visible.
class VideoPage : public testing::Test {
protected:
    VideoPage()
    {
        window.resize(800, 600);
        new QVBoxLayout(&window);
        page = new VideoPlayer(kStream, players, network, clock);
        window.layout()->addWidget(page);
        window.show();
        // Lets the show and layout events run, so that sizes and positions are real before a test
        // reads or clicks them.
        support::processEvents();
    }

    [[nodiscard]] VideoControls& controls() const { return *page->controls(); }
    // Valid only while the page lives: players.last() is null once the page is gone.
    [[nodiscard]] support::FakeMediaPlayer& player() const { return *players.last(); }

    // The point lies near the top left, away from the bar in the bottom right corner, so the click
    // counts as a tap on the picture and presses no button.
    void tap() { QTest::mouseClick(page->controls(), Qt::LeftButton, {}, QPoint(40, 40)); }
    void press(QToolButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

    [[nodiscard]] QStringList openedUrls() const
    {
        QStringList urls;
        for (const auto& source : player().opened)
            urls << source.url;
        return urls;
    }

    // Members are destroyed in reverse order. These three stand before the window so that they
    // outlive the page, which the window deletes as its child.
    client::SharedNetworkSettings network;
    support::FakeClock clock;
    support::FakeMediaPlayers players;
    QWidget window;
    // Turns null when a test deletes the page, which is what the checks for a live page in
    // AutoHide rely on.
    QPointer<VideoPlayer> page;
};

enum class Do { wait, tap, refresh, playPause, close };

// Since visible defaults to true, a bare step such as {Do::tap} or {Do::wait, 1000} also asserts
// that the bar is up afterwards.
struct Step {
    Do action;
    qint64 ms = 0;        // for wait
    bool visible = true;  // the bar's state after the step (not checked after close)
};

struct TimerRow {
    const char* name;
    std::vector<Step> steps;
    int opened;  // times the stream was opened in all
};

void PrintTo(const TimerRow& row, std::ostream* os) { *os << row.name; }

class AutoHide : public VideoPage, public testing::WithParamInterface<TimerRow> {};

// Runs a row's steps in order against one page. Time passes only through clock.advance(), so waits
// of 2999 and then 1 ms land exactly on either side of the limit.
TEST_P(AutoHide, FollowsTheLastInteraction)
{
    // The count expected after a close: the page must take its own timers with it and leave none
    // on the clock.
    const size_t timersBefore = 0;
    int stepNo = 0;
    for (const Step& step : GetParam().steps) {
        ++stepNo;
        switch (step.action) {
        case Do::wait:
            clock.advance(step.ms);
            break;
        case Do::tap:
            tap();
            break;
        case Do::refresh:
            press(controls().refreshButton());
            break;
        case Do::playPause:
            press(controls().playPauseButton());
            break;
        case Do::close:
            // Deleting the page clears the QPointer and takes the widget out of the window's
            // layout, so the window's destructor will not delete it again.
            delete page.data();
            EXPECT_EQ(clock.pendingTimers(), timersBefore);
            EXPECT_EQ(players.last(), nullptr) << "the player ends with the page";
            // Skips the visibility check, as there is no bar left to ask.
            continue;
        }
        // Steps after a close still run, without this check. Their wait of 10000 ms gives a timer
        // left behind the chance to fire.
        if (page) {
            EXPECT_EQ(controls().barVisible(), step.visible) << "after step " << stepNo;
        }
    }
    // A refresh opens the stream again on the same player; it does not make a new one.
    EXPECT_EQ(players.created.size(), 1u);
    if (page) {
        EXPECT_EQ(player().opened.size(), GetParam().opened);
    }
}

// In the refresh row the bar is still up at 2000 + 2999 = 4999 ms after opening, past the first
// limit of 3000, and goes 1 ms later, so the refresh restarted the count. With taps at 0, 1000 and
// 2000 ms the bar goes at 5000. The fading row closes at 3100 ms, 100 ms into the 200 ms fade,
// when the animation itself still needs the clock.
INSTANTIATE_TEST_SUITE_P(
    Rules, AutoHide,
    testing::Values(
        TimerRow{"hidesThreeSecondsAfterOpening", {{Do::wait, 2999, true}, {Do::wait, 1, false}}, 1},
        TimerRow{"tapsOneSecondApartKeepItUp",
                 {{Do::tap},
                  {Do::wait, 1000},
                  {Do::tap},
                  {Do::wait, 1000},
                  {Do::tap},
                  {Do::wait, 2999, true},
                  {Do::wait, 1, false}},
                 1},
        TimerRow{"refreshRestartsPlaybackAndTheTimer",
                 {{Do::wait, 2000}, {Do::refresh}, {Do::wait, 2999, true}, {Do::wait, 1, false}},
                 2},
        TimerRow{"aButtonPressCounts", {{Do::wait, 2500}, {Do::playPause}, {Do::wait, 2999, true}, {Do::wait, 1, false}},
                 1},
        TimerRow{"aTapBringsItBack",
                 {{Do::wait, 3000, false}, {Do::tap, 0, true}, {Do::wait, 2999, true}, {Do::wait, 1, false}},
                 1},
        TimerRow{"closingWhileVisibleLeavesNoTimer", {{Do::wait, 1000}, {Do::close}, {Do::wait, 10000}}, 1},
        TimerRow{"closingWhileFadingLeavesNoTimer", {{Do::wait, 3100, false}, {Do::close}, {Do::wait, 10000}}, 1}),
    [](const testing::TestParamInfo<TimerRow>& info) { return std::string(info.param.name); });

TEST_F(VideoPage, OpensTheStreamOnceAndPlaysAtOnce)
{
    EXPECT_EQ(openedUrls(), QStringList{kStream});
    EXPECT_TRUE(player().playing());
    EXPECT_EQ(page->streamUrl(), kStream);
}

struct SizeRow {
    const char* name;
    QSize window;
    bool capped;  // the stage is lower than 9/16 of its width
};

void PrintTo(const SizeRow& row, std::ostream* os) { *os << row.name; }

class AreaSize : public VideoPage, public testing::WithParamInterface<SizeRow> {};

// Checks the area's size against the stage, its parent widget, and then the bar's place inside the
// area and inside the window.
TEST_P(AreaSize, IsNineSixteenthsOfTheWidthAtMostTheStageCentred)
{
    window.resize(GetParam().window);
    support::processEvents();
    QWidget* area = page->videoArea();
    const QWidget* stage = area->parentWidget();
    // Taken from the page's width and not the window's, because the layout may keep margins around
    // the page. Integer division: a page 800 wide gives 450.
    const int wide = page->width() * 9 / 16;
    EXPECT_EQ(area->width(), page->width());
    // Ties the row to its case, so that both outcomes of the std::min below are really exercised.
    EXPECT_EQ(wide > stage->height(), GetParam().capped) << "the row's window does not show its case";
    EXPECT_EQ(area->height(), std::min(wide, stage->height()));
    EXPECT_EQ(area->y(), (stage->height() - area->height()) / 2);
    // The bar keeps to the bottom right corner, inside the window.
    const QRect bar = controls().bar()->geometry();
    // QRect::right() is the last column inside the rectangle, hence the extra 1. In an area 800
    // wide, a bar with right() at 789 leaves 800 - 789 - 1 = 10 pixels.
    EXPECT_EQ(area->width() - bar.right() - 1, VideoControls::kInset);
    EXPECT_EQ(area->height() - bar.bottom() - 1, VideoControls::kInset);
    // The bar's geometry is relative to its parent. An area hanging below the window could keep
    // the right inset and still hide the bar, so the place is checked in window coordinates too.
    const QRect inWindow(controls().bar()->mapTo(&window, QPoint(0, 0)), bar.size());
    EXPECT_TRUE(window.rect().contains(inWindow)) << "the bar lies at " << inWindow.y() << ".." << inWindow.bottom();
}

INSTANTIATE_TEST_SUITE_P(Windows, AreaSize,
                         testing::Values(SizeRow{"fourByThree", QSize(800, 600), false},
                                         SizeRow{"tall", QSize(640, 900), false},
                                         SizeRow{"maximisedOnSixteenByNine", QSize(1920, 1040), true},
                                         SizeRow{"shortAndWide", QSize(1200, 320), true},
                                         SizeRow{"wideStrip", QSize(2400, 500), true}),
                         [](const testing::TestParamInfo<SizeRow>& info) { return std::string(info.param.name); });

TEST_F(VideoPage, PlayPauseFollowsThePlayer)
{
    QToolButton* button = controls().playPauseButton();
    // The tooltip names what a press will do, not the present state: "Pause" while the stream
    // plays.
    EXPECT_EQ(button->toolTip(), QStringLiteral("Pause"));
    press(button);
    EXPECT_FALSE(player().playing());
    EXPECT_EQ(button->toolTip(), QStringLiteral("Play"));
    press(button);
    EXPECT_TRUE(player().playing());
    // The engine stops on its own: the button follows.
    player().setPlaying(false);
    EXPECT_EQ(button->toolTip(), QStringLiteral("Play"));
}

enum class Before { pause, end, endThenRefresh };

struct PlayRow {
    const char* name;
    Before before;
    int opened;  // times the stream was opened once play was pressed
};

void PrintTo(const PlayRow& row, std::ostream* os) { *os << row.name; }

class PlayPress : public VideoPage, public testing::WithParamInterface<PlayRow> {};

// Brings the page to a stopped state by three routes, then presses play. Playback and tooltip end
// up the same in all three; the number of openings tells a resume from a new opening.
TEST_P(PlayPress, ResumesOrOpensTheEndedStreamAgain)
{
    QToolButton* button = controls().playPauseButton();
    switch (GetParam().before) {
    case Before::pause:
        press(button);
        break;
    case Before::end:
        player().end();
        break;
    // The refresh plays again after the end, so the press pauses it. The play that follows must
    // resume: the total stays at 2, the first opening and the refresh. If the page still took the
    // stream for ended, it would be 3.
    case Before::endThenRefresh:
        player().end();
        press(controls().refreshButton());
        press(button);
        break;
    }
    EXPECT_FALSE(player().playing());
    EXPECT_EQ(button->toolTip(), QStringLiteral("Play"));
    press(button);
    EXPECT_TRUE(player().playing());
    EXPECT_EQ(player().opened.size(), GetParam().opened);
    EXPECT_EQ(openedUrls().last(), kStream);
    EXPECT_EQ(button->toolTip(), QStringLiteral("Pause"));
}

INSTANTIATE_TEST_SUITE_P(Cases, PlayPress,
                         testing::Values(PlayRow{"afterPauseResumes", Before::pause, 1},
                                         PlayRow{"afterTheEndReopens", Before::end, 2},
                                         PlayRow{"afterARefreshResumes", Before::endThenRefresh, 2}),
                         [](const testing::TestParamInfo<PlayRow>& info) { return std::string(info.param.name); });

TEST_F(VideoPage, EveryOpeningCarriesTheInstrumentReplyTimeOut)
{
    // The first opening happened in the fixture's constructor, with the settings still at their
    // defaults.
    EXPECT_EQ(player().opened.at(0).ioTimeoutMs, client::NetworkSettings{}.instrumentRequestTimeoutMs);
    // A local copy; the page sees the change only after set().
    client::NetworkSettings edited = network.get();
    edited.instrumentRequestTimeoutMs = 2500;
    network.set(edited);
    press(controls().refreshButton());
    // Without the end, the next press would pause the stream instead of opening it a third time.
    player().end();
    press(controls().playPauseButton());
    ASSERT_EQ(player().opened.size(), 3);
    EXPECT_EQ(player().opened.at(1).ioTimeoutMs, 2500);
    EXPECT_EQ(player().opened.at(2).ioTimeoutMs, 2500);
}

TEST_F(VideoPage, AHiddenBarTakesNoInputAndFadesOver200Ms)
{
    // Worked out while the bar is up and in the controls' coordinates, as both childAt() and the
    // later click on the controls need it.
    const QPoint onRefresh =
        controls().refreshButton()->mapTo(page->controls(), controls().refreshButton()->rect().center());
    EXPECT_NE(page->controls()->childAt(onRefresh), nullptr);
    clock.advance(VideoControls::kHideAfterMs);
    EXPECT_FALSE(controls().barVisible());
    // Input stops the moment the bar starts to hide, although it can still be seen fading:
    // childAt() finds no button under the point.
    EXPECT_EQ(page->controls()->childAt(onRefresh), nullptr);
    clock.advance(100);
    // Half of the 200 ms fade has passed, so the opacity is near 0.5. The wide band leaves room
    // for the animation's steps.
    EXPECT_GT(controls().barOpacity(), 0.3);
    EXPECT_LT(controls().barOpacity(), 0.7);
    // Makes 220 ms in all, a little past the end of the fade, so that its last step has run.
    clock.advance(120);
    EXPECT_EQ(controls().barOpacity(), 0);

    // The tap meant for the hidden refresh button only brings the bar back.
    QTest::mouseClick(page->controls(), Qt::LeftButton, {}, onRefresh);
    EXPECT_TRUE(controls().barVisible());
    // Still the one opening from the start, so the click did not reach the refresh button.
    EXPECT_EQ(player().opened.size(), 1);
    clock.advance(VideoControls::kFadeMs + 20);
    EXPECT_EQ(controls().barOpacity(), 1);
}

TEST_F(VideoPage, FullScreenTakesTheAreaOutAndBack)
{
    QToolButton* button = controls().fullScreenButton();
    EXPECT_EQ(button->toolTip(), QStringLiteral("Full Screen"));
    press(button);
    EXPECT_TRUE(page->isFullScreen());
    EXPECT_TRUE(page->videoArea()->isWindow());
    EXPECT_EQ(button->toolTip(), QStringLiteral("Exit Full Screen"));
    // Sent to the area and not to the page, because the area is now a window of its own and gets
    // the keys.
    QTest::keyClick(page->videoArea(), Qt::Key_Escape);
    EXPECT_FALSE(page->isFullScreen());
    EXPECT_FALSE(page->videoArea()->isWindow());
    // The area is back in the page's layout and has the page's width again, not the screen's.
    EXPECT_EQ(page->videoArea()->width(), page->width());
    EXPECT_EQ(button->toolTip(), QStringLiteral("Full Screen"));

    // Leaving the page while full screen takes the full-screen video with it.
    press(button);
    // Watched separately, since an area that is its own window could outlast the page.
    QPointer<QWidget> area(page->videoArea());
    delete page.data();
    EXPECT_TRUE(area.isNull());
    EXPECT_EQ(clock.pendingTimers(), 0u);
}

}  // namespace
