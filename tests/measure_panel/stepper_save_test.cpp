// The cruise steppers save as they change: one save per key at a time, the latest
// value queued behind it, and the holder taking each accepted value.

#include "panel_fixture.h"

#include <QSpinBox>
#include <QToolButton>

namespace {

using client::CruiseSetting;
using client::WyDeviceStatus;
using paneltest::Json;
using paneltest::PanelFixture;
using support::FakeResponse;

class StepperSaves : public PanelFixture {
protected:
    // Saves are stored as the canned answer does, then answered `delayMs` later.
    void answerSavesAfter(int delayMs, bool accept = true)
    {
        instrument.onRpc("wySetAttributes", [this, delayMs, accept](const support::RpcCall& call) {
            if (!accept)
                return support::FakeInstrument::refusal("500", "refused").delayed(delayMs);
            instrument.sharedAttributes.update(call.params);
            return instrument.ok().delayed(delayMs);
        });
    }

    [[nodiscard]] std::vector<Json> saves() const { return sent("wySetAttributes"); }
    [[nodiscard]] qint64 held(qint64 client::WyDeviceAttribute::*field) const
    {
        return (*device.state().deviceAttribute).*field;
    }
    // Until no save has gone out for a while.
    void waitQuiet()
    {
        std::size_t seen = 0;
        do {
            seen = saves().size();
            support::spinFor(300);
        } while (seen != saves().size());
    }
};

TEST_F(StepperSaves, QuickClicksEndOnTheLastValue)
{
    answerSavesAfter(150);
    know("M7", WyDeviceStatus::idle);
    open();
    client::CruiseStepper* wait = panel->stepper(CruiseSetting::rotationWaitTime);
    for (int i = 0; i < 3; ++i)
        click(wait->plusButton());
    EXPECT_EQ(wait->value(), 13);
    waitQuiet();
    // The first click's save, then only the latest value queued behind it.
    EXPECT_EQ(saves(), (std::vector<Json>{{{"rotationWaitTime", 11}}, {{"rotationWaitTime", 13}}}));
    EXPECT_EQ(instrument.sharedAttributes.value("rotationWaitTime", 0), 13);
    EXPECT_EQ(held(&client::WyDeviceAttribute::rotationWaitTime), 13);
    EXPECT_EQ(logs.texts().filter("rotationWaitTime-result:true").size(), 2);
}

TEST_F(StepperSaves, KeysDoNotWaitForEachOther)
{
    instrument.onRpc("wySetAttributes", [this](const support::RpcCall& call) {
        instrument.sharedAttributes.update(call.params);
        // The velocity answers first although it went out second.
        return instrument.ok().delayed(call.params.contains("motorVelocity") ? 0 : 300);
    });
    know("M7", WyDeviceStatus::idle);
    open();
    click(panel->stepper(CruiseSetting::cruisePointMeasureTime)->plusButton());
    click(panel->stepper(CruiseSetting::motorVelocity)->minusButton());
    ASSERT_TRUE(support::waitUntil([&] { return saves().size() == 2; }));
    // Both replies, the slow one included, before the holder is read.
    ASSERT_TRUE(support::waitUntil([&] { return logs.texts().filter("-result:true").size() == 2; }));
    waitQuiet();
    EXPECT_EQ(held(&client::WyDeviceAttribute::cruisePointMeasureTime), 11);
    EXPECT_EQ(held(&client::WyDeviceAttribute::motorVelocity), 4);
}

TEST_F(StepperSaves, RefusedSaveKeepsTheHolderAndTheStepper)
{
    answerSavesAfter(0, false);
    know("M7", WyDeviceStatus::idle, {{"motorVelocity", 1000}});
    open();
    client::CruiseStepper* velocity = panel->stepper(CruiseSetting::motorVelocity);
    click(velocity->minusButton());
    ASSERT_TRUE(support::waitUntil([&] { return logs.contains("motorVelocity-result:false"); }));
    EXPECT_EQ(velocity->value(), 999);
    EXPECT_EQ(held(&client::WyDeviceAttribute::motorVelocity), 1000);
    EXPECT_EQ(toast(), "");
}

TEST_F(StepperSaves, TypedValueIsSavedOnceWhenDone)
{
    answerSavesAfter(0);
    know("M7", WyDeviceStatus::idle);
    open();
    QSpinBox* number = panel->stepper(CruiseSetting::rotationWaitTime)->number();
    number->selectAll();
    QTest::keyClicks(number, "250");
    support::spinFor(50);
    EXPECT_TRUE(saves().empty());
    QTest::keyClick(number, Qt::Key_Return);
    ASSERT_TRUE(support::waitUntil([&] { return held(&client::WyDeviceAttribute::rotationWaitTime) == 250; }));
    EXPECT_EQ(saves(), (std::vector<Json>{{{"rotationWaitTime", 250}}}));
}

TEST_F(StepperSaves, AtTheLimitAClickSavesNothing)
{
    answerSavesAfter(0);
    know("M7", WyDeviceStatus::idle, {{"rotationWaitTime", 300}});
    open();
    click(panel->stepper(CruiseSetting::rotationWaitTime)->plusButton());
    support::spinFor(100);
    EXPECT_TRUE(saves().empty());
}

// The user's last value reaches the instrument even when the panel closes first.
TEST_F(StepperSaves, QueuedValueGoesAfterThePanelClosed)
{
    answerSavesAfter(150);
    know("M7", WyDeviceStatus::idle);
    open();
    client::CruiseStepper* wait = panel->stepper(CruiseSetting::rotationWaitTime);
    click(wait->plusButton());
    click(wait->plusButton());
    client::closePopup(panel);
    settle();
    ASSERT_TRUE(panel.isNull());
    waitQuiet();
    EXPECT_EQ(saves(), (std::vector<Json>{{{"rotationWaitTime", 11}}, {{"rotationWaitTime", 12}}}));
    EXPECT_EQ(held(&client::WyDeviceAttribute::rotationWaitTime), 12);
    EXPECT_TRUE(device.findChildren<client::CruiseSettingSaver*>().isEmpty());
}

}  // namespace
