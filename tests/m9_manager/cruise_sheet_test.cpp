// The M9 cruise sheet opened from the Targets tab: its states, the paths and points
// by id, the deletes at once with their bodies and toasts, and the move to a point
// with its speed, angles, toasts and the picture after a refusal.

#include "targets_fixture.h"

namespace m9test {
namespace {

using client::Json;
using support::FakeInstrument;
using support::FakeResponse;

class CruiseSheet : public TargetsFixture {
protected:
    // "motor:angle@vel" of every move command, in order.
    [[nodiscard]] QStringList moves() const
    {
        QStringList out;
        // The defaults stand in for a missing field, so an incomplete command gives a text such as
        // "0:-1@-1" and fails the comparison instead of throwing.
        for (const auto& call : instrument.rpcCalls(QString::fromLatin1(kMove)))
            out << QStringLiteral("%1:%2@%3")
                       .arg(call.params.value("motorId", 0))
                       .arg(call.params.value("angle", -1.0))
                       .arg(call.params.value("vel", -1.0));
        return out;
    }
};

TEST_F(CruiseSheet, ShowsLoadingFailureEmptyAndThePathsById)
{
    open();
    // The reply is held back so that the sheet stays in its loading state long enough to be
    // checked.
    instrument.onRpc(QString::fromLatin1(kPaths), FakeResponse::hang());
    targetsTab()->cruiseManagementButton()->click();
    support::processEvents();
    sheet = qobject_cast<client::ViewPathPopup*>(topOverlayContent());
    ASSERT_NE(sheet.data(), nullptr);
    EXPECT_EQ(sheet->titleLabel()->text(), QStringLiteral("Path & Point Management"));
    EXPECT_EQ(sheet->createButton(), nullptr) << "the M9 sheet creates nothing";
    ASSERT_TRUE(sheet->isLoading());
    EXPECT_EQ(sheet->stateText()->text(), QStringLiteral("loading..."));
    // The sheet is closed before the held reply is released, so the late answer meets no open
    // sheet and the next opening is judged by its own reply alone.
    closeOverlay();
    instrument.http().releaseHeld();

    instrument.onRpc(QString::fromLatin1(kPaths), FakeResponse::drop());
    ASSERT_NE(openSheet(), nullptr);
    EXPECT_TRUE(sheet->loadFailed());
    EXPECT_EQ(sheet->stateText()->text(), QStringLiteral("Failed"));
    ASSERT_NE(sheet->stateDetail(), nullptr);
    EXPECT_EQ(sheet->stateDetail()->text(), QStringLiteral("Network Error"));
    closeOverlay();

    // An empty list is an answer, not a failure: it has its own text and no detail line under it.
    instrument.onRpc(QString::fromLatin1(kPaths), instrument.ok(Json::array()));
    ASSERT_NE(openSheet(), nullptr);
    EXPECT_EQ(sheet->stateText()->text(), QStringLiteral("Not Cruise"));
    EXPECT_EQ(sheet->stateDetail(), nullptr);
    closeOverlay();

    instrument.onRpc(QString::fromLatin1(kPaths), [this](const support::RpcCall&) {
        // Paths arrive as 3, 1, 2 and the points of path 1 as 5, 4, so the layout below holds only
        // if the sheet sorts both by id. Path 2 has no points and shows a line saying so.
        return instrument.ok(Json::array({cruisePath(3, {{1}}), cruisePath(1, {{5}, {4}}), cruisePath(2)}));
    });
    ASSERT_NE(openSheet(), nullptr);
    EXPECT_EQ(sheet->stateText(), nullptr);
    EXPECT_EQ(sheetLayout(), (QStringList{"Path 1 | Contains 2 cruise points", "  Point 4", "  Point 5",
                                          "Path 2 | Contains 0 cruise points", "  -",
                                          "Path 3 | Contains 1 cruise points", "  Point 1"}));
    EXPECT_EQ(sheet->noPointsLines().first()->text(), QStringLiteral("Not Points"));
    EXPECT_EQ(sheetPath(1)->deleteButton()->text(), QStringLiteral("Delete"));
    EXPECT_EQ(sheetPoint(1, 4)->moveButton()->text(), QStringLiteral("Move"));
    EXPECT_LE(sheet->height(), static_cast<int>(window.height() * 0.85));
}

TEST_F(CruiseSheet, DeletesActAtOnceToastByTheFlagAndReload)
{
    open();
    struct Case {
        const char* name;
        int path;
        // Empty means that the whole path is deleted. The body then carries cruisingPoint as null;
        // the key is not left out, and the same goes for targets in both kinds of delete.
        std::optional<int> point;
        bool accepted;
        Json body;
        const char* toast;
    };
    const Case cases[] = {
        {"point", 1, 2, true, {{"cruisingPath", 1}, {"cruisingPoint", 2}, {"targets", nullptr}}, "Successful"},
        {"pointRefused", 1, 2, false, {{"cruisingPath", 1}, {"cruisingPoint", 2}, {"targets", nullptr}}, "Failed"},
        {"path", 2, std::nullopt, true, {{"cruisingPath", 2}, {"cruisingPoint", nullptr}, {"targets", nullptr}},
         "Successful"},
        {"pathRefused", 2, std::nullopt, false,
         {{"cruisingPath", 2}, {"cruisingPoint", nullptr}, {"targets", nullptr}}, "Failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Paths and reply are set anew for each case, because the cases share one instrument and
        // the reply set by the case before would still be in force.
        instrument.cruisePaths = Json::array({cruisePath(1, {{1}, {2}}), cruisePath(2, {{1}})});
        if (c.accepted)
            instrument.onRpc(QString::fromLatin1(kRemove), instrument.ok());
        else
            instrument.onRpc(QString::fromLatin1(kRemove), FakeInstrument::refusal("500", "busy"));
        ASSERT_NE(openSheet(), nullptr);
        // This has to come after the opening. The sheet has read the paths once by then, and the
        // check below expects exactly one more read, the reload.
        forget();
        QPushButton* remove = c.point ? sheetPoint(c.path, *c.point)->deleteButton() : sheetPath(c.path)->deleteButton();
        remove->click();
        support::processEvents();
        EXPECT_EQ(support::shownPopup(window), nullptr) << "no confirmation";
        ASSERT_TRUE(waitToasts(1));
        EXPECT_EQ(toasts.texts, QStringList{QString::fromLatin1(c.toast)});
        ASSERT_EQ(instrument.rpcCalls(QString::fromLatin1(kRemove)).size(), 1);
        EXPECT_EQ(instrument.rpcCalls(QString::fromLatin1(kRemove)).first().params, c.body);
        ASSERT_TRUE(support::waitUntil([&] { return calls(kPaths) == 1 && sheet && !sheet->isLoading(); }))
            << "the sheet reloads either way";
        // The next case checks for exactly one toast and opens the sheet itself, so neither the
        // toast nor the sheet of this case may be left over.
        closeOverlay();
        settle();
        dismissToast();
    }
}

TEST_F(CruiseSheet, ADeleteAnsweredAfterTheScreenClosedShowsNothing)
{
    instrument.cruisePaths = Json::array({cruisePath(1, {{1}})});
    open();
    ASSERT_NE(openSheet(), nullptr);
    instrument.onRpc(QString::fromLatin1(kRemove), FakeResponse::hang());
    forget();
    sheetPath(1)->deleteButton()->click();
    // The delete must have reached the instrument before the screen goes; otherwise there would be
    // no late reply and the test would prove nothing.
    ASSERT_TRUE(support::waitUntil([&] { return calls(kRemove) == 1; }));
    closeOverlay();
    delete page.data();
    instrument.http().releaseHeld();
    settle();
    EXPECT_TRUE(toasts.texts.isEmpty());
}

// One move to the point x, y and what it leads to. Motor 1 gets y and motor 2 gets x, so the
// expected moves list the two in swapped order.
struct MoveCase {
    const char* name;
    const char* speed;
    double x, y;
    int refusedMotor;  // 0: none
    QStringList moves;
    const char* toast;  // "" none
};

class SheetMove : public CruiseSheet, public testing::WithParamInterface<MoveCase> {};

// The popup form: the toast by both replies, and after a refusal the picture of
// camera 0 and "Failed" 3 s later; no confirmation.
TEST_P(SheetMove, MovesMotor1ThenMotor2)
{
    const MoveCase& c = GetParam();
    instrument.cruisePaths = Json::array({cruisePath(1, {{7, c.x, c.y}})});
    // The motors are numbered 1 and 2, so a refusedMotor of 0 matches neither and both commands
    // are accepted.
    instrument.onRpc(QString::fromLatin1(kMove), [this, refused = c.refusedMotor](const support::RpcCall& call) {
        return call.params.value("motorId", 0) == refused ? FakeInstrument::refusal("500", "stuck") : instrument.ok();
    });
    open();
    // The speed is taken from the page's field, not from the sheet, so it is filled in before the
    // sheet covers the page.
    page->speedField()->setText(QString::fromLatin1(c.speed));
    ASSERT_NE(openSheet(), nullptr);
    forget();
    sheetPoint(1, 7)->moveButton()->click();
    support::processEvents();
    EXPECT_EQ(support::shownPopup(window), nullptr) << "no confirmation";
    // Both commands go out even when motor 1 refuses, so two calls are expected in every case.
    ASSERT_TRUE(support::waitUntil([&] { return calls(kMove) == 2; }));
    settle();
    EXPECT_EQ(moves(), c.moves);
    if (!c.refusedMotor) {
        ASSERT_TRUE(waitToasts(1));
        EXPECT_EQ(toasts.texts, QStringList{QString::fromLatin1(c.toast)});
        tick(3000);
        EXPECT_TRUE(picturesSince(0).isEmpty()) << "nothing more after a move both motors accepted";
        return;
    }
    // 2900 ms and then 100 ms enclose the 3 s delay: nothing may show before it ends, and both the
    // toast and the picture are due once it has.
    tick(2900);
    EXPECT_TRUE(toasts.texts.isEmpty());
    EXPECT_TRUE(pictureCameras().isEmpty());
    tick(100);
    ASSERT_TRUE(waitToasts(1));
    EXPECT_EQ(toasts.texts, QStringList{QString::fromLatin1(c.toast)});
    EXPECT_EQ(picturesSince(0), QList<int>{0});
    EXPECT_EQ(calls("getMotorAngle"), 0) << "the reading step reads only while the PTZ tab shows";
}

// Angles are brought into one turn: x 370 becomes 10 for motor 2 and y -10 becomes 350 for motor
// 1. A speed that is not a finite number, "abc" or "inf", gives way to 20, while "5" is sent as it
// is.
INSTANTIATE_TEST_SUITE_P(
    Cases, SheetMove,
    testing::Values(MoveCase{"speedNotANumber", "abc", 370, -10, 0, {"1:350@20", "2:10@20"}, "Successful"},
                    MoveCase{"speedGiven", "5", 30, 45, 0, {"1:45@5", "2:30@5"}, "Successful"},
                    MoveCase{"speedInfinite", "inf", 30, 45, 0, {"1:45@20", "2:30@20"}, "Successful"},
                    MoveCase{"motor1Refused", "20", 30, 45, 1, {"1:45@20", "2:30@20"}, "Failed"},
                    MoveCase{"motor2Refused", "20", 30, 45, 2, {"1:45@20", "2:30@20"}, "Failed"}),
    [](const testing::TestParamInfo<MoveCase>& info) { return std::string(info.param.name); });

TEST_F(CruiseSheet, AClosedScreenGetsNoToastAfterARefusedMoveButThePictureGoes)
{
    instrument.cruisePaths = Json::array({cruisePath(1, {{7, 30, 45}})});
    instrument.onRpc(QString::fromLatin1(kMove), FakeInstrument::refusal("500", "stuck"));
    open();
    ASSERT_NE(openSheet(), nullptr);
    forget();
    sheetPoint(1, 7)->moveButton()->click();
    ASSERT_TRUE(support::waitUntil([&] { return calls(kMove) == 2; }));
    settle();
    closeOverlay();
    delete page.data();
    support::processEvents();
    // The delayed step outlives the page: the picture of camera 0 is still asked for, but the
    // toast belongs to the closed screen and is left out.
    services.clock.advance(3000);
    EXPECT_EQ(picturesSince(0), QList<int>{0});
    EXPECT_TRUE(toasts.texts.isEmpty());
}

}  // namespace
}  // namespace m9test
