// The card and screen rules every target manager shares: the tag line, the
// "Last initialization" buckets from the clock and the error toast's memory.

#include "support/log_capture.h"
#include "view_models/target_card_rules.h"

#include <gtest/gtest.h>

namespace {

// Calls the shared rules directly with tables of inputs and expected texts, without a window or a
// device. The current time is an argument, so the age buckets can be tested to the millisecond
// without a clock. The initialization text and the tag line depend on their arguments alone,
// though a clock error also writes a log line. The toast memory keeps state between calls, so its
// cases are sequences of steps run on one object.
TEST(TargetCardRules, LastInitializationBuckets)
{
    constexpr qint64 now = 1'700'000'000'000;
    constexpr qint64 kMinute = 60'000;
    constexpr qint64 kHour = 60 * kMinute;
    constexpr qint64 kDay = 24 * kHour;
    struct Case {
        qint64 d;  // now - initTs
        const char* text;
    };
    const Case cases[] = {
        {0, "Last initialization: 1 min ago"},
        {59'000, "Last initialization: 1 min ago"},
        {60'000, "Last initialization: 2 min ago"},
        {-30'000, "Last initialization: 1 min ago"},
        {-kMinute, "Last initialization: 1 min ago"},
        {-61'000, "System Time Error"},
        {-2 * kMinute, "System Time Error"},
        {3'599'999, "Last initialization: 60 min ago"},
        {kHour, "Last initialization: 2 hours ago"},
        {86'399'999, "Last initialization: 24 hours ago"},
        {kDay, "Last initialization: 2 days ago"},
        {29 * kDay + 23 * kHour, "Last initialization: 30 days ago"},
        {2'591'999'999, "Last initialization: 30 days ago"},
        {30 * kDay, "Last initialization: 2 months ago"},
        {60 * kDay, "Last initialization: 3 months ago"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(client::lastInitializationText(now, now - c.d), QString::fromUtf8(c.text)) << c.d;
}

TEST(TargetCardRules, ClockErrorIsLogged)
{
    // Has to exist before the first call, since it can only hold what is logged during its life.
    support::LogCapture logs;
    constexpr qint64 now = 1'700'000'000'000;
    (void)client::lastInitializationText(now, now + 60'000);
    // An initialization 60,000 ms ahead of now still counts as "1 min ago" and logs nothing.
    EXPECT_TRUE(logs.texts().filter(QStringLiteral("now: ")).isEmpty());
    (void)client::lastInitializationText(now, now + 120'000);
    // Comparing with a list of one also proves that the error is logged once. The second number is
    // now plus 120,000 ms.
    EXPECT_EQ(logs.texts().filter(QStringLiteral("now: ")),
              QStringList{QStringLiteral("now: 1700000000000 , initTs: 1700000120000")});
}

TEST(TargetCardRules, TagLine)
{
    struct Case {
        const char* name;
        QString model;
        std::optional<double> distance;
        std::optional<double> height;
        QStringList tags;
    };
    // Numbers are rounded to two decimals, so -1.256 becomes -1.26. A missing altitude or an empty
    // model drops its tag, while a missing distance still shows as "--". Zero is a value like
    // others and gives 0.00m.
    const Case cases[] = {
        {"all three", QStringLiteral("J240"), 12.5, -1.256,
         {QStringLiteral("Model：J240"), QStringLiteral("Distance：12.50m"),
          QStringLiteral("Altitude Difference：-1.26m")}},
        {"no altitude", QStringLiteral("J240"), 12.5, std::nullopt,
         {QStringLiteral("Model：J240"), QStringLiteral("Distance：12.50m")}},
        {"empty model", QString(), 0.0, 0.0, {QStringLiteral("Distance：0.00m"), QStringLiteral("Altitude Difference：0.00m")}},
        {"no distance", QString(), std::nullopt, std::nullopt, {QStringLiteral("Distance：--")}},
    };
    for (const auto& c : cases) {
        client::Target target = client::Target::create(QStringLiteral("t"), client::DisplayRect{0, 0, 10, 10}, "1");
        target.targetModel = c.model;
        target.actualMeasureDistance = c.distance;
        target.heightDiff = c.height;
        EXPECT_EQ(client::targetTagLine(target), c.tags) << c.name;
    }
}

// Each step: the state's error text and whether the screen is shown; the toast it gives.
TEST(TargetCardRules, ErrorToastSequences)
{
    struct Step {
        std::optional<QString> error;
        bool shown;
        std::optional<QString> toast;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const QString a = QStringLiteral("camera offline");
    const QString b = QStringLiteral("disk full");
    // The memory holds just the last error text. In a, none, a the state without error does not
    // clear it, so the second a stays silent; in a, b, a the b has replaced it, so a shows again.
    // A text taken while hidden is remembered too and is not made up for later.
    const Case cases[] = {
        {"same text twice with a state without error between",
         {{a, true, a}, {std::nullopt, true, std::nullopt}, {a, true, std::nullopt}}},
        {"a new text shows, the old one again too", {{a, true, a}, {b, true, b}, {a, true, a}}},
        {"remembered while hidden", {{a, false, std::nullopt}, {a, true, std::nullopt}, {b, true, b}}},
        {"no error shows nothing", {{std::nullopt, true, std::nullopt}}},
    };
    for (const auto& c : cases) {
        // A new memory for each case, or the last text of one case would silence the first step of
        // the next.
        client::ErrorToastMemory memory;
        int i = 0;
        for (const Step& step : c.steps)
            EXPECT_EQ(memory.take(step.error, step.shown), step.toast) << c.name << " step " << i++;
    }
}

}  // namespace
