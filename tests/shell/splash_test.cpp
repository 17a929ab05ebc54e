#include "base/config/app_config.h"
#include "support/await.h"
#include "support/fake_clock.h"
#include "ui/theme/theme_applier.h"
#include "ui/starter/pavonis_splash.h"
#include "ui/starter/pavonis_text.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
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

class InitialConfig final : public shell::StartRepo {
public:
    QCoro::Task<app::AppConfig> initApp() override { co_return app::AppConfig::initial(); }
};

class NoReactions final : public shell::StartupReactions {
public:
    void onLoaded(qint64, const app::AppConfig&) override {}
    void onStartSuccess(const app::AppConfig&) override {}
    void onStartFailed(const QString&) override {}
};

// The letter's fill is anchored to the letter, so each of its four colours shows.
TEST(Splash, TheLogoLetterShowsRedYellowBlueAndGreen)
{
    // In the look the app starts in (its root view applies it before the splash
    // shows), not in whatever font a test before this one left in place.
    app::applyTheme(app::themeFor(app::AppConfig::initial(), false), l10n::Language::en_US);
    support::FakeClock clock;
    InitialConfig repo;
    NoReactions reactions;
    shell::StartupController controller(repo, clock);
    shell::PavonisSplash splash(controller, reactions, clock);
    splash.resize(920, 680);
    splash.show();
    support::processEvents();
    auto* logo = splash.findChild<QWidget*>(QStringLiteral("logoGroup"));
    ASSERT_NE(logo, nullptr);
    const QImage image = logo->grab().toImage();

    // Hues of the four colours; the blue ring lies outside the letter's circle.
    const std::array<int, 4> hues = {0, 60, 240, 120};
    std::array<int, 4> counts{};
    int letter = 0;
    const QPointF centre = QRectF(image.rect()).center();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (std::hypot(x - centre.x(), y - centre.y()) > 18)
                continue;
            const QColor c = image.pixelColor(x, y).toHsv();
            if (c.hsvSaturation() < 150 || c.value() < 100)
                continue;
            ++letter;
            for (std::size_t i = 0; i < hues.size(); ++i) {
                const int distance = std::abs(c.hsvHue() - hues[i]);
                if (std::min(distance, 360 - distance) <= 20)
                    ++counts[i];
            }
        }
    }
    ASSERT_GT(letter, 60) << "no letter drawn";
    for (std::size_t i = 0; i < hues.size(); ++i)
        EXPECT_GE(counts[i] * 100, letter * 3) << "hue " << hues[i] << ": " << counts[i] << " of " << letter;
}

}  // namespace
