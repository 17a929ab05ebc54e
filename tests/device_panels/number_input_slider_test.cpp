// The slider with its linked number box: what the box, the slider's label and the
// owner's callback get from a slider move, a stepper change and a new owner value.

#include "base/l10n/gen/app_l10n.h"
#include "ui/components/number_input_slider.h"
#include "ui/device_home/measurement/cruise_stepper.h"

#include <QLabel>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using client::NumberInputSlider;

struct Control {
    QList<int> reported;
    NumberInputSlider slider{&l10n::AppL10n::pwmBrightness, 2000, 0, 8000, [this](int v) { reported << v; }};
};

TEST(NumberInputSlider, ASliderPositionIsCutIntoTheBoxWhileItsLabelRounds)
{
    struct Case {
        int tenths;
        int box;
        QString label;
    };
    for (const Case& c : {Case{49997, 4999, "5000"}, Case{49994, 4999, "4999"}, Case{5, 0, "1"}, Case{80000, 8000, "8000"}}) {
        Control control;
        control.slider.slider()->setValue(c.tenths);
        EXPECT_EQ(control.slider.value(), c.box) << c.tenths;
        EXPECT_EQ(control.slider.sliderLabel()->text(), c.label) << c.tenths;
        EXPECT_EQ(control.reported, QList<int>{c.box}) << c.tenths;
        // The owner passes the reported value back: the slider stays where it was put.
        control.slider.setValue(c.box);
        EXPECT_EQ(control.slider.slider()->value(), c.tenths);
    }
}

TEST(NumberInputSlider, TheStepperReportsAsItIsAndTheOwnersValueMovesBoth)
{
    Control control;
    EXPECT_EQ(control.slider.value(), 2000);
    EXPECT_EQ(control.slider.sliderLabel()->text(), QStringLiteral("2000"));
    QTest::mouseClick(control.slider.stepper()->plusButton(), Qt::LeftButton);
    EXPECT_EQ(control.reported, QList<int>{2001});
    EXPECT_EQ(control.slider.slider()->value(), 20000) << "the slider waits for the owner";

    control.slider.setValue(2001);
    EXPECT_EQ(control.slider.slider()->value(), 20010);
    control.slider.setValue(7000);
    EXPECT_EQ(control.slider.value(), 7000);
    EXPECT_EQ(control.slider.sliderLabel()->text(), QStringLiteral("7000"));
    EXPECT_EQ(control.reported, QList<int>{2001}) << "an owner's value is not reported back";
}

}  // namespace
