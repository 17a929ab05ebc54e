// The M9 pan/tilt tab: the D-pad's checks, arithmetic and requests without a motor
// check, the return to zero at speed 5, the zero point of the model's motors, the
// motor restart and the screen's angle loop.

#include "m9_fixture.h"

namespace m9test {
namespace {

using client::ptz::PtzDirection;

// These names serve twice: to script the instrument's answer with onRpc() and to count or list the
// requests it got with calls() and sent().
const char* const kMove = "wyMoveMotor";
const char* const kRead = "getMotorAngle";
const char* const kZero = "wySetZeroPointMotor";
const char* const kReboot = "rebootMotor";

// Builds the params text that sent() yields for one move. The comparison is on the dumped text, so
// key order and number format count: the angle and speed come in as text because a double is
// dumped as 20.0, not 20.
QString move(int motor, const char* angle, const char* vel)
{
    return QStringLiteral(R"({"motorId":%1,"angle":%2,"vel":%3})")
        .arg(motor)
        .arg(QLatin1String(angle), QLatin1String(vel));
}

// Each test starts on an M9L page that is already open, with the records of the opening dropped,
// so counts start at zero. The page opens on Targets, so tests that need the loop or the read-outs
// call showPtz() first.
class M9Ptz : public M9Fixture {
protected:
    void SetUp() override
    {
        // The attributes go in before the page opens, because the motors for the zero point come
        // from them.
        attributes(QStringLiteral("M9L"));
        open();
    }
};

TEST_F(M9Ptz, StepMovesCheckStepAndSpeedAndKeepTheComputedReadOut)
{
    showPtz();
    struct Case {
        const char* step;
        const char* speed;
        PtzDirection direction;
        const char* before;   // the moved motor's read-out
        const char* request;  // the angle sent, "" when nothing may be sent
        int motor;
        const char* after;  // the read-out, or the toast when refused
    };
    // Up and left add, down and right subtract. The refused rows cover zero, negative, empty and
    // non-numeric text, and also text that parses to infinity or NaN, which a plain "greater than
    // zero" check would partly let through.
    const Case cases[] = {
        {"3", "20", PtzDirection::up, "359.00", "2.0", 1, "362.00"},
        {"3", "20", PtzDirection::down, "1.00", "358.0", 1, "-2.00"},
        {"3", "20", PtzDirection::left, "5.00", "8.0", 2, "8.00"},
        {"3", "20", PtzDirection::right, "1.50", "358.5", 2, "-1.50"},
        {"370", "20", PtzDirection::up, "10.00", "20.0", 1, "20.00"},
        {"360", "20", PtzDirection::left, "10.00", "10.0", 2, "10.00"},
        {"0", "20", PtzDirection::up, "10.00", "", 1, "Failed: Step Error"},
        {"-3", "20", PtzDirection::up, "10.00", "", 1, "Failed: Step Error"},
        {"abc", "20", PtzDirection::up, "10.00", "", 1, "Failed: Step Error"},
        {"inf", "20", PtzDirection::up, "10.00", "", 1, "Failed: Step Error"},
        {"nan", "20", PtzDirection::up, "10.00", "", 1, "Failed: Step Error"},
        {"1e999", "20", PtzDirection::up, "10.00", "", 1, "Failed: Step Error"},
        {"3", "0", PtzDirection::left, "10.00", "", 2, "Failed: Speed Error"},
        {"3", "", PtzDirection::left, "10.00", "", 2, "Failed: Speed Error"},
        {"3", "inf", PtzDirection::left, "10.00", "", 2, "Failed: Speed Error"},
        {"3", "nan", PtzDirection::left, "10.00", "", 2, "Failed: Speed Error"},
        {"3", "1e999", PtzDirection::left, "10.00", "", 2, "Failed: Speed Error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("step '") + c.step + "' speed '" + c.speed + "' from " + c.before);
        tab()->stepField()->setText(QString::fromUtf8(c.step));
        tab()->speedField()->setText(QString::fromUtf8(c.speed));
        // Up and down drive motor 1 and its vertical read-out, left and right drive motor 2 and
        // the horizontal one.
        QLineEdit* readOut = c.motor == 1 ? tab()->verticalField() : tab()->horizontalField();
        readOut->setText(QString::fromUtf8(c.before));
        // Dropped after the fields are set and just before the click, so the exact toast and
        // request lists below belong to this press alone.
        forget();
        tab()->directionButton(c.direction)->click();
        if (*c.request == '\0') {
            support::processEvents();
            EXPECT_EQ(toasts.texts, QStringList{QString::fromUtf8(c.after)});
            EXPECT_EQ(readOut->text(), QString::fromUtf8(c.before));
            // A good move asks for its picture 1500 ms later, so the clock has to run that far
            // before the absence of a picture proves anything.
            tick(1500);
            EXPECT_EQ(calls(kMove), 0);
            EXPECT_TRUE(pictureCameras().isEmpty()) << "no picture after a bad field";
            continue;
        }
        ASSERT_TRUE(waitToasts(1));
        EXPECT_EQ(toasts.texts, QStringList{QStringLiteral("Send")});
        EXPECT_EQ(sent(kMove), QStringList{move(c.motor, c.request, "20.0")});
        EXPECT_EQ(readOut->text(), QString::fromUtf8(c.after));
        // Settled, so the next case counts from nothing.
        tick(1500);
        // This waits for the delayed picture of camera 0; left pending, it would be counted in the
        // next case.
        ASSERT_TRUE(support::waitUntil([&] { return pictureCameras() == QList<int>{0}; }));
    }
}

// Pins the delay after a move: nothing at 1400 ms, then one picture and one angle read at 1500 ms.
TEST_F(M9Ptz, AMoveIsFollowedByThePictureAndOneRead)
{
    showPtz();
    // The loop reads every 3000 ms. With one read just done, its next falls outside the 1500 ms
    // watched below, so the single read counted there comes from the move.
    tick(3000);  // past the loop's own read
    forget();
    tab()->verticalField()->setText(QStringLiteral("10.00"));
    tab()->directionButton(PtzDirection::up)->click();
    ASSERT_TRUE(waitToasts(1));
    tick(1400);
    EXPECT_TRUE(pictureCameras().isEmpty());
    EXPECT_EQ(calls(kRead), 0);
    tick(100);
    ASSERT_TRUE(support::waitUntil([&] { return pictureCameras() == QList<int>{0} && calls(kRead) == 1; }));
    // One more tick waits until the read has ended, so the field below has had the answer applied.
    tick(100);
    // The step field is left at its opening value, and 10.00 becomes 13.00, so that value is 3.
    // The computed read-out and the angle read back agree here.
    EXPECT_EQ(tab()->verticalField()->text(), QStringLiteral("13.00")) << "the fake follows the move";
}

// Two failures with the same toast but different traces. A refused move was sent, and its read-out
// keeps the computed 13.00. An unreadable read-out stops the press before any request, leaves the
// text as it was and logs a line. Both still lead to the picture and the read after 1500 ms.
TEST_F(M9Ptz, RefusedOrUnreadableMovesSayFailedAndStillRefresh)
{
    showPtz();
    tick(3000);
    struct Case {
        const char* name;
        bool refused;
        const char* readOut;
        const char* after;
        const char* logged;
    };
    const Case cases[] = {
        {"refused", true, "10.00", "13.00", ""},
        {"unreadable", false, "abc", "abc", "错误：_verticalAngle为空"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The unreadable case gets an instrument that would accept the move, so its "Failed" can
        // only come from the read-out.
        instrument.onRpc(QString::fromLatin1(kMove), c.refused ? support::FakeInstrument::refusal("500", "busy")
                                                               : instrument.ok());
        tab()->verticalField()->setText(QString::fromUtf8(c.readOut));
        forget();
        tab()->directionButton(PtzDirection::up)->click();
        ASSERT_TRUE(waitToasts(1));
        EXPECT_EQ(toasts.texts, QStringList{QStringLiteral("Failed")});
        EXPECT_EQ(tab()->verticalField()->text(), QString::fromUtf8(c.after));
        EXPECT_EQ(calls(kMove), c.refused ? 1 : 0);
        if (*c.logged)
            EXPECT_TRUE(logs.contains(QString::fromUtf8(c.logged)));
        tick(1500);
        ASSERT_TRUE(support::waitUntil([&] { return pictureCameras() == QList<int>{0} && calls(kRead) == 1; }));
        // Lets the running read end before the next case writes its read-out; a late answer would
        // overwrite "abc".
        tick(100);
    }
}

// The return ignores the speed field, which holds "abc" here, and sends 5.0. Motor 2 is moved even
// when motor 1 refuses, and one refusal is enough for "Failed". Both read-outs go to "0" either
// way, without the two decimals a step leaves.
TEST_F(M9Ptz, ReturnToZeroMovesBothMotorsAtSpeed5)
{
    showPtz();
    tick(3000);
    struct Case {
        const char* name;
        bool refuseMotor1;
        const char* result;
    };
    const Case cases[] = {{"both", false, "Returned to reference point"}, {"motor1Refused", true, "Failed"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The flag is copied into the handler, which the instrument keeps and calls later, while
        // the requests are being answered.
        instrument.onRpc(QString::fromLatin1(kMove), [&, refuse = c.refuseMotor1](const support::RpcCall& call) {
            return refuse && call.params.value("motorId", 0) == 1 ? support::FakeInstrument::refusal("500", "stuck")
                                                                  : instrument.ok();
        });
        tab()->speedField()->setText(QStringLiteral("abc"));
        tab()->verticalField()->setText(QStringLiteral("12.00"));
        tab()->horizontalField()->setText(QStringLiteral("40.00"));
        forget();
        tab()->centreButton()->click();
        EXPECT_EQ(toasts.texts, QStringList{QStringLiteral("Returning")}) << "shown before any answer";
        ASSERT_TRUE(waitToasts(2));
        EXPECT_EQ(toasts.texts, (QStringList{QStringLiteral("Returning"), QString::fromUtf8(c.result)}));
        EXPECT_EQ(sent(kMove), (QStringList{move(1, "0.0", "5.0"), move(2, "0.0", "5.0")}));
        EXPECT_EQ(tab()->verticalField()->text(), QStringLiteral("0"));
        EXPECT_EQ(tab()->horizontalField()->text(), QStringLiteral("0"));
        // No clock step comes before this wait: unlike a step move, the return refreshes without
        // the 1500 ms delay.
        ASSERT_TRUE(support::waitUntil([&] { return pictureCameras() == QList<int>{0} && calls(kRead) == 1; }))
            << "picture and read at once";
        tick(100);
    }
}

// Each press shows its toast, but a press made while a restart is still unanswered sends nothing.
// The tab is not shown first, since click() works on a hidden button as long as it is enabled.
TEST_F(M9Ptz, RestartPressedTwiceSendsOneRequest)
{
    // Holding the answer keeps the first request running while the second press arrives.
    instrument.onRpc(QString::fromLatin1(kReboot), instrument.ok().held());
    tab()->restartButton()->click();
    tab()->restartButton()->click();
    const QString requested = QStringLiteral("The motor restart has been requested.");
    EXPECT_EQ(toasts.texts, (QStringList{requested, requested}));
    ASSERT_TRUE(support::waitUntil([&] { return calls(kReboot) == 1; }));
    instrument.http().releaseHeld();
    ASSERT_TRUE(waitToasts(3));
    EXPECT_EQ(toasts.texts.last(), QStringLiteral("Successful"));
    // Time for a queued second request or a fourth toast to turn up, so the final counts show that
    // the second press was dropped, not postponed.
    settle();
    EXPECT_EQ(calls(kReboot), 1);
    EXPECT_EQ(toasts.texts.size(), 3);
}

// The loop reads only on the PTZ tab, one read at a time, and never after the
// screen closed.
TEST_F(M9Ptz, TheAngleLoopReadsOnThePtzTabOnly)
{
    instrument.motorAngles = {{"motorId1Angle", 10.0}, {"motorId2Angle", 20.5}};
    // Three loop periods pass on the Targets tab, enough for three reads if the loop ignored which
    // tab is shown.
    tick(9000);
    EXPECT_EQ(calls(kRead), 0) << "not on Targets";

    showPtz();
    tick(3000);
    EXPECT_EQ(calls(kRead), 1) << "within 3 s after switching back";
    EXPECT_EQ(tab()->verticalField()->text(), QStringLiteral("10.00"));
    EXPECT_EQ(tab()->horizontalField()->text(), QStringLiteral("20.50"));

    // Only motor 2 is reported now; the missing motor 1 angle is logged.
    instrument.motorAngles = {{"motorId2Angle", 7.0}};
    tick(3000);
    EXPECT_EQ(tab()->verticalField()->text(), QStringLiteral("10.00")) << "an absent angle keeps its read-out";
    EXPECT_TRUE(logs.contains(QStringLiteral("getMotorAngle-has-null:")));

    // A hanging read: no second one while it runs, however long and however pressed.
    instrument.onRpc(QString::fromLatin1(kRead), instrument.ok(instrument.motorAngles).held());
    // From here reads are counted relative to this value, as the records are not cleared until the
    // page is closed.
    const int before = calls(kRead);
    // The clock is moved directly because tick() waits for a read to end and would fail on the
    // held one.
    services.clock.advance(3000);
    ASSERT_TRUE(support::waitUntil([&] { return calls(kRead) == before + 1; }));
    // Four more periods, each with a direct call to updateMotorAngle(), neither of which may start
    // a second read. The short spin lets a stray request reach the instrument before the count.
    for (int i = 0; i < 4; ++i) {
        services.clock.advance(3000);
        tab()->updateMotorAngle();
        support::spinFor(20);
    }
    EXPECT_EQ(calls(kRead), before + 1);
    // The normal answer is put back before the release, so reads started afterwards end by
    // themselves.
    instrument.onRpc(QString::fromLatin1(kRead), instrument.ok(instrument.motorAngles));
    instrument.http().releaseHeld();
    ASSERT_TRUE(support::waitUntil([&] { return !tab()->angleLoop().isReading(); }));
    // One period gives exactly one read: the periods missed during the hang are not made up.
    tick(3000);
    EXPECT_EQ(calls(kRead), before + 2) << "the loop goes on after the hang";

    router->popPage(page);
    // Deleting the page at once, rather than waiting for the router, makes the ten periods below
    // run without any page.
    delete page.data();
    support::processEvents();
    settle();
    forget();
    for (int i = 0; i < 10; ++i)
        services.clock.advance(3000);
    settle();
    EXPECT_EQ(calls(kRead), 0) << "nothing after close";
}

// The motors go out as one list in a single request, without a confirmation. The angle read
// follows the answer directly, with no clock step.
TEST_F(M9Ptz, ZeroPointSetsTheModelsMotors)
{
    showPtz();
    tick(3000);
    forget();
    tab()->zeroPointButton()->click();
    ASSERT_TRUE(waitToasts(1));
    EXPECT_EQ(topOverlayContent(), nullptr) << "no question first";
    EXPECT_EQ(toasts.texts, QStringList{QStringLiteral("Successful")});
    EXPECT_EQ(sent(kZero), QStringList{QStringLiteral(R"({"motorId":[1,2]})")});
    ASSERT_TRUE(support::waitUntil([&] { return calls(kRead) == 1; })) << "one read after the answer";
    tick(100);

    instrument.onRpc(QString::fromLatin1(kZero), support::FakeInstrument::refusal("500", "no"));
    forget();
    tab()->zeroPointButton()->click();
    ASSERT_TRUE(waitToasts(1));
    EXPECT_EQ(toasts.texts, QStringList{QStringLiteral("Failed")});
}

// Has no SetUp(), so the test can remove the attributes before it opens the page itself.
class M9PtzWithoutAttributes : public M9Fixture {};

// No attribute set: the model's motors are none, and an empty list is never sent.
TEST_F(M9PtzWithoutAttributes, ZeroPointSendsNothingAndFails)
{
    noAttributes();
    open();
    // With attributes left over there would be motors to send, and the checks below would say
    // nothing about the empty list.
    ASSERT_FALSE(device().state().deviceAttribute.has_value());
    tab()->zeroPointButton()->click();
    ASSERT_TRUE(waitToasts(1));
    EXPECT_EQ(toasts.texts, QStringList{QStringLiteral("Failed")});
    settle();
    EXPECT_EQ(calls(kZero), 0);
}

}  // namespace
}  // namespace m9test
