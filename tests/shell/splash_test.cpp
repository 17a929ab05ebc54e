#include "src/starter/pavonis_text.h"
#include "support/fake_clock.h"

#include <gtest/gtest.h>

#include <numbers>

namespace {

TEST(PavonisText, TheCopyLeansSixDegreesOnceTheAnimationEnded)
{
    support::FakeClock clock;
    shell::PavonisText text(QStringLiteral("Quorvane"), Qt::blue, 32, clock);
    text.show();
    EXPECT_DOUBLE_EQ(text.shearAngle(), 0.0);
    clock.advance(400);
    // Eases out: past half its lean at half its time.
    EXPECT_GT(text.shearAngle(), std::numbers::pi / 60);
    EXPECT_LT(text.shearAngle(), std::numbers::pi / 30);
    clock.advance(400);
    EXPECT_DOUBLE_EQ(text.shearAngle(), std::numbers::pi / 30);
    EXPECT_EQ(clock.pendingTimers(), 0u);
}

}  // namespace
