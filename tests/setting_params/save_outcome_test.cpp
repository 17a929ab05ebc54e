// How a save ends when the instrument refuses, never answers, or the user closes the
// panel meanwhile; and what the panel shows when it opens.

#include "params_fixture.h"

#include <QLabel>
#include <QScrollArea>
#include <QToolButton>

namespace paramstest {
namespace {

class SaveOutcome : public ParamsFixture {};

TEST_F(SaveOutcome, ClosedWhileSavingShowsNoToastYetTheReloadIsPosted)
{
    // The reply is held back until releaseHeld(), which leaves time to close the panel while the
    // save is still under way.
    instrument.onRpc(QStringLiteral("wySetAttributes"), instrument.ok().held());
    ASSERT_NE(open(baseAttribute(), false), nullptr);
    confirm();
    // The request must have reached the instrument before Cancel is tapped, or the test would
    // cover a cancelled edit and not a running save.
    ASSERT_TRUE(support::waitUntil([&] { return instrument.http().heldCount() == 1; }));
    tap(popup->cancelButton());
    // popup is a QPointer, so it turns null once the popup is deleted; the reply below then
    // arrives with no panel left.
    EXPECT_TRUE(support::waitUntil([&] { return popup.isNull(); }));
    instrument.http().releaseHeld();
    EXPECT_TRUE(support::waitUntil([&] { return reloads() == 1; }));
    // Checked only after the reload was seen, since the reload follows the save's reply and an
    // earlier look would prove nothing.
    EXPECT_EQ(toast(), QString());
}

// Code "0" is success for other calls, not for this one: "msg" must say "success".
TEST_F(SaveOutcome, ARefusalFailsAndKeepsThePanelWithItsValues)
{
    instrument.onRpc(QStringLiteral("wySetAttributes"), support::FakeResponse::json({{"code", "0"}, {"msg", "busy"}}));
    ASSERT_NE(open(baseAttribute(), false), nullptr);
    // The base attribute has stableSample false, so a switch that is still on after the refusal
    // shows that the edit was kept and not reset.
    tap(panel->samplingSwitch());
    confirm();
    EXPECT_TRUE(support::waitUntil([&] { return toast() == QStringLiteral("failed"); }));
    EXPECT_TRUE(isOpen());
    EXPECT_TRUE(panel->samplingSwitch()->isChecked());
    EXPECT_TRUE(panel->form().values().stableSample);
    EXPECT_TRUE(popup->confirmButton()->isEnabled());
    // Gives a reload that was wrongly posted the chance to go out before the count is taken.
    support::processEvents();
    EXPECT_EQ(reloads(), 0);
    EXPECT_TRUE(logs.contains(QStringLiteral("保存设备属性失败: ")));
}

// A request with no answer must not leave the panel locked: saving() drops and Confirm is enabled
// again when the timeout passes.
TEST_F(SaveOutcome, AHungInstrumentEndsInTheReplyTimeOutAsAFailure)
{
    instrument.onRpc(QStringLiteral("wySetAttributes"), support::FakeResponse::hang());
    ASSERT_NE(open(baseAttribute(), false), nullptr);
    confirm();
    // The request has to be out before the clock moves, otherwise the timeout would not yet cover
    // it.
    ASSERT_TRUE(support::waitUntil([&] { return writes() == 1; }));
    EXPECT_TRUE(panel->form().saving());
    EXPECT_FALSE(popup->confirmButton()->isEnabled()) << "one save at a time";
    // The test moves the clock by the configured timeout itself, so it neither waits in real time
    // nor breaks when the setting changes.
    services.clock.advance(services->network().get().instrumentRequestTimeoutMs);
    EXPECT_TRUE(support::waitUntil([&] { return toast() == QStringLiteral("failed"); }));
    EXPECT_TRUE(isOpen());
    EXPECT_FALSE(panel->form().saving());
    EXPECT_TRUE(popup->confirmButton()->isEnabled());
    EXPECT_EQ(reloads(), 0);
}

// A value is changed first, so that there is an edit to throw away; Cancel must drop it without a
// write.
TEST_F(SaveOutcome, CancelSendsNothing)
{
    ASSERT_NE(open(baseAttribute(), false), nullptr);
    tap(panel->samplingSwitch());
    tap(popup->cancelButton());
    EXPECT_TRUE(support::waitUntil([&] { return popup.isNull(); }));
    support::processEvents();
    EXPECT_EQ(writes(), 0);
}

TEST_F(SaveOutcome, OpensOnTheMeasurementTabWithTheAttributeSetsValues)
{
    // These values differ from baseAttribute(), so a panel that showed fixed defaults would fail.
    // The filter is off but keeps its window sizes 6 and 10, which the test reads once the filter
    // is switched on.
    client::WyDeviceAttribute given = baseAttribute();
    given.filter.type = QStringLiteral("none");
    given.sigmaXDirection = true;
    given.thermostat = client::Thermostat{true, 24.0, std::nullopt};
    ASSERT_NE(open(given, false), nullptr);
    EXPECT_EQ(popup->titleLabel()->text(), QStringLiteral("Parameter Settings"));
    EXPECT_EQ(popup->requestedWidth(), 450);
    EXPECT_EQ(panel->currentPage(), client::SettingParams::measurementTab);
    EXPECT_EQ(panel->tabs()->count(), 3);
    EXPECT_EQ(panel->tabs()->tabText(2), QStringLiteral("Environment"));
    EXPECT_EQ(panel->observeSwitch(), nullptr) << "no upload block outside advanced mode";

    // Windows hidden while the filter is off; switching it on shows the instrument's.
    EXPECT_FALSE(panel->smallWindow()->isVisibleTo(panel));
    tap(panel->filterSwitch());
    EXPECT_TRUE(panel->smallWindow()->isVisibleTo(panel));
    EXPECT_EQ(panel->smallWindow()->value(), 6);
    EXPECT_EQ(panel->largeWindow()->value(), 10);

    EXPECT_EQ(panel->leftRightNote()->text(), QStringLiteral("Left positive"));
    EXPECT_EQ(panel->upDownNote()->text(), QStringLiteral("Down positive"));
    // The note follows the switch at once, before anything is saved.
    tap(panel->leftRightSwitch());
    EXPECT_EQ(panel->leftRightNote()->text(), QStringLiteral("Right positive"));
    // The toggle folds the direction switches away, and a second tap brings them back.
    tap(panel->directionToggle());
    EXPECT_FALSE(panel->leftRightSwitch()->isVisibleTo(panel));
    tap(panel->directionToggle());
    EXPECT_TRUE(panel->leftRightSwitch()->isVisibleTo(panel));

    tab(client::SettingParams::environmentTab);
    EXPECT_EQ(panel->currentPage(), client::SettingParams::environmentTab);
    EXPECT_TRUE(panel->thermostatSwitch()->isChecked());
    // A whole number of degrees is shown with one decimal.
    EXPECT_EQ(panel->targetTemp()->text(), QStringLiteral("24.0"));
    EXPECT_EQ(panel->envInterval()->number()->maximum(), 3600);
    // The wheel over the tabs changes nothing.
    QWheelEvent wheel(QPointF(5, 5), panel->tabs()->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // The event goes straight to the tab bar, with an angle of -120, one notch of a common wheel.
    QCoreApplication::sendEvent(panel->tabs(), &wheel);
    EXPECT_EQ(panel->currentPage(), client::SettingParams::environmentTab);
}

// With the upload off, its interval is shown but read-only; switching it on makes the same field
// editable without reopening the panel.
TEST_F(SaveOutcome, AdvancedModeShowsTheUploadBlockGreyedWhileOffWithItsHelp)
{
    client::WyDeviceAttribute given = baseAttribute();
    given.observeDisp = false;
    given.observeDispInterval = 15;
    ASSERT_NE(open(given, true), nullptr);
    ASSERT_NE(panel->observeSwitch(), nullptr);
    EXPECT_EQ(panel->observeInterval()->text(), QStringLiteral("15"));
    EXPECT_TRUE(panel->observeInterval()->isReadOnly());
    tap(panel->observeSwitch());
    EXPECT_FALSE(panel->observeInterval()->isReadOnly());
    EXPECT_EQ(panel->observeInterval()->width(), client::SettingParams::kIntervalInputWidth);

    // The second of the two marks explains the upload interval; the size is asserted first because
    // at(1) needs it.
    ASSERT_EQ(panel->helpMarks().size(), 2);
    tap(panel->helpMarks().at(1));
    // Set inside the wait, which captures it by reference, and used after it; the popover may
    // appear only some events after the tap.
    QWidget* popover = nullptr;
    ASSERT_TRUE(support::waitUntil([&] {
        popover = panel->findChild<QWidget*>(QStringLiteral("helpPopover"));
        return popover && popover->isVisible();
    }));
    EXPECT_EQ(popover->width(), client::SettingParams::kPopoverWidth);
    const auto* text = popover->findChild<QLabel*>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), QStringLiteral("0 uploads every displacement batch. Values greater than 0 upload the latest "
                                           "batch every N seconds."));
    popover->close();
}

}  // namespace
}  // namespace paramstest
