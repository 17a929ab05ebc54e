// Tap feedback: the action at the tap, the shrink and growth over the duration on
// the clock, the end action when the child is back to full size.

#include "support/fake_clock.h"
#include "ui/components/feedback_view.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class FeedbackViewTest : public testing::Test {
protected:
    FeedbackViewTest()
        : view(new QLabel(QStringLiteral("tap me")), 0.9, 150, clock, [this] { ++taps; }, [this] { ++ends; })
    {
        view.resize(120, 40);
        view.show();
    }

    support::FakeClock clock;
    int taps = 0;
    int ends = 0;
    client::FeedbackView view;
};

TEST_F(FeedbackViewTest, ATapActsAtOnceShrinksToTheFactorAndGrowsBack)
{
    QTest::mouseClick(&view, Qt::LeftButton);
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(view.scale(), 1);
    clock.advance(80);
    EXPECT_NEAR(view.scale(), 1 - 0.1 * 80.0 / 150, 0.011);
    clock.advance(80);  // 160 ms: past the turn
    EXPECT_NEAR(view.scale(), 0.9, 0.011);
    EXPECT_EQ(ends, 0);
    clock.advance(120);  // 280 ms
    EXPECT_GT(view.scale(), 0.9);
    EXPECT_LT(view.scale(), 1);
    EXPECT_EQ(ends, 0);
    clock.advance(40);  // 320 ms: back to full size
    EXPECT_EQ(view.scale(), 1);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(clock.pendingTimers(), 0u);
}

TEST_F(FeedbackViewTest, AReleaseOutsideIsNoTap)
{
    QTest::mousePress(&view, Qt::LeftButton);
    QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(500, 500));
    EXPECT_EQ(taps, 0);
    EXPECT_EQ(clock.pendingTimers(), 0u);
}

TEST_F(FeedbackViewTest, ANewDurationTakesEffect)
{
    view.setDurationMs(400);
    view.tap();
    clock.advance(208);
    EXPECT_NEAR(view.scale(), 1 - 0.1 * 208.0 / 400, 0.005);
    clock.advance(600);
    EXPECT_EQ(ends, 1);
}

}  // namespace
