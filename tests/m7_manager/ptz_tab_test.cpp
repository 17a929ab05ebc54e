// The M7 pan/tilt tab: the D-pad's checks, arithmetic and requests, the motors a
// model has, the return to zero, the zero point, the motor restart and the angle
// loop with its single timer.

#include "ptz_fixture.h"

#include <QCheckBox>
#include <QLabel>

namespace m7test {
namespace {

using client::ptz::PtzDirection;

// The method names under which the fake instrument counts, records and answers the tab's requests.
// The counting and recording helpers take them as they are; onRpc needs a QString, so the tests
// convert them there.
const char* const kMove = "wyMoveMotor";
const char* const kRead = "getMotorAngle";
const char* const kZero = "wySetZeroPointMotor";
const char* const kReboot = "rebootMotor";

// Gives the exact JSON text of a move request. Angle and speed come in as text, not as numbers, so
// the comparison also covers how they are written: move(1, "13.0") gives
// {"motorId":1,"angle":13.0,"vel":20.0}, and a request with a plain 13 would not match.
QString move(int motor, const char* angle, const char* vel = "20.0")
{
    // The first arg fills %1, which leaves %2 and %3 for the two-text overload to fill in a single
    // pass.
    return QStringLiteral(R"({"motorId":%1,"angle":%2,"vel":%3})").arg(motor).arg(QLatin1String(angle),
                                                                             QLatin1String(vel));
}

// Keeps the order in which the boxes are given, so a comparison with the expected texts checks the
// order of the rows too.
QStringList boxTexts(const QList<QCheckBox*>& boxes)
{
    QStringList out;
    for (const auto* box : boxes)
        out << box->text();
    return out;
}

using PtzTab = PtzFixture;

TEST_F(PtzTab, LaysOutTheDPadWithItsReadOuts)
{
    showPtz();
    ASSERT_TRUE(tab->isVisible());
    EXPECT_EQ(tab->dPad()->size(), QSize(client::PtzTab::kDPadWidth, client::PtzTab::kDPadHeight));
    // mapTo carries the position up through the parents in between, so the rectangle is in D-pad
    // coordinates even for a button that is not a direct child of the D-pad.
    auto at = [&](QWidget* w) { return QRect(w->mapTo(tab->dPad(), QPoint(0, 0)), w->size()); };
    EXPECT_EQ(at(tab->directionButton(PtzDirection::up)), QRect(110, 20, 72, 72));
    EXPECT_EQ(at(tab->directionButton(PtzDirection::down)), QRect(110, 160, 72, 72));
    EXPECT_EQ(at(tab->directionButton(PtzDirection::left)), QRect(30, 90, 72, 72));
    EXPECT_EQ(at(tab->directionButton(PtzDirection::right)), QRect(190, 90, 72, 72));
    // The centre button shares its middle with the cross around it: 116 + 30 = 146 is the middle
    // of the up button (110 + 36), and 96 + 30 = 126 is the middle of the left one (90 + 36).
    // Moving one of the five rectangles alone breaks this.
    EXPECT_EQ(at(tab->centreButton()), QRect(116, 96, 60, 60));
    EXPECT_EQ(tab->centreButton()->text(), QStringLiteral("Zero Point"));
    EXPECT_EQ(tab->horizontalField()->text(), QStringLiteral("0"));
    EXPECT_EQ(tab->verticalField()->text(), QStringLiteral("0"));
    EXPECT_TRUE(tab->verticalField()->isReadOnly());
    EXPECT_EQ(tab->stepField()->text(), QStringLiteral("3"));
    // Compares the widgets, not their texts: the tab and the page must hand out the same object,
    // so a speed typed in one place is the speed used in the other.
    EXPECT_EQ(tab->speedField(), page->speedField()) << "one speed field for the whole screen";
    EXPECT_TRUE(tab->speedField()->isVisible());
    EXPECT_EQ(tab->speedField()->text(), QStringLiteral("20"));
}

TEST_F(PtzTab, DirectionsCheckStepAndSpeedThenMoveByTheStep)
{
    showPtz();
    struct Case {
        // Step and speed are typed texts, because the refusals depend on what the field holds,
        // including an empty field and words that are not finite numbers.
        const char* step;
        const char* speed;
        PtzDirection direction;
        const char* before;  // the moved motor's read-out
        const char* request;  // "" when nothing may be sent
        // Motor 1 turns the head vertically and owns the vertical read-out; motor 2 does the same
        // for the horizontal one. The refused rows need it as well, to know which read-out must
        // stay as it was.
        int motor;
        const char* after;  // the read-out, or the toast when refused
    };
    // Up and left add the step, down and right subtract it. The request is wrapped into one turn
    // but the read-out is not: down from 1.00 by 3 shows -2.00 and sends 358.0, and up from 359.75
    // by 0.5 shows 360.25 and sends 0.25. The step itself is reduced first, so 365 counts as 5 and
    // 10.00 becomes 15.00; 360 counts as 0 and still sends a move. In the last row both fields are
    // bad and the step is the one reported, so it is checked before the speed.
    const Case cases[] = {
        {"3", "20", PtzDirection::up, "10.00", "13.0", 1, "13.00"},
        {"3", "20", PtzDirection::down, "1.00", "358.0", 1, "-2.00"},
        {"3", "20", PtzDirection::left, "5.00", "8.0", 2, "8.00"},
        {"3", "20", PtzDirection::right, "1.50", "358.5", 2, "-1.50"},
        {"365", "20", PtzDirection::up, "10.00", "15.0", 1, "15.00"},
        {"360", "20", PtzDirection::up, "10.00", "10.0", 1, "10.00"},
        {"0.5", "7.5", PtzDirection::up, "359.75", "0.25", 1, "360.25"},
        {"0", "20", PtzDirection::up, "10.00", "", 1, "Failed: Step Error"},
        {"-5", "20", PtzDirection::up, "10.00", "", 1, "Failed: Step Error"},
        {"", "20", PtzDirection::up, "10.00", "", 1, "Failed: Step Error"},
        {"Infinity", "20", PtzDirection::up, "10.00", "", 1, "Failed: Step Error"},
        {"abc", "20", PtzDirection::up, "10.00", "", 1, "Failed: Step Error"},
        {"3", "0", PtzDirection::left, "10.00", "", 2, "Failed: Speed Error"},
        {"3", "", PtzDirection::left, "10.00", "", 2, "Failed: Speed Error"},
        {"3", "Infinity", PtzDirection::left, "10.00", "", 2, "Failed: Speed Error"},
        {"-5", "0", PtzDirection::left, "10.00", "", 2, "Failed: Step Error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("step '") + c.step + "' speed '" + c.speed + "' from " + c.before);
        // Each row compares the whole toast list and the whole request list, so whatever the row
        // before left behind has to go first.
        forget();
        tab->stepField()->setText(QString::fromUtf8(c.step));
        tab->speedField()->setText(QString::fromUtf8(c.speed));
        QLineEdit* readOut = c.motor == 1 ? tab->verticalField() : tab->horizontalField();
        // The read-out is also the input: the press takes its starting angle from this text, so
        // setting the field is enough to place the motor for the row.
        readOut->setText(QString::fromUtf8(c.before));
        press(c.direction);
        if (*c.request == '\0') {
            // Gives queued work its turn before the test asserts that no request went out; without
            // it a late request would be missed.
            support::processEvents();
            EXPECT_EQ(toasts.texts, QStringList{QString::fromUtf8(c.after)});
            EXPECT_EQ(calls(kMove), 0);
            EXPECT_EQ(readOut->text(), QString::fromUtf8(c.before));
            continue;
        }
        ASSERT_TRUE(waitToasts(1));
        EXPECT_EQ(toasts.texts, QStringList{QStringLiteral("Send")});
        // A whole speed goes out with one decimal, so "20" is expected as 20.0, while "7.5"
        // already has its point and stays as typed.
        const QByteArray vel = QByteArray(c.speed) + (QByteArray(c.speed).contains('.') ? "" : ".0");
        EXPECT_EQ(sent(kMove), QStringList{move(c.motor, c.request, vel.constData())});
        EXPECT_EQ(readOut->text(), QString::fromUtf8(c.after));
    }
}

TEST_F(PtzTab, AMoveIsFollowedByThePictureAndOneRead)
{
    showPtz();
    tab->verticalField()->setText(QStringLiteral("1.00"));
    press(PtzDirection::down);
    ASSERT_TRUE(waitToasts(1));
    // The asked angle is on show as soon as the move is answered, still unwrapped (1 - 3 = -2),
    // before the instrument has been read.
    EXPECT_EQ(tab->verticalField()->text(), QStringLiteral("-2.00"));
    // 1400 ms and then 100 ms bracket the delay of 1.5 s: nothing may be asked before it, and both
    // the picture and the read are due once it is reached. The angle loop's own period is 3 s, so
    // the read counted here belongs to the move.
    tick(1400);
    EXPECT_TRUE(pictureCameras().isEmpty());
    EXPECT_EQ(calls(kRead), 0);
    tick(100);
    ASSERT_TRUE(support::waitUntil([&] { return pictureCameras() == QList<int>{0}; }));
    EXPECT_EQ(calls(kRead), 1);
    // The instrument reports the same position within one turn, so -2.00 turns into 358.00 at the
    // read.
    EXPECT_EQ(tab->verticalField()->text(), QStringLiteral("358.00")) << "the read replaces the asked angle";
}

TEST_F(PtzTab, ARefusedMoveStillShowsTheAskedAngle)
{
    showPtz();
    instrument.onRpc(QString::fromLatin1(kMove), support::FakeInstrument::refusal("500", QStringLiteral("busy")));
    tab->verticalField()->setText(QStringLiteral("10.00"));
    press(PtzDirection::up);
    ASSERT_TRUE(waitToasts(1));
    EXPECT_EQ(toasts.texts, QStringList{QStringLiteral("Failed")});
    // The read-out is set from the request and not from its answer, so a refusal does not take it
    // back; it shows 10 + 3 although the instrument said no.
    EXPECT_EQ(tab->verticalField()->text(), QStringLiteral("13.00"));
    // The picture follows a refused move after the same 1.5 s as a successful one.
    tick(1500);
    ASSERT_TRUE(support::waitUntil([&] { return pictureCameras() == QList<int>{0}; }));
}

// What each model may do: the directions it turns, the motors the centre sends home
// and the zero-point rows.
TEST_F(PtzTab, TheModelDecidesWhichMotorsAreDriven)
{
    struct Case {
        const char* model;
        QList<PtzDirection> moving;
        // The complete list of moves the centre sends, in order. An empty list means that no move
        // goes out at all.
        QStringList centre;
        QStringList rows;
    };
    // One model drives both motors, one only motor 2 and one none. The three columns have to
    // agree: a motor that is missing from the directions is also missing from the return home and
    // from the zero-point rows.
    const Case cases[] = {
        {"M7",
         {PtzDirection::up, PtzDirection::down, PtzDirection::left, PtzDirection::right},
         {move(1, "0.0"), move(2, "0.0")},
         {QStringLiteral("Vertical"), QStringLiteral("Horizontal")}},
        {"N5", {PtzDirection::left, PtzDirection::right}, {move(2, "0.0")}, {QStringLiteral("Horizontal")}},
        {"Z1", {}, {}, {}},
    };
    // Off the PTZ tab no read gets in the way of the counts.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        // The model is set on the instrument and handed to the screen as well, so both sides agree
        // on it for the whole row.
        instrument.clientAttributes["model"] = c.model;
        attributes(QString::fromLatin1(c.model));
        for (PtzDirection d : {PtzDirection::up, PtzDirection::down, PtzDirection::left, PtzDirection::right}) {
            forget();
            // Presses through the tab's own method and not through the button, because the PTZ tab
            // is not the one on show in this test.
            tab->pressDirection(d);
            if (c.moving.contains(d)) {
                ASSERT_TRUE(waitToasts(1));
                EXPECT_EQ(toasts.texts, QStringList{QStringLiteral("Send")});
                EXPECT_EQ(calls(kMove), 1);
                tick(1500);
                // Arrived, so it cannot land in the next count.
                ASSERT_TRUE(support::waitUntil([&] { return pictureCameras() == QList<int>{0}; }));
            } else {
                support::processEvents();
                EXPECT_EQ(toasts.texts, QStringList{QStringLiteral("This device does not support this operation")});
                EXPECT_EQ(calls(kMove), 0);
                // The refusal is also logged with the number of the motor: up and down name motor
                // 1, left and right name motor 2.
                EXPECT_TRUE(logs.contains(d == PtzDirection::up || d == PtzDirection::down
                                              ? QStringLiteral("设备不支持电机1")
                                              : QStringLiteral("设备不支持电机2")));
                // Waits as long as a successful press would take to ask for its picture; an
                // earlier check would pass even if the request were still to come.
                tick(1500);
                EXPECT_TRUE(pictureCameras().isEmpty()) << "a refused press asks for nothing";
            }
        }

        forget();
        tab->pressCentre();
        ASSERT_TRUE(waitToasts(2));
        EXPECT_EQ(toasts.texts,
                  (QStringList{QStringLiteral("Returning"), QStringLiteral("Returned to reference point")}));
        // With no motor to drive the list is empty, yet both toasts and the picture still come:
        // the return is reported as done when there was nothing to send.
        EXPECT_EQ(sent(kMove), c.centre);
        ASSERT_TRUE(support::waitUntil([&] { return pictureCameras() == QList<int>{0}; }));

        auto* popup = tab->setZeroPoint();
        const QList<QCheckBox*> boxes = popup->findChildren<QCheckBox*>();
        EXPECT_EQ(boxTexts(boxes), c.rows);
        // Without rows there is nothing to set, so the sheet opens but cannot be confirmed.
        EXPECT_EQ(popup->confirmButton()->isEnabled(), !c.rows.isEmpty());
        // The sheet is closed by hand so that it does not stay open into the next model's row.
        popup->cancelButton()->click();
        support::processEvents();
    }
}

TEST_F(PtzTab, CentreSendsBothMotorsHomeInTurn)
{
    showPtz();
    tab->verticalField()->setText(QStringLiteral("12.00"));
    tab->horizontalField()->setText(QStringLiteral("40.00"));
    // The check sits inside the fake's answer because that is the only moment between the two
    // requests. Once both are answered, the read-outs no longer show which motor went first.
    instrument.onRpc(QString::fromLatin1(kMove), [&](const support::RpcCall& call) {
        // Motor 2 goes only after motor 1's answer: when it goes, motor 1 is home.
        if (call.params.value("motorId", 0) == 2)
            EXPECT_EQ(tab->verticalField()->text(), QStringLiteral("0"));
        return instrument.ok();
    });
    tab->centreButton()->click();
    EXPECT_EQ(toasts.texts, QStringList{QStringLiteral("Returning")}) << "shown before any answer";
    // The second toast marks the end of the whole return, so the checks below see both answers
    // already handled.
    ASSERT_TRUE(waitToasts(2));
    EXPECT_EQ(toasts.texts.last(), QStringLiteral("Returned to reference point"));
    EXPECT_EQ(sent(kMove), (QStringList{move(1, "0.0"), move(2, "0.0")}));
    EXPECT_EQ(tab->verticalField()->text(), QStringLiteral("0"));
    EXPECT_EQ(tab->horizontalField()->text(), QStringLiteral("0"));
    ASSERT_TRUE(support::waitUntil([&] { return pictureCameras() == QList<int>{0} && calls(kRead) == 1; }))
        << "picture and read at once, no wait";
}

TEST_F(PtzTab, CentreReportsARefusalOrAnInvalidSpeed)
{
    showPtz();
    instrument.onRpc(QString::fromLatin1(kMove), [&](const support::RpcCall& call) {
        // Only motor 1 is refused, which shows that one refusal neither stops the second request
        // nor is hidden by its success.
        return call.params.value("motorId", 0) == 1 ? support::FakeInstrument::refusal("500", QStringLiteral("stuck"))
                                                    : instrument.ok();
    });
    tab->verticalField()->setText(QStringLiteral("12.00"));
    tab->centreButton()->click();
    ASSERT_TRUE(waitToasts(2));
    // Two answers, one good and one bad, end in a single toast, and the refusal decides which one.
    EXPECT_EQ(toasts.texts, (QStringList{QStringLiteral("Returning"), QStringLiteral("Failed")}));
    EXPECT_EQ(calls(kMove), 2) << "motor 2 still goes home";
    EXPECT_EQ(tab->verticalField()->text(), QStringLiteral("0")) << "whatever the answer";

    for (const char* speed : {"0", "", "Infinity"}) {
        SCOPED_TRACE(speed);
        forget();
        tab->speedField()->setText(QString::fromUtf8(speed));
        tab->centreButton()->click();
        support::processEvents();
        // "Returning" is shown before the speed is looked at, so an invalid speed gives both
        // toasts, while the request count stays at zero.
        EXPECT_EQ(toasts.texts, (QStringList{QStringLiteral("Returning"), QStringLiteral("Failed: Speed Error")}));
        EXPECT_EQ(calls(kMove), 0);
    }
}

TEST_F(PtzTab, ZeroPointSendsTheTickedMotors)
{
    showPtz();
    struct Case {
        QList<bool> ticked;  // Vertical, Horizontal
        // The ticked motors travel together in one request as a list, with 1 for Vertical and 2
        // for Horizontal.
        const char* request;  // "" for none
    };
    const Case cases[] = {
        {{true, true}, R"({"motorId":[1,2]})"},
        {{false, true}, R"({"motorId":[2]})"},
        {{true, false}, R"({"motorId":[1]})"},
        {{false, false}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        forget();
        tab->zeroPointButton()->click();
        auto* popup = qobject_cast<client::PopupWrap*>(topOverlayContent());
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->titleLabel()->text(), QStringLiteral("Set reference 0 point"));
        const QList<QCheckBox*> boxes = popup->findChildren<QCheckBox*>();
        // The loop below indexes both rows, so a sheet with fewer must end the test here.
        ASSERT_EQ(boxes.size(), 2);
        for (int i = 0; i < 2; ++i) {
            EXPECT_TRUE(boxes[i]->isChecked()) << "every row starts ticked";
            // The rows start ticked, so a click is needed only where the case wants the tick gone.
            if (!c.ticked[i])
                boxes[i]->click();
        }
        if (*c.request == '\0') {
            // With no motor ticked the sheet cannot be confirmed, so an empty list is never sent;
            // cancelling is what ends this case.
            EXPECT_FALSE(popup->confirmButton()->isEnabled());
            popup->cancelButton()->click();
            support::processEvents();
            EXPECT_EQ(calls(kZero), 0);
            continue;
        }
        popup->confirmButton()->click();
        ASSERT_TRUE(waitToasts(1));
        EXPECT_EQ(topOverlayContent(), nullptr);
        EXPECT_EQ(toasts.texts, QStringList{QStringLiteral("Successful")});
        EXPECT_EQ(sent(kZero), QStringList{QString::fromUtf8(c.request)});
        // Waits for the read to finish as well as to start. A read still under way could deliver
        // its angles, or keep the loop busy, during the next case.
        ASSERT_TRUE(support::waitUntil([&] { return calls(kRead) == 1 && !tab->angleLoop().isReading(); }))
            << "one read after the answer";
    }

    // A refused zero point is followed by a read too, so the read-outs show what the instrument
    // really has after either answer.
    forget();
    instrument.onRpc(QString::fromLatin1(kZero), support::FakeInstrument::refusal("500", QStringLiteral("no")));
    tab->setZeroPoint()->confirmButton()->click();
    ASSERT_TRUE(waitToasts(1));
    EXPECT_EQ(toasts.texts, QStringList{QStringLiteral("Failed")});
    ASSERT_TRUE(support::waitUntil([&] { return calls(kRead) == 1 && !tab->angleLoop().isReading(); }));
}

TEST_F(PtzTab, RestartSendsOneRequestAtATime)
{
    // The answer is held back so that the second click certainly falls while the first restart is
    // still open.
    instrument.onRpc(QString::fromLatin1(kReboot), instrument.ok().held());
    tab->restartButton()->click();
    tab->restartButton()->click();
    const QString requested = QStringLiteral("The motor restart has been requested.");
    // Each click gets its toast, but only the first one sends: the request count is checked while
    // the answer is still held.
    EXPECT_EQ(toasts.texts, (QStringList{requested, requested}));
    ASSERT_TRUE(support::waitUntil([&] { return calls(kReboot) == 1; }));
    instrument.http().releaseHeld();
    ASSERT_TRUE(waitToasts(3));
    EXPECT_EQ(toasts.texts.last(), QStringLiteral("Successful"));
    // The restart names no motor: motorId is present in the request and null.
    EXPECT_EQ(sent(kReboot), QStringList{QStringLiteral(R"({"motorId":null})")});

    forget();
    instrument.onRpc(QString::fromLatin1(kReboot), support::FakeInstrument::refusal("500", QStringLiteral("no")));
    // A click after the answer sends again. Were the flag left set, this click would show its
    // first toast and then nothing, and the wait for two would fail.
    tab->restartButton()->click();
    ASSERT_TRUE(waitToasts(2));
    EXPECT_EQ(toasts.texts, (QStringList{requested, QStringLiteral("Failed")}));
    EXPECT_EQ(calls(kReboot), 1) << "the flag was cleared after the first restart";
}

TEST_F(PtzTab, AnglesAreReadEvery3sOnlyOnThePtzTab)
{
    instrument.motorAngles = {{"motorId1Angle", 10.0}, {"motorId2Angle", 20.5}};
    // Three periods go by before a tab is chosen here and two more on the calibration tab, so a
    // loop running there would have read several times.
    tick(9000);
    setAdvanced(true);
    page->chooseTab(client::ptz::kCalibrationTab);
    tick(6000);
    EXPECT_EQ(calls(kRead), 0) << "no reads off the PTZ tab";
    EXPECT_EQ(tab->verticalField()->text(), QStringLiteral("0"));

    showPtz();
    // The first timed read comes after a full period, not at the moment the tab is shown.
    tick(3000);
    EXPECT_EQ(calls(kRead), 1);
    EXPECT_EQ(tab->verticalField()->text(), QStringLiteral("10.00"));
    EXPECT_EQ(tab->horizontalField()->text(), QStringLiteral("20.50"));
    tick(3000);
    EXPECT_EQ(calls(kRead), 2);

    // Only one of the two angles is in the answer. The present one is rounded to two decimals,
    // 12.3456 to 12.35; the absent one leaves its read-out alone and is logged once.
    instrument.motorAngles = {{"motorId1Angle", 12.3456}};
    tick(3000);
    EXPECT_EQ(tab->verticalField()->text(), QStringLiteral("12.35"));
    EXPECT_EQ(tab->horizontalField()->text(), QStringLiteral("20.50")) << "an absent angle keeps its read-out";
    EXPECT_EQ(logs.texts().filter(QStringLiteral("getMotorAngle-has-null:")).size(), 1);

    instrument.onRpc(QString::fromLatin1(kRead), support::FakeResponse::text("oops", 500));
    tick(3000);
    EXPECT_TRUE(logs.contains(QStringLiteral("getMotorAngle-fail:")));
    EXPECT_EQ(tab->verticalField()->text(), QStringLiteral("12.35"));
    tick(3000);
    // The reads fall at 3, 6, 9, 12 and 15 s after the tab was shown. The last two are answered
    // with an error, and the fifth proves that the first failure did not stop the timer.
    EXPECT_EQ(calls(kRead), 5) << "a failed read does not end the loop";
}

TEST_F(PtzTab, ManyPressesStillReadOncePer3s)
{
    showPtz();
    for (int i = 0; i < 5; ++i) {
        press(PtzDirection::left);
        // The request and its toast are awaited before the clock moves on, so the five presses
        // happen at 0, 1, 2, 3 and 4 s of the screen's clock and do not overlap.
        ASSERT_TRUE(support::waitUntil([&] { return calls(kMove) == i + 1; }));
        ASSERT_TRUE(waitToasts(i + 1));
        tick(1000);
    }
    // The last press is at 4 s and its read at 5.5 s; the loop has reached 5 s, so 600 ms more is
    // just enough.
    tick(600);  // past the last press's read
    const int before = calls(kRead);
    // Five and not six: the timed read that would be due 3 s in does not come on top of the reads
    // the presses cause.
    EXPECT_EQ(before, 5) << "each press read once, 1.5 s after it";
    // Counted from the last read at 5.5 s, the timed ones fall at 8.5, 11.5 and 14.5 s, and the
    // clock now stands at 14.6 s. One timer per press would give many more.
    tick(9000);
    EXPECT_EQ(calls(kRead) - before, 3);
}

TEST_F(PtzTab, AClosedScreenDropsTheAnswersButStillAsksForThePicture)
{
    showPtz();
    instrument.onRpc(QString::fromLatin1(kMove), instrument.ok().held());
    instrument.onRpc(QString::fromLatin1(kReboot), instrument.ok().held());
    press(PtzDirection::up);
    tab->restartButton()->click();
    // Both requests must have reached the instrument before the screen goes; otherwise the test
    // would close it with nothing in flight.
    ASSERT_TRUE(support::waitUntil([&] { return calls(kMove) == 1 && calls(kReboot) == 1; }));
    // Destroys the screen at once, so the two held answers arrive when the widgets they would have
    // updated no longer exist.
    delete page.data();
    support::processEvents();
    // Drops the toast of the restart click, so the empty list below speaks only of what came after
    // closing.
    forget();
    instrument.http().releaseHeld();
    // The answers come in real time, the picture 1.5 s of the screen's clock later.
    ASSERT_TRUE(support::waitUntil([&] {
        // The moment the answer lands is not known, so the clock is moved in small steps at every
        // poll until the delay that starts with it has run out.
        services.clock.advance(100);
        return pictureCameras() == QList<int>{0};
    }));
    support::processEvents();
    EXPECT_TRUE(toasts.texts.isEmpty());
    // The picture is still asked for without the screen, but the angle read that normally goes
    // with it is not.
    EXPECT_EQ(calls(kRead), 0);
}

}  // namespace
}  // namespace m7test
