// Turning the head to a stored point: the confirmation, the motor commands by the
// model's motors and the speed field, the toasts, and camera 0's picture 3 s later,
// also once the sheet has closed; and the shared picture request itself.

#include "cruise_paths/sheet_fixture.h"
#include "services/latest_picture.h"

namespace {

using client::Json;
using cruisetest::P;
using cruisetest::path;
using support::FakeResponse;

// Holds the steps common to the move tests: confirming a move, reading back the motor commands and
// checking the delayed picture on the test clock.
class SheetMove : public cruisetest::SheetFixture {
protected:
    // "motor:angle@vel" of every move command, in order.
    [[nodiscard]] QStringList moves() const
    {
        QStringList out;
        for (const auto& p : sent("wyMoveMotor")) {
            // The defaults make a missing key visible: a command without any of the three would
            // read "0:-1@-1". Doubles are printed in short form, so 20.0 appears as "20".
            out << QStringLiteral("%1:%2@%3")
                       .arg(p.value("motorId", 0))
                       .arg(p.value("angle", -1.0))
                       .arg(p.value("vel", -1.0));
        }
        return out;
    }

    // Opens path 3's point 2 (pan 30, tilt 45) and confirms the move.
    void moveToPoint(QList<int> motors)
    {
        // Point 0 comes first so that last() picks point 2. Its pan and tilt differ, which would
        // reveal swapped motors.
        open(Json::array({path(3, 0, {{0}, {2, 30, 45}})}), std::move(motors));
        card(3)->pointRows().last()->moveButton()->click();
        client::PopupWrap* popup = dialog();
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->titleLabel()->text(), "Move");
        // The dialog must name the stored ids, here path 3 and point 2, and not positions in the
        // list.
        EXPECT_EQ(dialogText(popup), "Path 3 - Point 2");
        EXPECT_EQ(popup->confirmButton()->text(), "Confirm");
        confirm();
    }

    // The picture comes 3 s after the moves, not before.
    void expectPictureAfterThreeSeconds()
    {
        // Gives the code under test time to start its wait on the test clock. Advancing the clock
        // earlier would not count towards that wait.
        support::spinFor(50);
        // 2999 and then 1 make exactly 3000 ms, so a picture asked for even one millisecond early
        // is caught.
        services.clock.advance(2999);
        support::spinFor(50);
        EXPECT_TRUE(instrument.rpcCalls("wyGetLatestPicture").isEmpty());
        services.clock.advance(1);
        ASSERT_TRUE(waitCalls("wyGetLatestPicture", 1));
        // The default of -1 keeps a missing cameraId from passing as camera 0.
        EXPECT_EQ(instrument.rpcCalls("wyGetLatestPicture").first().params.value("cameraId", -1), 0);
    }
};

// The speed field's text and the available motors on one side, the commands and the toast they
// must lead to on the other.
struct MoveCase {
    const char* name;
    QString speed;
    QList<int> motors;
    const char* refusedMotor;  // "": none
    QStringList moves;
    const char* toast;
};

class Moving : public SheetMove, public testing::WithParamInterface<MoveCase> {};

TEST_P(Moving, DrivesTheModelsMotorsThenAsksForAPicture)
{
    const MoveCase& c = GetParam();
    speed.setText(c.speed);
    if (*c.refusedMotor) {
        const int refused = QString::fromLatin1(c.refusedMotor).toInt();
        // The handler outlives this block, so `refused` is captured by value. It answers per
        // motor: the chosen one is refused and the other accepted.
        instrument.onRpc("wyMoveMotor", [this, refused](const support::RpcCall& call) {
            return call.params.value("motorId", 0) == refused ? support::FakeInstrument::refusal("500", "stuck")
                                                              : instrument.ok();
        });
    }
    moveToPoint(c.motors);
    ASSERT_TRUE(waitToast(c.toast));
    EXPECT_EQ(moves(), c.moves);
    // Checked for the row with a refused motor too: the picture follows a failed move just as it
    // follows a successful one.
    expectPictureAfterThreeSeconds();
}

// The point is pan 30, tilt 45, so with both motors the tilt command "1:45" goes first and the pan
// command "2:30" second. "fast" and "inf" are not usable speeds and fall back to 20.
INSTANTIATE_TEST_SUITE_P(
    Moves, Moving,
    testing::Values(MoveCase{"bothMotors", "15.5", {1, 2}, "", {"1:45@15.5", "2:30@15.5"}, "Successful"},
                    MoveCase{"notANumber", "fast", {1, 2}, "", {"1:45@20", "2:30@20"}, "Successful"},
                    MoveCase{"notFinite", "inf", {1, 2}, "", {"1:45@20", "2:30@20"}, "Successful"},
                    // The missing motor gets nothing and counts as moved.
                    MoveCase{"panOnly", "20", {2}, "", {"2:30@20"}, "Successful"},
                    MoveCase{"tiltOnly", "20", {1}, "", {"1:45@20"}, "Successful"},
                    // The second motor is driven whatever the first answered.
                    MoveCase{"tiltRefused", "20", {1, 2}, "1", {"1:45@20", "2:30@20"}, "Failed"}),
    [](const testing::TestParamInfo<MoveCase>& info) { return std::string(info.param.name); });

TEST_F(SheetMove, CancelledMoveSendsNothing)
{
    open(Json::array({path(3, 0, {{0}})}));
    card(3)->pointRows().first()->moveButton()->click();
    ASSERT_NE(dialog(), nullptr);
    dialog()->cancelButton()->click();
    support::spinFor(50);
    // Moves well past the 3 s delay, so a picture scheduled in spite of the cancel would show up.
    services.clock.advance(5000);
    support::spinFor(50);
    EXPECT_TRUE(instrument.rpcCalls("wyMoveMotor").isEmpty());
    EXPECT_TRUE(instrument.rpcCalls("wyGetLatestPicture").isEmpty());
}

TEST_F(SheetMove, PictureIsAskedForAfterTheSheetClosed)
{
    // Every move command is held, so the sheet can be closed between the first command and its
    // answer.
    instrument.onRpc("wyMoveMotor", [this](const support::RpcCall&) { return instrument.ok().held(); });
    moveToPoint({1, 2});
    ASSERT_TRUE(waitCalls("wyMoveMotor", 1));
    client::closePopup(sheet);
    ASSERT_TRUE(support::waitUntil([&] { return sheet.isNull(); }));
    // Frees the first motor's answer, after which the second command must still go out although
    // the sheet is gone. That one is held as well and needs its own release.
    instrument.http().releaseHeld();
    ASSERT_TRUE(waitCalls("wyMoveMotor", 2));
    instrument.http().releaseHeld();
    // No toast tells when the answer landed.
    support::spinFor(250);
    expectPictureAfterThreeSeconds();
    // The remaining work runs to its end, but without the sheet no toast may appear.
    EXPECT_EQ(toast(), QString());
}

// One answer to the picture request and whether it must leave a line in the log.
struct PictureCase {
    const char* name;
    FakeResponse reply;
    bool logged;
};

class LatestPicture : public cruisetest::SheetFixture, public testing::WithParamInterface<PictureCase> {};

TEST_P(LatestPicture, WaitsAndNeverThrows)
{
    instrument.onRpc("wyGetLatestPicture", GetParam().reply);
    // Awaited directly, without a sheet. Camera 1 is used here, so the id must come from the
    // argument and not from a fixed 0.
    support::await(client::getLatestPicture(services->instrument(), 1));
    // A dropped connection may be tried again by the network stack.
    ASSERT_FALSE(instrument.rpcCalls("wyGetLatestPicture").isEmpty());
    EXPECT_EQ(instrument.rpcCalls("wyGetLatestPicture").first().params,
              Json({{"cameraId", 1}, {"resizeX", 640}, {"resizeY", 480}, {"inverted", false}, {"showROI", false}}));
    // The start and end of the line are matched separately, because the text between them depends
    // on the failure. The end ties it to camera 1.
    bool found = false;
    for (const auto& text : logs.texts())
        found = found || (text.startsWith("获取图像失败:") && text.endsWith(" , 摄像头 : 1"));
    // Compared both ways: a failure must be logged, and an accepted answer must not be.
    EXPECT_EQ(found, GetParam().logged) << logs.joined().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Replies, LatestPicture,
                         testing::Values(PictureCase{"accepted", FakeResponse::json({{"code", "200"}, {"msg", "success"}}), false},
                                         PictureCase{"refused", support::FakeInstrument::refusal("500", "no camera"), true},
                                         PictureCase{"dropped", FakeResponse::drop(), true}),
                         [](const testing::TestParamInfo<PictureCase>& info) { return std::string(info.param.name); });

}  // namespace
