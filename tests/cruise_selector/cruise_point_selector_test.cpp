// The cruise point selector against a fake instrument: the first load, the host's
// value corrected once, the nearest point on Refresh, and moves with their motor
// commands, toasts and callback.

#include "base/async.h"
#include "repository/target_store_fixture.h"
#include "state/target_bloc.h"
#include "support/english_texts.h"
#include "support/screen_probe.h"
#include "ui/components/cruise_point_selector.h"
#include "ui/components/modal_overlay.h"
#include "ui/components/popup_wrap.h"
#include "ui/components/toast.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <string>

namespace {

using client::CruisePointSelector;
using client::CruiseSelectionValue;
using client::Json;
using support::FakeResponse;
using support::waitUntil;

// {"id", "xAngle", "yAngle"} of one point.
struct P {
    int id;
    double x;
    double y;
};

// One path in the shape of the getCruisePaths reply. Only the ids and angles vary between tests;
// the other fields are fixed fillers, and the points keep the order given.
Json cruisePath(int id, const QList<P>& points)
{
    // An explicit array, so a path without points still carries an empty list and not null.
    Json list = Json::array();
    for (const auto& p : points) {
        list.push_back({{"id", p.id},
                        {"targets", Json::array()},
                        {"transitionTarget", nullptr},
                        {"xAngle", p.x},
                        {"yAngle", p.y},
                        {"basePointTarget", nullptr},
                        {"setting", nullptr}});
    }
    return {{"id", id}, {"enabled", true}, {"order", 0}, {"fallbackFor", nullptr}, {"cruisePoints", list}};
}

// All entries of a box in order. Entry 0 is the "not selected" text, so a box with two paths gives
// three strings.
QStringList items(const QComboBox* box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

// Holds the host's side of the selector: a window, a speed field, and records of what the selector
// reports. A test first sets up targets and instrument replies, then calls open() or openLoaded(),
// because opening already sends the getCruisePaths request. Reported values land in `changes`,
// results of finished moves in `moved`.
class CruiseSelectorTest : public TargetStoreTest {
protected:
    CruiseSelectorTest()
    {
        window.resize(800, 600);
        window.show();
        // Readable angles for both motors by default; tests that refresh put their own in place.
        instrument.motorAngles = {{"motorId1Angle", 0.0}, {"motorId2Angle", 0.0}};
    }

    // The order matters. The selector goes first, so that replies let go afterwards find no
    // selector to report through; the held replies are then delivered and their events run while
    // the fixture's members and the base's setup still exist.
    void TearDown() override
    {
        // The pointer is null when nothing was opened or the test has deleted the selector itself,
        // and deleting null does nothing.
        delete selector.data();
        instrument.http().releaseHeld();
        support::processEvents();
        TargetStoreTest::TearDown();
    }

    // Targets placed on (path, point) with their transition points, in the holder.
    void placeTargets(const QList<std::tuple<qint64, std::optional<qint64>, std::vector<qint64>>>& places)
    {
        // Ids count up from "1" in the order of the places. An empty transition list leaves the
        // relation unset instead of storing an empty one.
        Json list = Json::array();
        int n = 0;
        for (const auto& [path, point, transitions] : places) {
            client::Target t = target(QString::number(++n));
            t.cruisingPath = path;
            t.cruisingPoint = point;
            if (!transitions.empty())
                t.transitionRelation = transitions;
            list.push_back(t.convertToJson());
        }
        instrument.targets = list;
        // The targets go the whole way through the instrument and the bloc. The wait below makes
        // sure they are in the state before a selector is opened on it.
        targets.add(client::RequestTargets{});
        ASSERT_TRUE(waitUntil([&] { return targets.state().targets.size() == places.size(); }));
    }

    // A selector whose host takes every new value back unless `echo` is off.
    CruisePointSelector* open(CruiseSelectionValue value, QList<int> motors = {1, 2})
    {
        // The members are filled by position: value, change callback, speed field, motors,
        // callback after a move.
        CruisePointSelector::Config config{
            value,
            [this](const CruiseSelectionValue& v) {
                changes.append(v);
                // Sends the value straight back, as a host that rebuilds would. The pointer is
                // checked because it is still null until the constructor in open() has returned.
                if (echo && selector)
                    selector->setValue(v);
            },
            &speed,
            std::move(motors),
            [this](bool ok) -> QCoro::Task<> {
                // Records the result and finishes at once, so nothing waits on the host here.
                moved.append(ok);
                co_return;
            },
        };
        // The picture callback sends a real request to the fake instrument, which lets tests see
        // it as a wyGetLatestPicture call with its camera id.
        CruisePointSelector::Sources sources{targets, device, api, clock, [this](qint64 cameraId) {
                                                 client::launch(api.getLatestPicture(static_cast<int>(cameraId)),
                                                                QStringLiteral("picture"));
                                             }};
        selector = new CruisePointSelector(std::move(config), std::move(sources), &window);
        selector->show();
        return selector;
    }
    // Opens and waits for the first load to end. The extra round of events lets a correction that
    // follows the load reach `changes` before the test looks. Don't use it with a held
    // getCruisePaths reply, since the load can't end then.
    void openLoaded(CruiseSelectionValue value, QList<int> motors = {1, 2})
    {
        open(value, std::move(motors));
        ASSERT_TRUE(waitUntil([&] { return !selector->isLoading(); }));
        support::processEvents();
    }

    // Tests take an empty string to mean that no toast is shown.
    [[nodiscard]] QString toast() const
    {
        return support::toastText(window);
    }
    // The popup on top of the window, or null when there is no overlay or its content is something
    // other than a PopupWrap.
    [[nodiscard]] client::PopupWrap* confirmation() const
    {
        client::ModalOverlay* top = client::ModalOverlay::topmost(&window);
        return top ? qobject_cast<client::PopupWrap*>(top->content()) : nullptr;
    }
    // "motor:angle@vel" of every move command, in order.
    [[nodiscard]] QStringList moves() const
    {
        // A missing parameter shows up as its default, so a command without an angle would read
        // "1:-1@20" and fail the comparison.
        QStringList out;
        for (const auto& c : instrument.rpcCalls("wyMoveMotor")) {
            out << QStringLiteral("%1:%2@%3")
                       .arg(c.params.value("motorId", 0))
                       .arg(c.params.value("angle", -1.0))
                       .arg(c.params.value("vel", -1.0));
        }
        return out;
    }

    // Declared before the window, so it is destroyed after it and outlives a selector that is
    // still a child of the window.
    client::TargetBloc targets{store, api, clock};
    QWidget window;
    // Belongs to the host; the selector is given its address only.
    QLineEdit speed;
    // Becomes null by itself when the selector is deleted, which the change callback and TearDown
    // rely on.
    QPointer<CruisePointSelector> selector;
    // Off for a host that ignores what the selector reports and keeps its old value.
    bool echo = true;
    QList<CruiseSelectionValue> changes;
    QList<bool> moved;
};

// Path 2 is known from both sides: the target names points 5 and 6, the instrument only point 6.
// Point 6 must be listed once, and the paths come out by id although the instrument sends 3 before
// 2.
TEST_F(CruiseSelectorTest, FirstLoadMergesTargetsAndInstrumentAndLocksMoveMeanwhile)
{
    placeTargets({{2, 5, {6}}});
    instrument.cruisePaths = Json::array({cruisePath(3, {{1, 10, 20}}), cruisePath(2, {{6, 1, 2}})});
    // A held reply keeps the selector in its loading state for as long as the checks need it.
    instrument.onRpc("getCruisePaths", [this](const support::RpcCall&) { return instrument.ok(instrument.cruisePaths).held(); });
    // open() and not openLoaded(), which would wait for a load that is still held.
    open({2, 6});
    ASSERT_TRUE(waitUntil([&] { return instrument.rpcCalls("getCruisePaths").size() == 1; }));
    EXPECT_EQ(instrument.rpcCalls("getCruisePaths").first().params, Json({{"includeTargets", false}}));
    EXPECT_TRUE(selector->isLoading());
    // The targets' paths are not shown until the load ends, so the value is not
    // corrected meanwhile.
    support::processEvents();
    EXPECT_TRUE(changes.isEmpty());
    EXPECT_FALSE(selector->moveButton()->isEnabled());

    instrument.http().releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return !selector->isLoading(); }));
    // A late correction would need this round of events to show up in `changes`.
    support::processEvents();
    EXPECT_TRUE(changes.isEmpty());
    EXPECT_EQ(items(selector->pathBox()), (QStringList{"Cruise Line Not Selected", "Path2", "Path3"}));
    EXPECT_EQ(selector->pathBox()->currentText(), "Path2");
    EXPECT_EQ(items(selector->pointBox()), (QStringList{"Not Selected", "Point5", "Point6"}));
    EXPECT_EQ(selector->pointBox()->currentText(), "Point6");
    // Point 6 has angles from the instrument, so there is somewhere to move to.
    EXPECT_TRUE(selector->moveButton()->isEnabled());
    EXPECT_EQ(selector->refreshButton()->text(), QStringLiteral("Refresh"));

    // A point only a target names can be chosen, but not moved to.
    selector->setValue({2, 5});
    EXPECT_EQ(selector->pointBox()->currentText(), "Point5");
    EXPECT_FALSE(selector->moveButton()->isEnabled());
}

// When the reply can't be parsed, the paths named by targets are all that is left. They are enough
// to keep the value {4, 1} valid, but they carry no angles, so Move stays locked.
TEST_F(CruiseSelectorTest, LoadFailureKeepsTheTargetsPointsWithoutAngles)
{
    placeTargets({{4, 1, {}}});
    instrument.onRpc("getCruisePaths", FakeResponse::text("not json"));
    // Capturing starts before the selector opens, because the error is logged during the load.
    support::ConsoleCapture console;
    openLoaded({4, 1});
    EXPECT_TRUE(console.take().contains("CruisePointSelector._loadPaths error: "));
    EXPECT_EQ(items(selector->pathBox()), (QStringList{"Cruise Line Not Selected", "Path4"}));
    EXPECT_EQ(selector->pointBox()->currentText(), "Point1");
    EXPECT_FALSE(selector->moveButton()->isEnabled());
    EXPECT_TRUE(changes.isEmpty());
}

struct CorrectionRow {
    const char* name;
    CruiseSelectionValue value;
    std::optional<CruiseSelectionValue> expected;  // none: the value stays
};

// Runs the one test below for each row, with the full selector fixture.
class HostCorrection : public CruiseSelectorTest, public testing::WithParamInterface<CorrectionRow> {};

// Path 1 ends up with point 2 from the target and point 3 from the instrument. The list comparison
// also checks the count: a second correction would make `changes` longer and fail.
TEST_P(HostCorrection, OnceAfterTheLoad)
{
    placeTargets({{1, 2, {}}});
    instrument.cruisePaths = Json::array({cruisePath(1, {{3, 0, 0}})});
    openLoaded(GetParam().value);
    if (GetParam().expected)
        EXPECT_EQ(changes, (QList<CruiseSelectionValue>{*GetParam().expected}));
    else
        EXPECT_TRUE(changes.isEmpty());
}

// An unknown path clears the whole value, {7, 1} to nothing. An unknown point on a known path
// loses only the point, {1, 9} to {1, none}. A point known from either side is left alone, and an
// empty value has nothing to correct.
INSTANTIATE_TEST_SUITE_P(Rows, HostCorrection,
                         testing::Values(CorrectionRow{"unknownPath7", {7, 1}, CruiseSelectionValue{}},
                                         CorrectionRow{"unknownPoint9", {1, 9}, CruiseSelectionValue{1, std::nullopt}},
                                         CorrectionRow{"targetPoint", {1, 2}, std::nullopt},
                                         CorrectionRow{"instrumentPoint", {1, 3}, std::nullopt},
                                         CorrectionRow{"none", {}, std::nullopt}),
                         [](const testing::TestParamInfo<CorrectionRow>& info) { return std::string(info.param.name); });

// No path 7 exists here, so one correction is due. Since the host doesn't take it, asking on each
// rebuild would go on without end; the same value must not be reported twice.
TEST_F(CruiseSelectorTest, HostThatKeepsAnUnknownValueIsNotAskedAgain)
{
    echo = false;
    openLoaded({7, 1});
    ASSERT_EQ(changes.size(), 1);
    // The host rebuilds with its old value, again and again.
    for (int i = 0; i < 3; ++i) {
        selector->setValue({7, 1});
        support::processEvents();
    }
    EXPECT_EQ(changes.size(), 1);
    // The box shows the "not selected" entry while the host still holds the unknown path.
    EXPECT_EQ(selector->pathBox()->currentIndex(), 0);
}

// Emitting activated() stands for the user's choice and doesn't move the box by itself; the new
// value comes back through the echo. Index 0 is "none", so index 2 is Path5. The point goes with
// the old path, as point 2 doesn't exist on path 5.
TEST_F(CruiseSelectorTest, ChoosingAPathClearsThePointChoosingAPointKeepsThePath)
{
    instrument.cruisePaths = Json::array({cruisePath(1, {{1, 0, 0}, {2, 0, 0}}), cruisePath(5, {{1, 0, 0}})});
    openLoaded({1, 2});
    selector->pathBox()->activated(2);
    EXPECT_EQ(changes.last(), (CruiseSelectionValue{5, std::nullopt}));
    EXPECT_EQ(items(selector->pointBox()), (QStringList{"Not Selected", "Point1"}));
    selector->pointBox()->activated(1);
    EXPECT_EQ(changes.last(), (CruiseSelectionValue{5, 1}));
    // Taking back the point leaves the path, while taking back the path below empties the whole
    // value.
    selector->pointBox()->activated(0);
    EXPECT_EQ(changes.last(), (CruiseSelectionValue{5, std::nullopt}));
    selector->pathBox()->activated(0);
    EXPECT_EQ(changes.last(), CruiseSelectionValue{});
}

// The target's point 9 is listed but has no angles, so it can't be the nearest.
TEST_F(CruiseSelectorTest, RefreshSendsBothRequestsAtOnceAndChoosesTheNearestPoint)
{
    placeTargets({{2, 9, {}}});
    openLoaded({});
    // Gives the picture request at the end its camera id.
    device.add(client::SelectedCameraId{1});
    // New paths since the first load; both answers wait until both requests are in.
    instrument.cruisePaths = Json::array({cruisePath(2, {{1, 100, 100}}), cruisePath(4, {{1, 30, 60}, {2, 31, 59}})});
    // Motor 1 is matched with yAngle and motor 2 with xAngle. Readings of 59 and 31 hit point 2 of
    // path 4 (31, 59) exactly, while point 1 (30, 60) is 1 off on both axes.
    instrument.motorAngles = {{"motorId1Angle", 59.0}, {"motorId2Angle", 31.0}};
    instrument.onRpc("getCruisePaths", [this](const support::RpcCall&) { return instrument.ok(instrument.cruisePaths).held(); });
    instrument.onRpc("getMotorAngle", [this](const support::RpcCall&) { return instrument.ok(instrument.motorAngles).held(); });
    // Drops the call made by the first load, so the counts below are those of Refresh alone.
    instrument.clearRecords();

    QTest::mouseClick(selector->refreshButton(), Qt::LeftButton);
    // With both replies held, a selector that waited for one answer before sending the other
    // request would never get past this wait.
    ASSERT_TRUE(waitUntil([&] {
        return instrument.rpcCalls("getCruisePaths").size() == 1 && instrument.rpcCalls("getMotorAngle").size() == 1;
    }));
    instrument.http().releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return !changes.isEmpty(); }));
    EXPECT_EQ(changes, (QList<CruiseSelectionValue>{{4, 2}}));
    EXPECT_EQ(items(selector->pathBox()), (QStringList{"Cruise Line Not Selected", "Path2", "Path4"}));
    EXPECT_EQ(selector->pointBox()->currentText(), "Point2");
    EXPECT_TRUE(selector->moveButton()->isEnabled());
    // The picture of the selected camera, for the position found.
    ASSERT_TRUE(waitUntil([&] { return !instrument.rpcCalls("wyGetLatestPicture").isEmpty(); }));
    EXPECT_EQ(instrument.rpcCalls("wyGetLatestPicture").first().params.value("cameraId", -1), 1);
    EXPECT_TRUE(toast().isEmpty());
}

struct RefreshRow {
    const char* name;
    QList<int> motors;
    Json angles;  // the reply's "data", or a whole unreadable reply below
    bool unreadableAngles;
    Json paths;
    std::optional<CruiseSelectionValue> chosen;
    QString toast;
    bool picture;
};

// GoogleTest finds this by the row's type and prints the name in place of the struct's raw bytes.
void PrintTo(const RefreshRow& row, std::ostream* os) { *os << row.name; }

class RefreshOutcome : public CruiseSelectorTest, public testing::WithParamInterface<RefreshRow> {};

// The selector opens with an empty value first; the row's paths and angles are set afterwards and
// so are what Refresh gets.
TEST_P(RefreshOutcome, ChoiceToastAndPicture)
{
    const RefreshRow& r = GetParam();
    openLoaded({}, r.motors);
    instrument.cruisePaths = r.paths;
    instrument.motorAngles = r.angles;
    if (r.unreadableAngles)
        instrument.onRpc("getMotorAngle", FakeResponse::text("{"));
    instrument.clearRecords();
    support::ConsoleCapture console;

    QTest::mouseClick(selector->refreshButton(), Qt::LeftButton);
    // Any one of the three outcomes ends the wait. The short spin after it gives the others time
    // to appear, so that "no toast" or "no picture" isn't checked too early.
    ASSERT_TRUE(waitUntil([&] {
        return !changes.isEmpty() || !toast().isEmpty() || !instrument.rpcCalls("wyGetLatestPicture").isEmpty();
    }));
    support::spinFor(50);
    if (r.chosen)
        EXPECT_EQ(changes, (QList<CruiseSelectionValue>{*r.chosen}));
    else
        EXPECT_TRUE(changes.isEmpty());
    EXPECT_EQ(toast(), r.toast);
    EXPECT_EQ(!instrument.rpcCalls("wyGetLatestPicture").isEmpty(), r.picture);
    EXPECT_EQ(console.take().contains("CruisePointSelector.refresh failed: "), r.unreadableAngles);
    // The paths are refreshed whenever the path reply came.
    if (!r.paths.empty()) {
        // More than the "not selected" entry alone.
        EXPECT_GT(selector->pathBox()->count(), 1);
    }
}

// In motorTwoOnly, motor 2 stands at 50 and only xAngle counts: point 2 has x 50, point 1 has x 10
// and is 40 off. In noUsableAngle the selector has motor 1 only, and the reply gives an angle just
// for motor 2, so the paths are refreshed but no point is chosen.
INSTANTIATE_TEST_SUITE_P(
    Rows, RefreshOutcome,
    testing::Values(
        RefreshRow{"motorTwoOnly", {2}, {{"motorId1Angle", 10.0}, {"motorId2Angle", 50.0}}, false,
                   Json::array({cruisePath(1, {{1, 10, 50}, {2, 50, 90}})}), CruiseSelectionValue{1, 2}, "", true},
        RefreshRow{"noUsableAngle", {1}, {{"motorId2Angle", 10.0}}, false, Json::array({cruisePath(1, {{1, 0, 0}})}),
                   std::nullopt, QStringLiteral("Cannot read the current motor angle, so no nearest point can be found"), false},
        // Nothing to match: no choice and no message, but the picture is asked for.
        RefreshRow{"noPointWithAngle", {1, 2}, {{"motorId1Angle", 1.0}, {"motorId2Angle", 1.0}}, false, Json::array(),
                   std::nullopt, "", true},
        RefreshRow{"unreadableReply", {1, 2}, Json::object(), true, Json::array(),
                   std::nullopt, QStringLiteral("Refresh failed, please try again later"), false}),
    [](const testing::TestParamInfo<RefreshRow>& info) { return std::string(info.param.name); });

// `commands` is in the format of moves(), and `ok` is what both the callback and the toast should
// tell.
struct MoveRow {
    const char* name;
    QList<int> motors;
    QString speed;
    bool refuseMotorOne;
    QStringList commands;
    bool ok;
};

void PrintTo(const MoveRow& row, std::ostream* os) { *os << row.name; }

class MoveCommands : public CruiseSelectorTest, public testing::WithParamInterface<MoveRow> {};

// Nothing goes out on the Move click itself; the commands follow once the popup is confirmed.
TEST_P(MoveCommands, MotorOneThenMotorTwoThenToastAndCallback)
{
    const MoveRow& r = GetParam();
    // Pan -10 goes out as 350.
    instrument.cruisePaths = Json::array({cruisePath(3, {{2, -10, 45.5}})});
    if (r.refuseMotorOne) {
        // Refuses motor 1 alone, to see whether motor 2 is still commanded.
        instrument.onRpc("wyMoveMotor", [this](const support::RpcCall& c) {
            return c.params.value("motorId", 0) == 1 ? support::FakeInstrument::refusal("500", "stalled") : instrument.ok();
        });
    }
    speed.setText(r.speed);
    openLoaded({3, 2}, r.motors);
    ASSERT_TRUE(selector->moveButton()->isEnabled());

    QTest::mouseClick(selector->moveButton(), Qt::LeftButton);
    client::PopupWrap* popup = confirmation();
    ASSERT_NE(popup, nullptr);
    QTest::mouseClick(popup->confirmButton(), Qt::LeftButton);
    // The callback ends the wait; commands and toast are read right after it, with no further
    // wait.
    ASSERT_TRUE(waitUntil([&] { return !moved.isEmpty(); }));
    EXPECT_EQ(moves(), r.commands);
    EXPECT_EQ(moved, QList<bool>{r.ok});
    EXPECT_EQ(toast(), r.ok ? "Successful" : "Failed");
}

// The point has x -10 and y 45.5. Motor 1 gets y as it is, motor 2 gets x brought into the circle,
// -10 + 360 = 350. A speed that is empty, not a number or NaN falls back to 20. A refused motor 1
// doesn't stop motor 2, but the move as a whole counts as failed.
INSTANTIATE_TEST_SUITE_P(
    Rows, MoveCommands,
    testing::Values(MoveRow{"bothEmptySpeed", {1, 2}, "", false, {"1:45.5@20", "2:350@20"}, true},
                    MoveRow{"lettersSpeed", {1, 2}, "abc", false, {"1:45.5@20", "2:350@20"}, true},
                    MoveRow{"realSpeed", {1, 2}, "35.5", false, {"1:45.5@35.5", "2:350@35.5"}, true},
                    // Would go out as invalid JSON.
                    MoveRow{"nanSpeed", {1, 2}, "NaN", false, {"1:45.5@20", "2:350@20"}, true},
                    MoveRow{"motorOneRefused", {1, 2}, "", true, {"1:45.5@20", "2:350@20"}, false},
                    MoveRow{"motorTwoOnly", {2}, "", false, {"2:350@20"}, true}),
    [](const testing::TestParamInfo<MoveRow>& info) { return std::string(info.param.name); });

// The question is built from the value {3, 2}, path first and point second, while the sentence
// names the point first.
TEST_F(CruiseSelectorTest, ConfirmationAsksInChineseAndCancelOrCloseMovesNothing)
{
    instrument.cruisePaths = Json::array({cruisePath(3, {{2, 0, 0}})});
    openLoaded({3, 2});

    QTest::mouseClick(selector->moveButton(), Qt::LeftButton);
    client::PopupWrap* popup = confirmation();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->titleLabel()->text(), QStringLiteral("Confirm Move"));
    auto* text = qobject_cast<QLabel*>(popup->child());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), QStringLiteral("Move to point 2 of path 3?"));
    EXPECT_EQ(popup->cancelButton()->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(popup->confirmButton()->text(), QStringLiteral("Confirm"));
    QTest::mouseClick(popup->cancelButton(), Qt::LeftButton);
    support::processEvents();
    // Cancel takes the overlay away, so the second round below starts with a fresh popup.
    EXPECT_EQ(confirmation(), nullptr);

    QTest::mouseClick(selector->moveButton(), Qt::LeftButton);
    popup = confirmation();
    ASSERT_NE(popup, nullptr);
    QTest::mouseClick(popup->closeButton(), Qt::LeftButton);
    // Time for a move command to arrive if closing the popup had sent one.
    support::spinFor(50);
    EXPECT_TRUE(instrument.rpcCalls("wyMoveMotor").isEmpty());
    EXPECT_TRUE(moved.isEmpty());
}

// Prefix and id are joined without a space, in Russian as in English.
TEST_F(CruiseSelectorTest, ItemLabelsJoinPrefixAndIdAndEveryTextIsRussian)
{
    // Set before the selector is built, so that its labels and the later popup are both made in
    // Russian.
    const support::ScopedLanguage russian(l10n::Language::ru_RU);
    instrument.cruisePaths = Json::array({cruisePath(3, {{2, 0, 0}})});
    openLoaded({3, 2});
    EXPECT_EQ(items(selector->pathBox()), (QStringList{"Линия не выбрана", "Маршрут3"}));
    EXPECT_EQ(items(selector->pointBox()), (QStringList{"Точка не выбрана", "Точка2"}));
    EXPECT_EQ(selector->refreshButton()->text(), QStringLiteral("Обновить"));
    QTest::mouseClick(selector->moveButton(), Qt::LeftButton);
    client::PopupWrap* popup = confirmation();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->titleLabel()->text(), QStringLiteral("Подтвердите перемещение"));
    EXPECT_EQ(popup->confirmButton()->text(), QStringLiteral("ОК"));
}

// The value {7, 1} is chosen on purpose: the empty reply would make path 7 unknown and bring a
// correction, so an empty `changes` shows that the reply had no effect.
TEST_F(CruiseSelectorTest, ASelectorRemovedDuringTheLoadDropsTheReply)
{
    instrument.onRpc("getCruisePaths", [this](const support::RpcCall&) { return instrument.ok(Json::array()).held(); });
    open({7, 1});
    ASSERT_TRUE(waitUntil([&] { return instrument.rpcCalls("getCruisePaths").size() == 1; }));
    // Deleted while its request is still open; the reply is let go only afterwards.
    delete selector.data();
    instrument.http().releaseHeld();
    support::spinFor(50);
    EXPECT_TRUE(changes.isEmpty());
}

}  // namespace
