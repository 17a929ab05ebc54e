// The sampling-frequency control: hertz or seconds per sample, the slider's ends, what a
// typed value hands out and the text it shows.

#include "ui/device_home/frequency_input_field.h"

#include <QLineEdit>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using client::FrequencyInputField;

// What the user does once the field is up; with none, the row checks the starting display alone.
enum class Act { none, type, sliderHome, sliderEnd };

// One case of the table. An empty handedOut means that no frequency may be handed out at all, not
// even by the unit swap; typed is read only for Act::type, so the other rows leave it null.
struct FrequencyRow {
    const char* name;
    double startHz;
    bool seconds;
    Act act;
    const char* typed;
    std::optional<double> handedOut;
    const char* text;
    int sliderStep;  // -1: not checked
};

class FrequencyTable : public testing::TestWithParam<FrequencyRow> {};

TEST_P(FrequencyTable, HandsOutOnlyAllowedFrequencies)
{
    const FrequencyRow& row = GetParam();
    QWidget window;
    // The window owns the field and deletes it, so there is no delete here.
    auto* field = new FrequencyInputField(row.startHz, &window);
    std::vector<double> out;
    // The owner passes each value back, as the panel's form does.
    QObject::connect(field, &FrequencyInputField::frequencyChanged, field, [&](double hz) {
        out.push_back(hz);
        // This runs while the user is still typing, so it also checks that the echoed value leaves
        // the text alone: "0.5" seconds hands out 2 Hz, and the field must still read "0.5"
        // afterwards.
        field->setFrequency(hz);
    });
    window.show();
    // The swap comes before the action, so typed text and slider ends are taken in seconds.
    if (row.seconds)
        QTest::mouseClick(field->swapButton(), Qt::LeftButton);
    switch (row.act) {
    case Act::none:
        break;
    case Act::type:
        field->input()->setFocus();
        // The first key then replaces the shown text; without this, typing "2" over "1" would not
        // leave "2".
        field->input()->selectAll();
        // Each key is an edit of its own, so "60" passes through "6", and out may hold several
        // values by the end.
        QTest::keyClicks(field->input(), QString::fromLatin1(row.typed));
        break;
    case Act::sliderHome:
        QTest::keyClick(field->slider(), Qt::Key_Home);
        break;
    case Act::sliderEnd:
        QTest::keyClick(field->slider(), Qt::Key_End);
        break;
    }
    if (row.handedOut) {
        // The last value handed out is the one in force.
        ASSERT_FALSE(out.empty());
        EXPECT_DOUBLE_EQ(out.back(), *row.handedOut);
    } else {
        // The message is streamed only when the expectation fails, so front() is never called on
        // an empty vector.
        EXPECT_TRUE(out.empty()) << out.front();
    }
    EXPECT_EQ(field->input()->text(), QString::fromLatin1(row.text));
    if (row.sliderStep >= 0)
        EXPECT_EQ(field->slider()->value(), row.sliderStep);
}

constexpr int kEnd = client::kFrequencySliderSteps;

// In hertz the slider runs from 0.000001 to 60, in seconds from 1/60 to 60. Home in seconds is
// therefore 60 Hz, shown as 1/60 = 0.016667, and End is 1/60 Hz, shown as 60. A frequency of
// 0.000001 Hz is 1000000 seconds, far past the slider's 60, so the handle rests at kEnd while the
// text keeps the true number.
INSTANTIATE_TEST_SUITE_P(
    Rows, FrequencyTable,
    testing::Values(
        FrequencyRow{"wholeHertzShowsNoDecimals", 1.0, false, Act::none, nullptr, std::nullopt, "1", -1},
        FrequencyRow{"sixDecimalsTrimmed", 1.0 / 3, false, Act::none, nullptr, std::nullopt, "0.333333", -1},
        FrequencyRow{"halfHertzInSeconds", 0.5, true, Act::none, nullptr, std::nullopt, "2", -1},
        FrequencyRow{"smallestFrequencyInSecondsStandsAtTheEnd", 0.000001, true, Act::none, nullptr, std::nullopt,
                     "1000000", kEnd},
        FrequencyRow{"smallestFrequencyInHertzStandsAtTheStart", 0.000001, false, Act::none, nullptr, std::nullopt,
                     "0.000001", 0},
        FrequencyRow{"typedHertz", 1.0, false, Act::type, "2", 2.0, "2", -1},
        FrequencyRow{"typedUpperBound", 1.0, false, Act::type, "60", 60.0, "60", kEnd},
        FrequencyRow{"typedLowerBound", 1.0, false, Act::type, "0.000001", 0.000001, "0.000001", 0},
        // Typed key by key: "6" is handed out, "61" is not, and stays as typed.
        FrequencyRow{"typedAboveIgnoredTextKept", 1.0, false, Act::type, "61", 6.0, "61", -1},
        FrequencyRow{"typedZeroHertzIgnored", 1.0, false, Act::type, "0", std::nullopt, "0", -1},
        FrequencyRow{"typedZeroSecondsIgnored", 1.0, true, Act::type, "0", std::nullopt, "0", -1},
        FrequencyRow{"typedHalfSecondIsTwoHertz", 1.0, true, Act::type, "0.5", 2.0, "0.5", -1},
        FrequencyRow{"typedNotANumberIgnored", 1.0, false, Act::type, ".", std::nullopt, ".", -1},
        FrequencyRow{"sliderStartInHertz", 1.0, false, Act::sliderHome, nullptr, 0.000001, "0.000001", 0},
        FrequencyRow{"sliderEndInHertz", 1.0, false, Act::sliderEnd, nullptr, 60.0, "60", kEnd},
        FrequencyRow{"sliderStartInSecondsIsSixtyHertz", 1.0, true, Act::sliderHome, nullptr, 60.0, "0.016667", 0},
        FrequencyRow{"sliderEndInSecondsIsOneSixtieth", 1.0, true, Act::sliderEnd, nullptr, 1.0 / 60, "60", kEnd}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FrequencyField, SwapsItsUnitAndSaysSo)
{
    FrequencyInputField field(4.0);
    EXPECT_EQ(field.width(), FrequencyInputField::kWidth);
    EXPECT_EQ(field.unitText(), QStringLiteral("Hz"));
    EXPECT_EQ(field.swapButton()->toolTip(), QStringLiteral("Switch"));
    field.toggleUnit();
    EXPECT_EQ(field.unitText(), QStringLiteral("seconds"));
    // 4 Hz is one sample every 1/4 second; the second toggle must bring back "4" exactly.
    EXPECT_EQ(field.input()->text(), QStringLiteral("0.25"));
    field.toggleUnit();
    EXPECT_EQ(field.input()->text(), QStringLiteral("4"));
}

// The text is rewritten only when it would read differently: "0.50" typed stays
// "0.50" while the owner's value is the same, yet a new value from the owner shows.
TEST(FrequencyField, RewritesTheTextOnlyWhenItDiffers)
{
    FrequencyInputField field(2.0);
    field.toggleUnit();
    field.input()->setText(QStringLiteral("0.50"));
    // 2 Hz is 0.5 seconds, the same number as "0.50", so the text stays; 4 Hz below is 0.25 and
    // replaces it.
    field.setFrequency(2.0);
    EXPECT_EQ(field.input()->text(), QStringLiteral("0.50"));
    field.setFrequency(4.0);
    EXPECT_EQ(field.input()->text(), QStringLiteral("0.25"));
}

}  // namespace
