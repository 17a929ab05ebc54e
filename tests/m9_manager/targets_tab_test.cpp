// The Targets tab of the M9 manager: which targets it lists by camera, cruise choice
// and search; the cruise card's choices and "Move"; the cards' texts and operations;
// "Add"; and the cruise path reads, which pictures never cause.

#include "targets_fixture.h"

#include "support/sample_target.h"
#include "ui/components/popup_wrap.h"
#include "ui/target_manager/target_editor.h"
#include "ui/target_manager/widgets/target_operate_bar.h"
#include "view_models/m9_target_list_rules.h"

#include <QLineEdit>
#include <QTest>

namespace m9test {
namespace {

using client::Json;
using support::target;

// Supplies one mixed set of targets that the list, cruise card and "Move" tests share. Their
// expected ids, paths and points are all derived from it, so a change to one target here has to be
// followed through those tests.
class TargetsTab : public TargetsFixture {
protected:
    // On camera 0: T_01 on 1/1, T_02 on 2/3 passing 3 and 5, T_10 on 2/4, T_03
    // without a path; on camera 1: T_20 on path 7.
    void loadMixed()
    {
        client::Target a = target(QStringLiteral("T_01"), 1, 1);
        a.targetModel = QStringLiteral("J240");
        client::Target transfer = target(QStringLiteral("T_02"), 2, 3);
        // The target's own point is 3 and its transfer relation names 3 and 5, so it has to be
        // found under either point, and 3 must not be offered twice.
        transfer.transitionRelation = std::vector<qint64>{3, 5};
        transfer.targetModel = QStringLiteral("J120");
        client::Target far = target(QStringLiteral("T_10"), 2, 4);
        far.targetModel = QStringLiteral("K2");
        client::Target other = target(QStringLiteral("T_20"), 7, 1);
        other.cameraId = 1;
        // Loaded out of id order on purpose: T_10 comes first, so the expected lists hold only if
        // the tab sorts.
        load({far, a, transfer, target(QStringLiteral("T_03")), other});
    }
};

// Camera, path, point and search text all narrow the list together. Point 5 finds T_02 through its
// transfer relation. "J2" matches J240 but not J120, and "_1" matches T_10 but not T_01, whose
// underscore is followed by 0. With path 2 chosen, "J" leaves T_02, because T_10 is a K2.
TEST_F(TargetsTab, ListsByCameraCruiseChoiceAndSearchInIdOrder)
{
    loadMixed();
    open();
    struct Case {
        const char* name;
        qint64 camera;
        std::optional<qint64> path;
        std::optional<qint64> point;
        const char* search;
        QStringList ids;
    };
    const Case cases[] = {
        {"all", 0, std::nullopt, std::nullopt, "", {"T_01", "T_02", "T_03", "T_10"}},
        {"camera1", 1, std::nullopt, std::nullopt, "", {"T_20"}},
        {"path", 0, 2, std::nullopt, "", {"T_02", "T_10"}},
        {"ownPoint", 0, 2, 4, "", {"T_10"}},
        {"transferFirst", 0, 2, 3, "", {"T_02"}},
        {"transferSecond", 0, 2, 5, "", {"T_02"}},
        {"otherCamerasPath", 0, 7, std::nullopt, "", {}},
        {"model", 0, std::nullopt, std::nullopt, "J2", {"T_01"}},
        {"idPart", 0, std::nullopt, std::nullopt, "_1", {"T_10"}},
        {"caseSensitive", 0, std::nullopt, std::nullopt, "t_0", {}},
        {"searchAndPath", 0, 2, std::nullopt, "J", {"T_02"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case sets the camera, the choice and the search, since all three persist on the
        // page from the case before.
        device().add(client::SelectedCameraId{c.camera});
        page->chooseCruise(client::CruiseChoice{c.path, c.point});
        targetsTab()->searchField()->setText(QString::fromLatin1(c.search));
        ASSERT_TRUE(support::waitUntil([&] { return cardIds() == c.ids; })) << cardIds().join(',').toStdString();
        // isVisibleTo() asks whether the widget would show if the tab did, so the result does not
        // depend on the state of the window.
        EXPECT_EQ(targetsTab()->emptyState()->isVisibleTo(targetsTab()), c.ids.isEmpty());
        // The search field depends on targets existing, not on matches. If it vanished on an empty
        // result, the text that caused it could no longer be cleared.
        EXPECT_TRUE(targetsTab()->searchField()->isVisibleTo(targetsTab())) << "the field stays while targets exist";
    }
}

// With no targets there is nothing to search, so the field is hidden, unlike in the case of a
// search without matches.
TEST_F(TargetsTab, WithoutTargetsOnlyTheEmptyNoteShows)
{
    open();
    EXPECT_TRUE(cardIds().isEmpty());
    EXPECT_FALSE(targetsTab()->searchField()->isVisibleTo(targetsTab()));
    EXPECT_TRUE(targetsTab()->emptyState()->isVisibleTo(targetsTab()));
    EXPECT_TRUE(targetsTab()->emptyState()->findChild<QLabel*>(QString(), Qt::FindChildrenRecursively) != nullptr);
}

TEST_F(TargetsTab, TheCruiseCardOffersAllCamerasPathsAndThePathsPoints)
{
    loadMixed();
    open();
    QComboBox* paths = targetsTab()->pathChoice();
    QComboBox* points = targetsTab()->pointChoice();
    // Path7 is offered although only a target on camera 1 uses it and camera 0 is selected: the
    // choices span the cameras, while the list does not.
    EXPECT_EQ(entries(paths), (QStringList{"Cruise Line Not Selected", "Path1", "Path2", "Path7"}));
    EXPECT_EQ(entries(points), QStringList{"Not Selected"}) << "no points without a path";

    choose(paths, QStringLiteral("Path2"));
    EXPECT_EQ(page->cruise(), (client::CruiseChoice{2, std::nullopt}));
    // Point 3 and point 4 are the targets' own points and 5 comes only from the transfer relation
    // of T_02. Point 3 occurs in both and is listed once.
    EXPECT_EQ(entries(points), (QStringList{"Not Selected", "Point3", "Point4", "Point5"}));
    choose(points, QStringLiteral("Point5"));
    EXPECT_EQ(page->cruise(), (client::CruiseChoice{2, 5}));
    EXPECT_EQ(points->currentText(), QStringLiteral("Point5"));

    choose(paths, QStringLiteral("Path1"));
    EXPECT_EQ(page->cruise(), (client::CruiseChoice{1, std::nullopt})) << "a new path clears the point";
    EXPECT_EQ(points->currentText(), QStringLiteral("Not Selected"));
    choose(paths, QStringLiteral("Cruise Line Not Selected"));
    EXPECT_EQ(page->cruise(), client::CruiseChoice{});

    // A choice no entry holds shows none.
    page->chooseCruise(client::CruiseChoice{9, 9});
    EXPECT_EQ(paths->currentText(), QStringLiteral("Cruise Line Not Selected"));
    EXPECT_EQ(points->currentText(), QStringLiteral("Not Selected"));
}

// "Move" needs three things at once: a chosen point, a finished read of the stored paths, and that
// point among the paths read. The choices come from the targets, so a point can be offered that
// the instrument does not have.
TEST_F(TargetsTab, MoveIsEnabledOnlyForAPointTheInstrumentHolds)
{
    loadMixed();
    // The instrument stores only point 3 of path 2, while the targets also use point 4.
    instrument.cruisePaths = Json::array({cruisePath(2, {{3, 30, 45}})});
    open();
    ASSERT_TRUE(waitPathsRead());
    QPushButton* move = targetsTab()->moveButton();
    EXPECT_EQ(move->text(), QStringLiteral("Move"));
    EXPECT_FALSE(move->isEnabled()) << "nothing chosen";
    page->chooseCruise(client::CruiseChoice{2, 4});
    ASSERT_TRUE(waitPathsRead());
    EXPECT_FALSE(move->isEnabled()) << "the instrument has no point 4";

    // Point 3 was already in the earlier answers, so the button staying disabled here shows that a
    // running read blocks it even when older data would allow the move.
    instrument.onRpc(QString::fromLatin1(kPaths), support::FakeResponse::hang());
    page->chooseCruise(client::CruiseChoice{2, 3});
    EXPECT_FALSE(move->isEnabled()) << "while the read runs";
    // The handler looks up the stored paths when it is called, so later reads answer with whatever
    // the instrument holds then.
    instrument.onRpc(QString::fromLatin1(kPaths),
                     [this](const support::RpcCall&) { return instrument.ok(instrument.cruisePaths); });
    instrument.http().releaseHeld();
    // Going to the path alone and back to the point changes the choice, and a change of choice is
    // what starts a new read with the restored answer.
    page->chooseCruise(client::CruiseChoice{2, std::nullopt});
    page->chooseCruise(client::CruiseChoice{2, 3});
    ASSERT_TRUE(waitPathsRead());
    EXPECT_TRUE(move->isEnabled());

    // A dropped connection follows a good read of the same point. The button has to go off again,
    // so the earlier result is not reused after a failure, and no toast reports it.
    instrument.onRpc(QString::fromLatin1(kPaths), support::FakeResponse::drop());
    page->chooseCruise(client::CruiseChoice{2, std::nullopt});
    page->chooseCruise(client::CruiseChoice{2, 3});
    ASSERT_TRUE(waitPathsRead());
    EXPECT_FALSE(move->isEnabled()) << "a failed read leaves it disabled";
    EXPECT_TRUE(toasts.texts.isEmpty());
}

// The card's move shows a toast only on success and asks for a picture only after a refusal, the
// reverse of what might be expected, so both outcomes are listed in full.
TEST_F(TargetsTab, MoveOfTheCardSaysOnlySuccess)
{
    loadMixed();
    // Angles outside one turn show the wrapping and which motor takes which: y -10 goes to motor 1
    // as 350, and x 370 goes to motor 2 as 10.
    instrument.cruisePaths = Json::array({cruisePath(2, {{3, 370, -10}})});
    open();
    page->chooseCruise(client::CruiseChoice{2, 3});
    ASSERT_TRUE(waitPathsRead());
    // An unreadable speed does not stop this move; 20 is sent instead, unlike the D-pad, which
    // refuses it.
    page->speedField()->setText(QStringLiteral("x"));
    struct Case {
        const char* name;
        bool refused;
        QStringList toasts;
        QList<int> pictures;
    };
    const Case cases[] = {{"accepted", false, {"Successful"}, {}}, {"refused", true, {}, {0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        instrument.onRpc(QString::fromLatin1(kMove), c.refused ? support::FakeInstrument::refusal("500", "stuck")
                                                               : instrument.ok());
        // Clears the toasts and the request records together, so picturesSince(0) below covers
        // this case alone.
        forget();
        targetsTab()->moveButton()->click();
        // Two requests are expected even when the instrument refuses, so the second motor does not
        // depend on the first one's answer.
        ASSERT_TRUE(support::waitUntil([&] { return calls(kMove) == 2; }));
        settle();
        QStringList sentMoves;
        // The defaults 0 and -1 stand in for missing fields and would show up in the compared
        // text.
        for (const auto& call : instrument.rpcCalls(QString::fromLatin1(kMove)))
            sentMoves << QStringLiteral("%1:%2@%3")
                             .arg(call.params.value("motorId", 0))
                             .arg(call.params.value("angle", -1.0))
                             .arg(call.params.value("vel", -1.0));
        EXPECT_EQ(sentMoves, (QStringList{"1:350@20", "2:10@20"}));
        // The clock runs on before the final check, so a delayed toast or picture would be caught
        // as well.
        tick(3000);
        EXPECT_EQ(toasts.texts, c.toasts);
        EXPECT_EQ(picturesSince(0), c.pictures);
        dismissToast();
    }
}

// The five targets step down from every detail to none. The cruise line shows the transfer
// relation if it has entries, otherwise the own point, otherwise the path alone, and nothing
// without a path.
TEST_F(TargetsTab, CardTexts)
{
    const qint64 now = 1'700'000'000'000;
    // The clock is fixed so that the initialization time of the first target lies exactly one
    // hour, 3'600'000 ms, back.
    services.clock.setNow(now);
    client::Target full = target(QStringLiteral("T_01"), 2, 3);
    full.basePoint = true;
    full.selfAdaption = true;
    full.targetModel = QStringLiteral("J240");
    // Joined as "3->5"; the own point 3 gets no line of its own.
    full.transitionRelation = std::vector<qint64>{3, 5};
    full.initTs = now - 3'600'000;
    client::Target one = target(QStringLiteral("T_02"), 2, 3);
    one.transitionRelation = std::vector<qint64>{3};
    client::Target point = target(QStringLiteral("T_03"), 2, 4);
    // An empty relation counts as none, so the card names the own point 4.
    point.transitionRelation = std::vector<qint64>{};
    client::Target bare = target(QStringLiteral("T_04"), 2);
    client::Target none = target(QStringLiteral("T_05"));
    load({full, one, point, bare, none});
    open();
    ASSERT_EQ(cardIds().size(), 5);
    EXPECT_EQ(card("T_01")->idText(), QStringLiteral("T_01"));
    // Only the first two tags are compared, which pins their order and leaves room for others
    // after them.
    EXPECT_EQ(card("T_01")->tags().mid(0, 2), (QStringList{"Reference Point", "Adaptive"}));
    EXPECT_EQ(card("T_01")->cruiseLine(), (QStringList{"Path: 2", "Transfer point: 3->5"}));
    EXPECT_EQ(card("T_01")->referenceButton()->text(), QStringLiteral("Unset Ref. Point"));
    EXPECT_FALSE(card("T_01")->initializationText().isEmpty());
    EXPECT_EQ(card("T_02")->cruiseLine(), (QStringList{"Path: 2", "Transfer point: 3"}));
    EXPECT_EQ(card("T_03")->cruiseLine(), (QStringList{"Path: 2", "Point: 4"}));
    EXPECT_EQ(card("T_04")->cruiseLine(), QStringList{"Path: 2"});
    EXPECT_TRUE(card("T_05")->cruiseLine().isEmpty());
    EXPECT_EQ(card("T_05")->referenceButton()->text(), QStringLiteral("Set Ref. Point"));
    EXPECT_TRUE(card("T_05")->initializationText().isEmpty());
    EXPECT_EQ(card("T_05")->settingButton()->text(), QStringLiteral("Setting"));
    EXPECT_EQ(card("T_05")->deleteButton()->text(), QStringLiteral("Delete"));
}

TEST_F(TargetsTab, TapSelectsAndReferencePointFlipsAtOnce)
{
    load({target(QStringLiteral("T_01")), target(QStringLiteral("T_02"))});
    open();
    // The press lands near the card's corner, on the card itself and not on one of its buttons,
    // which have actions of their own.
    QTest::mouseClick(card("T_02"), Qt::LeftButton, {}, QPoint(4, 4));
    ASSERT_TRUE(support::waitUntil([&] { return bloc().state().selectedTargetId == QStringLiteral("T_02"); }));
    EXPECT_TRUE(logs.contains(QStringLiteral("选中标靶: T_02")));
    // The card is looked up again on each poll, because a state change may replace it; a pointer
    // taken before could be stale.
    ASSERT_TRUE(support::waitUntil([&] { return card("T_02") && card("T_02")->selected(); }));
    EXPECT_NE(card("T_02")->badge(), nullptr);
    EXPECT_FALSE(card("T_01")->selected());

    // Reads the flag from the bloc's state, not from the card. An unknown id gives false, so the
    // wait for true is also what shows that the target exists.
    const auto basePointOf = [&](const QString& id) {
        for (const auto& t : bloc().state().targets)
            if (t->targetId == id)
                return t->basePoint;
        return false;
    };
    // The first press sets the flag and the second clears it. Each round waits for the state and
    // then for the card, since the next press has to start from the updated target.
    for (const bool expected : {true, false}) {
        card("T_01")->referenceButton()->click();
        EXPECT_EQ(support::shownPopup(window), nullptr) << "no question";
        ASSERT_TRUE(support::waitUntil([&] { return basePointOf(QStringLiteral("T_01")) == expected; }));
        ASSERT_TRUE(support::waitUntil([&] { return card("T_01") && card("T_01")->target().basePoint == expected; }));
    }
    settle();
    const auto sets = instrument.rpcCalls(QStringLiteral("setTarget"));
    // An assertion rather than an expectation, because the next line indexes the second request.
    ASSERT_EQ(sets.size(), 2);
    // The fallback is true, so a request without the field fails as well.
    EXPECT_EQ(sets[1].params["targets"][0].value("basePoint", true), false) << "the second press sends false";
}

// Cancelling must send nothing; only the confirmed question deletes, with one request.
TEST_F(TargetsTab, DeleteAsksFirst)
{
    load({target(QStringLiteral("T_01")), target(QStringLiteral("T_02"))});
    open();
    card("T_01")->deleteButton()->click();
    support::processEvents();
    client::PopupWrap* question = support::shownPopup(window);
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->titleLabel()->text(), QStringLiteral("Delete"));
    // findChild() searches below an object and not the object itself, so when the popup's child is
    // the label, the cast that follows finds it.
    const auto* text = question->child()->findChild<QLabel*>();
    if (!text)
        text = qobject_cast<const QLabel*>(question->child());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), QStringLiteral("Are you sure to delete target \"T_01\"? This operation is irrevocable."));
    question->cancelButton()->click();
    support::processEvents();
    // Gives a request time to arrive, otherwise a count of zero would prove little.
    settle();
    EXPECT_EQ(calls("deleteTarget"), 0);

    card("T_01")->deleteButton()->click();
    support::processEvents();
    // Fetched anew: this is a second popup, and the first was closed by its cancel button.
    question = support::shownPopup(window);
    ASSERT_NE(question, nullptr);
    question->confirmButton()->click();
    ASSERT_TRUE(support::waitUntil([&] { return cardIds() == QStringList{"T_02"}; }));
    EXPECT_EQ(calls("deleteTarget"), 1);
}

// "Setting" opens the editor on the existing target, which creating() tells apart from "Add".
TEST_F(TargetsTab, SettingOpensTheEditorWithTheStoredModel)
{
    // The path options never arrive, so the editor has to open and show its id without them.
    instrument.onRpc(QStringLiteral("getAvailableCruisePathOptions"), support::FakeResponse::hang());
    load({target(QStringLiteral("T_04"))});
    open();
    card("T_04")->settingButton()->click();
    support::processEvents();
    auto* editor = qobject_cast<client::TargetEditor*>(router->currentPage());
    ASSERT_NE(editor, nullptr);
    EXPECT_FALSE(editor->creating());
    EXPECT_EQ(editor->idField()->text(), QStringLiteral("T_04"));
    editor->cancelButton()->click();
    // One millisecond past the router's transition, so the closing page is done before the test
    // ends.
    services.clock.advance(shell::Router::kTransitionMs + 1);
    support::processEvents();
}

// The cases fit a search that starts at the number of targets plus one and moves up while the id
// is taken. Three targets with a gap at T_03 start at T_04, which is taken, and give T_05; the gap
// is not filled. Two targets with other names still count and give T_03.
TEST(M9TargetIds, CountOnPastTakenIds)
{
    const auto ids = [](QStringList taken) {
        QList<client::SameObject<client::Target>> out;
        for (const auto& id : taken)
            out.append(client::SameObject<client::Target>(support::target(id)));
        return out;
    };
    QStringList ten;
    // Pads to at least two digits: 1 becomes T_01 and 10 stays T_10. The width is a minimum, which
    // is why the id after T_99 is T_100.
    for (int i = 1; i <= 10; ++i)
        ten << QStringLiteral("T_%1").arg(i, 2, 10, QLatin1Char('0'));
    QStringList ninetyNine;
    for (int i = 1; i <= 99; ++i)
        ninetyNine << QStringLiteral("T_%1").arg(i, 2, 10, QLatin1Char('0'));
    struct Case {
        const char* name;
        QStringList taken;
        const char* next;
    };
    const Case cases[] = {
        {"none", {}, "T_01"},
        {"gapIsTaken", {"T_01", "T_02", "T_04"}, "T_05"},
        {"otherNames", {"A", "B"}, "T_03"},
        {"ten", ten, "T_11"},
        {"threeDigits", ninetyNine, "T_100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(client::m9::nextTargetId(ids(c.taken)), QString::fromLatin1(c.next));
    }
}

// The generated id is selected even though the editor was cancelled and no such target exists.
// Three targets with T_04 taken give T_05, as in the id cases above.
TEST_F(TargetsTab, AddWithACancelledEditorStillSelectsTheGeneratedId)
{
    instrument.onRpc(QStringLiteral("getAvailableCruisePathOptions"), support::FakeResponse::hang());
    load({target(QStringLiteral("T_01")), target(QStringLiteral("T_02")), target(QStringLiteral("T_04"))});
    attributes(QStringLiteral("M9L"));
    open();
    // Selected after opening, so "Add" runs with a camera other than the default one.
    device().add(client::SelectedCameraId{1});
    support::processEvents();
    page->operateBar()->addButton()->click();
    support::processEvents();
    auto* editor = qobject_cast<client::TargetEditor*>(router->currentPage());
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->creating());
    EXPECT_EQ(editor->idField()->text(), QStringLiteral("T_05"));
    EXPECT_EQ(editor->modelValue()->text(), QStringLiteral("J240"));
    EXPECT_EQ(editor->distanceField()->text().toDouble(), 50.0);
    editor->cancelButton()->click();
    services.clock.advance(shell::Router::kTransitionMs + 1);
    support::processEvents();
    services.clock.advance(1);
    ASSERT_TRUE(support::waitUntil([&] { return bloc().state().selectedTargetId == QStringLiteral("T_05"); }));
    EXPECT_EQ(bloc().state().targets.size(), 3) << "nothing added";
    // The selected id belongs to no target, so no card may appear selected.
    for (const auto* c : targetsTab()->cards())
        EXPECT_FALSE(c->selected());
}

// Checks the defaults without a page, since newTarget() needs only the id and the camera.
TEST(M9NewTarget, IsTheCentredJ240OfTheCamera)
{
    const client::Target t = client::M9TargetsTab::newTarget(QStringLiteral("T_07"), 1);
    EXPECT_EQ(t.targetId, QStringLiteral("T_07"));
    EXPECT_EQ(t.name, QStringLiteral("T_07"));
    EXPECT_EQ(t.cameraId, 1);
    EXPECT_EQ(t.targetModel, QStringLiteral("J240"));
    EXPECT_EQ(t.actualMeasureDistance, 50.0);
    EXPECT_EQ(t.heightDiff, 0.0);
    EXPECT_FALSE(t.basePoint);
    EXPECT_FALSE(t.selfAdaption);
    EXPECT_FALSE(t.skipMeasurement);
    // The corners come from (640 - 50) / 2 = 295 and (480 - 50) / 2 = 215, plus 50 each for the
    // far corner: 345 and 265. The JSON forms are compared, so each stored part of the region
    // counts.
    const client::ROI centred = client::roiFromRect(client::DisplayRect{295, 215, 345, 265});
    EXPECT_EQ(t.roi.toJson(), centred.toJson()) << "the centred 50 x 50 box of the 640 x 480 canvas";
}

// The counts run on without being cleared, so each step must add exactly one read. The settle()
// calls let each read arrive before the next trigger; without them a surplus read could be blamed
// on the wrong step.
TEST_F(TargetsTab, CruisePathsAreReadOnShowChoiceAndSheetCloseNeverOnPictures)
{
    loadMixed();
    open();
    EXPECT_EQ(calls(kPaths), 0) << "read while opening, then forgotten";
    // Fifty updates alternate between the two cameras, 25 each. A read tied to the device state in
    // general would show up here at once.
    for (int i = 0; i < 50; ++i)
        device().add(client::DevicePictureUpdate{i % 2, QStringLiteral("/tmp/none-%1.jpg").arg(i)});
    settle();
    EXPECT_EQ(calls(kPaths), 0);

    page->chooseCruise(client::CruiseChoice{2, std::nullopt});
    settle();
    EXPECT_EQ(calls(kPaths), 1);

    page->chooseTab(client::ptz::kPtzTab);
    // Leaving the tab reads nothing; the single added read comes from showing it again.
    page->chooseTab(client::ptz::kTargetsTab);
    support::processEvents();
    settle();
    EXPECT_EQ(calls(kPaths), 2) << "the tab shown again";

    ASSERT_NE(openSheet(), nullptr);
    settle();
    EXPECT_EQ(calls(kPaths), 3) << "the sheet's own";
    // The sheet can change the stored paths, so the tab reads them once more for its own "Move"
    // button when it closes.
    closeOverlay();
    settle();
    EXPECT_EQ(calls(kPaths), 4) << "after the sheet closed";
}

}  // namespace
}  // namespace m9test
