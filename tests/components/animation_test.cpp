// The loading dots and the Wi-Fi icon as functions of time, and the thin widgets
// that paint them on the fake clock while shown.

#include "support/fake_clock.h"
#include "ui/components/int_tween_sequence.h"
#include "ui/components/loading_dots.h"
#include "ui/components/loading_page.h"
#include "ui/components/tween_wifi_icon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using client::WifiIcon;

struct WifiRow {
    qint64 ms;
    WifiIcon icon;
};

void PrintTo(const WifiRow& row, std::ostream* os) { *os << row.ms << " ms"; }

class WifiIconAt : public testing::TestWithParam<WifiRow> {};

TEST_P(WifiIconAt, FollowsTheHoldsAndRamps)
{
    EXPECT_EQ(client::wifiIconAt(GetParam().ms), GetParam().icon) << GetParam().ms << " ms";
}

// The rows stand a millisecond or so on either side of each change and leave out the instant
// itself, where rounding would decide. 2000 and 3000 repeat the icons of 0 and 1000, because the
// cycle lasts 2000 ms. Test names are built from the time, so each time may appear only once.
INSTANTIATE_TEST_SUITE_P(
    Cycle, WifiIconAt,
    testing::Values(WifiRow{0, WifiIcon::oneBar}, WifiRow{300, WifiIcon::oneBar}, WifiRow{499, WifiIcon::oneBar},
                    WifiRow{501, WifiIcon::twoBars}, WifiRow{832, WifiIcon::twoBars}, WifiRow{834, WifiIcon::full},
                    WifiRow{1000, WifiIcon::full}, WifiRow{1499, WifiIcon::full}, WifiRow{1501, WifiIcon::twoBars},
                    WifiRow{1832, WifiIcon::twoBars}, WifiRow{1834, WifiIcon::oneBar}, WifiRow{1999, WifiIcon::oneBar},
                    WifiRow{2000, WifiIcon::oneBar}, WifiRow{3000, WifiIcon::full}),
    [](const testing::TestParamInfo<WifiRow>& info) { return "at" + std::to_string(info.param.ms) + "ms"; });

TEST(IntTweenSequence, RampsRoundHalvesAwayFromZero)
{
    // The ramp runs from 0 to 1, so at 0.5 the raw value is 0.5 and must become 1.
    const client::IntTweenSequence up({{0, 1, 1}});
    EXPECT_EQ(up.valueAt(0.49), 0);
    EXPECT_EQ(up.valueAt(0.5), 1);
    // Going down, the raw value at 0.5 is -0.5 and must become -1; rounding by floor(x + 0.5)
    // would give 0.
    const client::IntTweenSequence down({{0, -1, 1}});
    EXPECT_EQ(down.valueAt(0.5), -1);
    EXPECT_EQ(down.valueAt(0.49), 0);
}

// In this area the five places lie 42 pixels apart, from x = 14 to x = 182, at half the height, y
// = 28.
const QSizeF kArea(196, 56);

// Sorting drops which dot stands where, so a caller can check that the places are filled even when
// two dots have changed places.
std::vector<qreal> sortedXs(const std::array<QPointF, client::kLoadingDotCount>& dots)
{
    std::vector<qreal> xs;
    for (const QPointF& d : dots)
        xs.push_back(d.x());
    std::sort(xs.begin(), xs.end());
    return xs;
}

TEST(LoadingDots, EveryPhaseBoundaryHasAllDotsOnTheirRestingPlaces)
{
    const std::vector<qreal> rest = {14, 56, 98, 140, 182};
    // Eight phases have nine boundaries, so k runs to 8, where the cycle ends.
    for (int k = 0; k <= 8; ++k) {
        const auto dots = client::loadingDotPositions(k / 8.0, kArea);
        for (const QPointF& d : dots)
            EXPECT_DOUBLE_EQ(d.y(), 28) << "8v = " << k;
        EXPECT_EQ(sortedXs(dots), rest) << "8v = " << k;
    }
    // The cycle starts with every dot on its own place.
    const auto start = client::loadingDotPositions(0, kArea);
    for (int i = 0; i < client::kLoadingDotCount; ++i)
        EXPECT_EQ(start[static_cast<std::size_t>(i)], client::loadingDotBase(i, kArea));
}

// One phase of the cycle: one dot slides along the line between two neighbouring places while
// another passes it the other way on an arc. In phase 0, dot 0 slides from place 0 to 1 and dot 1
// arcs from 1 to 0.
struct PhaseRow {
    int phase;
    int sliding, slideFrom, slideTo;
    int arcing, arcFrom, arcTo;
    qreal arcY;  // at the middle of the phase
};

void PrintTo(const PhaseRow& row, std::ostream* os) { *os << "phase " << row.phase; }

class LoadingPhase : public testing::TestWithParam<PhaseRow> {};

TEST_P(LoadingPhase, TwoNeighboursChangePlacesOneOnAnArc)
{
    const PhaseRow& r = GetParam();
    // Adding 0.5 picks the middle of the phase, where both moving dots are halfway in x. In phase
    // 0 that is 0.5 / 8 = 0.0625, with both at x = (14 + 56) / 2 = 35.
    const auto dots = client::loadingDotPositions((r.phase + 0.5) / 8.0, kArea);
    const auto x = [](int position) { return client::loadingDotBase(position, kArea).x(); };
    EXPECT_DOUBLE_EQ(dots[r.sliding].x(), (x(r.slideFrom) + x(r.slideTo)) / 2);
    EXPECT_DOUBLE_EQ(dots[r.sliding].y(), 28);
    EXPECT_DOUBLE_EQ(dots[r.arcing].x(), (x(r.arcFrom) + x(r.arcTo)) / 2);
    EXPECT_DOUBLE_EQ(dots[r.arcing].y(), r.arcY);
    for (int i = 0; i < client::kLoadingDotCount; ++i) {
        // The dots that do not move must be on their own places, even those that took part in the
        // phase before. Phase 0 brings dot 0 to place 1, yet in phase 1 it is back on place 0,
        // which is why the boundary test compares sorted positions.
        if (i != r.sliding && i != r.arcing)
            EXPECT_EQ(dots[i], client::loadingDotBase(i, kArea)) << "dot " << i;
    }
}

// The arc peaks 44 pixels off the line: above it (y smaller) in the first four phases.
INSTANTIATE_TEST_SUITE_P(Phases, LoadingPhase,
                         testing::Values(PhaseRow{0, 0, 0, 1, 1, 1, 0, -16}, PhaseRow{1, 1, 1, 2, 2, 2, 1, -16},
                                         PhaseRow{2, 2, 2, 3, 3, 3, 2, -16}, PhaseRow{3, 3, 3, 4, 4, 4, 3, -16},
                                         PhaseRow{4, 3, 4, 3, 4, 3, 4, 72}, PhaseRow{5, 2, 3, 2, 3, 2, 3, 72},
                                         PhaseRow{6, 1, 2, 1, 2, 1, 2, 72}, PhaseRow{7, 0, 1, 0, 1, 0, 1, 72}),
                         [](const testing::TestParamInfo<PhaseRow>& info) {
                             return "phase" + std::to_string(info.param.phase);
                         });

// These two joins are compared dot by dot. Phase 3 leaves dot 3 on place 4 and dot 4 on place 3,
// and phase 4 starts from there; phase 7 brings dots 0 and 1 home. At a join such as phase 0 to 1
// the indices trade places, so this check would not hold there.
TEST(LoadingDots, PhasesThreeAndFourAndTheCycleEndJoinWithoutAJump)
{
    const auto close = [](const auto& a, const auto& b) {
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (QLineF(a[i], b[i]).length() > 0.5)
                return false;
        }
        return true;
    };
    EXPECT_TRUE(close(client::loadingDotPositions(0.5 - 1e-6, kArea), client::loadingDotPositions(0.5, kArea)));
    EXPECT_TRUE(close(client::loadingDotPositions(1 - 1e-6, kArea), client::loadingDotPositions(0, kArea)));
}

TEST(LoadingDots, AreCentredInAWiderArea)
{
    // The area is 100 pixels wider than kArea, so half of that is added on the left: 14 + 50 = 64.
    EXPECT_EQ(client::loadingDotBase(0, QSizeF(296, 100)), QPointF(64, 50));
}

TEST(TweenWifiIcon, AnimatesOnTheClockOnlyWhileShown)
{
    support::FakeClock clock;
    client::TweenWifiIcon icon(clock);
    EXPECT_FALSE(icon.isRunning());
    icon.show();
    ASSERT_TRUE(icon.isRunning());
    clock.advance(1000);
    EXPECT_EQ(icon.icon(), WifiIcon::full);
    clock.advance(600);
    // 1600 ms have now passed in all, within the second stretch of two bars.
    EXPECT_EQ(icon.icon(), WifiIcon::twoBars);
    icon.hide();
    EXPECT_FALSE(icon.isRunning());
    // Hiding has to cancel the pending timer too, not just ignore its next tick.
    EXPECT_EQ(clock.pendingTimers(), 0u);
}

TEST(LoadingPage, DotsRunOnTheClockWhileShownAndStopWhenRemoved)
{
    support::FakeClock clock;
    auto page = std::make_unique<client::LoadingPage>(clock);
    page->resize(600, 800);
    page->show();
    client::CircleAnimationPainter* dots = page->dots();
    ASSERT_TRUE(dots->isRunning());
    // Half a cycle is 1250 ms; the 5 ms more, like the 0.01 tolerance below, leave room for the
    // value moving in frame steps.
    clock.advance(1250 + 5);
    EXPECT_NEAR(dots->value(), 0.5, 0.01);
    EXPECT_EQ(dots->width(), 196);
    // The painter reaches past the 56-pixel row far enough for the arcs; the row lies
    // under the 240-pixel mark in a column centred with 130 pixels of room below.
    EXPECT_EQ(dots->height(), 56 + 2 * client::CircleAnimationPainter::kArcRoom);
    // The column is 426 pixels high, so it starts at (800 - 426) / 2 = 187 and the row at 187 +
    // 240 = 427; the painter begins kArcRoom above that.
    EXPECT_EQ(dots->y() + client::CircleAnimationPainter::kArcRoom, (800 - (240 + 56 + 130)) / 2 + 240);
    // The page is destroyed while still shown, so its timer must go without a hide first.
    page.reset();
    EXPECT_EQ(clock.pendingTimers(), 0u);
}

}  // namespace
