// The T8L target list: which targets show, the cards, and the operations on one
// target, driven through the list's own buttons and the shared confirmation.

#include "list_fixture.h"

#include "state/target_bloc.h"
#include "state/wy_device_bloc.h"
#include "ui/target_manager/target_editor.h"

#include <QLabel>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

namespace t8ltest {
namespace {

// Builds on the fixture's target(id) and overrides only the camera and the model, so other fields,
// such as the measured distance that CardTexts expects as 12.50m, keep the fixture's values.
client::Target on(const QString& id, qint64 camera, const QString& model = QStringLiteral("J240"))
{
    client::Target t = target(id);
    t.cameraId = camera;
    t.targetModel = model;
    return t;
}

// Keeps the order of the input, so comparing against an expected list checks the sorting as well
// as which targets passed.
QStringList ids(const QList<client::SameObject<client::Target>>& targets)
{
    QStringList out;
    for (const auto& t : targets)
        out << t->targetId;
    return out;
}

// Each row runs one camera and search pair through visibleTargets. The camera filter and the
// search both have to pass, and the search is a case-sensitive substring match on the id or the
// model. The result is ordered by code unit: digits come before capitals and capitals before small
// letters, hence 10, A1, a3, b2.
TEST(VisibleTargets, CameraSearchAndOrder)
{
    // Given out of order on purpose of the sort check. Target 10 carries the model a3x, so
    // searching "a3" finds it by model and a3 by id. B9 shares the model J240 with A1 but sits on
    // camera 1, so searching "J240" on camera 0 must return A1 alone.
    const QList<client::SameObject<client::Target>> all = client::TargetState::wrap(
        {on("b2", 0, "J120"), on("A1", 0, "J240"), on("a3", 0, "X"), on("B9", 1, "J240"), on("10", 0, "a3x")});
    struct Case {
        const char* name;
        qint64 camera;
        QString search;
        QStringList expected;
    };
    const Case cases[] = {
        {"camera 0 by code unit", 0, QString(), {"10", "A1", "a3", "b2"}},
        {"camera 1", 1, QString(), {"B9"}},
        {"no such camera", 2, QString(), {}},
        {"id or model", 0, QStringLiteral("a3"), {"10", "a3"}},
        {"model", 0, QStringLiteral("J240"), {"A1"}},
        {"case-sensitive", 0, QStringLiteral("b"), {"b2"}},
        {"lower case misses upper", 0, QStringLiteral("a1"), {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ids(client::visibleTargets(all, c.camera, c.search)), c.expected) << c.name;
}

using TargetList = ListFixture;

TEST_F(TargetList, NotTargetOnlyWithoutAnyTarget)
{
    // Opened before anything is loaded, so the page starts with no target at all; that is the one
    // condition under which the holder replaces the search field.
    open();
    EXPECT_TRUE(list->emptyState()->isVisible());
    EXPECT_FALSE(list->searchField()->isVisible());
    EXPECT_TRUE(labels(list->emptyState()).contains(QStringLiteral("Not Target")));
    auto* radar = list->emptyState()->findChild<QLabel*>(QStringLiteral("t8lRadar"));
    ASSERT_NE(radar, nullptr);
    EXPECT_FALSE(radar->pixmap().isNull());

    // Targets only on camera 1 while camera 0 is selected: the field, no cards.
    load({on("1", 1), on("2", 1)});
    // The loaded targets reach the page through the event loop, so the first check has to wait;
    // the two after it read the same redraw.
    ASSERT_TRUE(support::waitUntil([&] { return list->searchField()->isVisible(); }));
    EXPECT_FALSE(list->emptyState()->isVisible());
    EXPECT_TRUE(list->cards().isEmpty());

    // Changing the camera alone brings up the cards; the targets are not loaded again.
    device().add(client::SelectedCameraId{1});
    ASSERT_TRUE(support::waitUntil([&] { return cardIds() == QStringList({"1", "2"}); }));

    // Typing filters at once, without a turn of the event loop, which is why no wait follows.
    list->searchField()->setText(QStringLiteral("nothing"));
    EXPECT_TRUE(list->cards().isEmpty());
    EXPECT_FALSE(list->emptyState()->isVisible()) << "a search without match is no empty holder";
    // Matches target 1 by its id. Target 2 drops out because neither "2" nor its model J240
    // contains a 1.
    list->searchField()->setText(QStringLiteral("1"));
    EXPECT_EQ(cardIds(), QStringList{"1"});
}

TEST_F(TargetList, CardTexts)
{
    // A fixed clock makes the "days ago" text depend on initTs alone and not on the day the test
    // runs.
    const qint64 now = 1'700'000'000'000;
    services.clock.setNow(now);
    client::Target full = on("1", 0);
    full.basePoint = true;
    full.selfAdaption = true;
    full.heightDiff = 0.5;
    // Exactly 3 × 86'400'000 ms before now, which the card words as "4 days ago": one more than
    // the whole days elapsed.
    full.initTs = now - 3 * 86'400'000;
    // An empty model drops the model tag altogether, while a missing distance keeps its tag and
    // shows "--". The unset flags and height difference add no tag, so a single tag remains.
    client::Target bare = on("2", 0, QString());
    bare.actualMeasureDistance.reset();
    load({full, bare});
    open();
    ASSERT_NE(card("1"), nullptr);
    EXPECT_EQ(card("1")->idText(), QStringLiteral("ID: 1"));
    EXPECT_EQ(card("1")->tags(), QStringList({"Reference Point", "Adaptive", "Model：J240", "Distance：12.50m",
                                              "Altitude Difference：0.50m"}));
    EXPECT_EQ(card("1")->initializationText(), QStringLiteral("Last initialization: 4 days ago"));
    EXPECT_EQ(card("1")->referenceButton()->text(), QStringLiteral("Unset Ref. Point"));
    EXPECT_EQ(card("2")->tags(), QStringList{"Distance：--"});
    EXPECT_TRUE(card("2")->initializationText().isEmpty());
    EXPECT_EQ(card("2")->referenceButton()->text(), QStringLiteral("Set Ref. Point"));
    EXPECT_EQ(card("2")->settingButton()->text(), QStringLiteral("Setting"));
    EXPECT_EQ(card("2")->deleteButton()->text(), QStringLiteral("Delete"));
}

TEST_F(TargetList, TapSelectsAndLogs)
{
    load({on("1", 0), on("2", 0)});
    open();
    EXPECT_EQ(card("2")->badge(), nullptr);
    // Without a point QTest clicks the centre of the widget; this one lands near the card's top
    // left corner.
    QTest::mouseClick(card("2"), Qt::LeftButton, {}, QPoint(4, 4));
    // The card is looked up afresh on each poll because a selection rebuilds the cards, so a
    // pointer taken before the click could be stale.
    ASSERT_TRUE(support::waitUntil([&] { return card("2") && card("2")->selected(); }));
    EXPECT_EQ(bloc().state().selectedTargetId, QStringLiteral("2"));
    EXPECT_NE(card("2")->badge(), nullptr);
    EXPECT_FALSE(card("1")->selected());
    EXPECT_TRUE(logs.texts().contains(QStringLiteral("选中标靶: 2")));
}

// The button toggles: target 4 is no reference point and must send true, target 5 already is one
// and must send false. Title and question text follow the same flag.
TEST_F(TargetList, ReferencePointAsksThenSendsTheInvertedFlag)
{
    client::Target base = on("5", 0);
    base.basePoint = true;
    load({on("4", 0), base});
    open();
    struct Case {
        const char* id;
        const char* title;
        const char* text;
        bool sent;
    };
    const Case cases[] = {
        {"4", "Set Ref. Point", "Set 4 as Reference Point?", true},
        {"5", "Unset Ref. Point", "Unset Reference Point for 5?", false},
    };
    // Each row goes through the dialog twice, first cancelling and then confirming, so both
    // outcomes start from the same card state.
    for (const auto& c : cases) {
        const QString id = QString::fromLatin1(c.id);
        card(id)->referenceButton()->click();
        ASSERT_NE(question(), nullptr);
        EXPECT_EQ(question()->titleLabel()->text(), QString::fromUtf8(c.title));
        // Counted per row, since the second row starts with the call of the first already
        // recorded.
        const int before = calls("setTarget");
        question()->cancelButton()->click();
        // Nothing signals that no call was made, so the loop runs for a moment to let a wrong one
        // show up before counting.
        support::spinFor(30);
        EXPECT_EQ(calls("setTarget"), before) << "no sends nothing";

        card(id)->referenceButton()->click();
        ASSERT_NE(question(), nullptr);
        EXPECT_TRUE(labels(question()).contains(QString::fromUtf8(c.text)));
        question()->confirmButton()->click();
        ASSERT_TRUE(support::waitUntil([&] { return calls("setTarget") > before; })) << c.id;
        // The flag is looked for in the dumped text, so the match relies on the dump putting no
        // space after the colon.
        const std::string sent = instrument.rpcCalls(QStringLiteral("setTarget")).last().params.dump();
        EXPECT_NE(sent.find(std::string("\"basePoint\":") + (c.sent ? "true" : "false")), std::string::npos) << sent;
        // The first row's operation has to finish before the second row presses its button.
        ASSERT_TRUE(support::waitUntil([&] { return !bloc().state().isLoading; }));
    }
}

TEST_F(TargetList, DeleteAsksThenDeletes)
{
    load({on("4", 0), on("6", 0)});
    open();
    card("6")->deleteButton()->click();
    ASSERT_NE(question(), nullptr);
    EXPECT_EQ(question()->titleLabel()->text(), QStringLiteral("Delete"));
    EXPECT_TRUE(labels(question()).contains(QStringLiteral("Are you sure to delete target \"6\"? This operation is irrevocable.")));
    question()->confirmButton()->click();
    // Exactly one call is expected, so a confirmation that fired twice before this poll would not
    // pass.
    ASSERT_TRUE(support::waitUntil([&] { return calls("deleteTarget") == 1; }));
    // The card leaves without the test loading a new list; the deletion itself has to bring the
    // change to the page.
    ASSERT_TRUE(support::waitUntil([&] { return cardIds() == QStringList{"4"}; }));
}

// The button's label by what the holder records; a reference point is the
// instrument's own.
TEST_F(TargetList, InitializationButtonLabels)
{
    // A recorded refPoint is enough for "Initialized", even though nothing was initialised while
    // this page was open.
    client::Target earlier = on("2", 0);
    earlier.refPoint = client::PixelPosition{320, 240};
    // Has a recorded point as well, so its later "Init failed" shows that an error outranks the
    // point.
    client::Target failedWithPoint = on("3", 0);
    failedWithPoint.refPoint = client::PixelPosition{10, 10};
    instrument.onRpc(QStringLiteral("initRefTargets"), support::FakeInstrument::refusal("500", "no light"));
    load({on("1", 0), earlier, failedWithPoint});
    open();
    EXPECT_EQ(card("1")->initializeButton()->text(), QStringLiteral("Initialization"));
    EXPECT_EQ(card("2")->initializeButton()->text(), QStringLiteral("Initialized"));
    initializeAndWaitForAnswer({QStringLiteral("3")});
    // The refusal shows at once, without the 15 s check.
    ASSERT_TRUE(support::waitUntil([&] { return bloc().state().initializationErrors.contains("3"); }));
    EXPECT_EQ(bloc().state().initializationErrors.value("3"), QStringLiteral("no light"));
    // A card has no initialize button while its ring runs, so the wait covers both the rebuilt
    // card and the return of the button.
    ASSERT_TRUE(support::waitUntil([&] { return card("3") && card("3")->initializeButton(); }));
    EXPECT_EQ(card("3")->initializeButton()->text(), QStringLiteral("Init failed"));

    // Added straight to the bloc without an instrument call. Target 2 moves from "Initialized" to
    // "Init succeeded", so a fresh success also outranks the recorded point.
    bloc().add(client::TargetInitializeSucceededEvent{QStringList{QStringLiteral("2")}});
    ASSERT_TRUE(support::waitUntil(
        [&] { return card("2") && card("2")->initializeButton()->text() == QStringLiteral("Init succeeded"); }));
    EXPECT_EQ(card("2")->initializeButton()->font().pointSizeF(), 12);
}

TEST_F(TargetList, RingEndsAt15sWithoutAStateChange)
{
    load({on("1", 0)});
    // The holder's own 15 s judgement never lands: only the time ends the ring.
    instrument.onRpc(QStringLiteral("getTargets"), support::FakeResponse::hang());
    open();
    initializeAndWaitForAnswer({QStringLiteral("1")});
    ASSERT_NE(card("1"), nullptr);
    // The ring takes the place of the button: while it runs the button is null and the label
    // exists, and afterwards it is the other way round.
    EXPECT_EQ(card("1")->initializeButton(), nullptr);
    ASSERT_NE(card("1")->initializingLabel(), nullptr);
    EXPECT_EQ(card("1")->initializingLabel()->text(), QStringLiteral("Initializing..."));

    // Baseline taken while the ring is running; the check at the end needs at least one derivation
    // beyond it.
    const int derived = list->rows().derivations();
    // The test clock moves without real waiting. The steps add up to 14'900 + 200 = 15'100 ms,
    // which puts one check on each side of the 15 s limit.
    services.clock.advance(14'900);
    support::processEvents();
    EXPECT_NE(card("1")->initializingLabel(), nullptr) << "still initialising at 14.9 s";
    services.clock.advance(200);
    support::processEvents();
    ASSERT_NE(card("1")->initializeButton(), nullptr) << "the ring ends at 15 s";
    EXPECT_EQ(card("1")->initializeButton()->text(), QStringLiteral("Initialization"));
    // A lower bound, because further derivations do no harm; what matters is that the passing of
    // time alone caused one.
    EXPECT_GE(list->rows().derivations(), derived + 1);
    // The holder still lists the target as initialising, so the button came back from the row's
    // own reading of the clock.
    EXPECT_TRUE(bloc().state().initializingTargets.contains("1")) << "the holder has not judged yet";
}

TEST_F(TargetList, InitializeOneAsksThenPicturesTheSelectedCameraLater)
{
    // Target 7 is on camera 0 and the test later switches to camera 1, so the picture request
    // tells whether the camera is read at the confirmation or when the delay ends.
    load({on("7", 0), on("8", 1)});
    open();
    card("7")->initializeButton()->click();
    ASSERT_NE(question(), nullptr);
    EXPECT_EQ(question()->titleLabel()->text(), QStringLiteral("Initialization"));
    EXPECT_TRUE(labels(question()).contains(QStringLiteral("Are you sure to initialize target 7?")));
    question()->cancelButton()->click();
    support::spinFor(30);
    EXPECT_EQ(calls("initRefTargets"), 0);

    card("7")->initializeButton()->click();
    EXPECT_EQ(question()->confirmButton()->text(), QStringLiteral("Initialization"));
    question()->confirmButton()->click();
    ASSERT_TRUE(support::waitUntil([&] { return calls("initRefTargets") == 1; }));
    // The call takes a list even for a single target, so the size is asserted before the first
    // entry is read.
    const client::Json sent = instrument.rpcCalls(QStringLiteral("initRefTargets")).first().params["targets"];
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["targetId"], "7");
    // The camera chosen meanwhile is the one pictured; the list has closed by then.
    device().add(client::SelectedCameraId{1});
    ASSERT_TRUE(support::waitUntil([&] { return device().state().selectedCameraId == 1; }));
    // Destroys the page while the delay is pending, so the delayed picture may not depend on it.
    // From here on the list and its cards must not be touched.
    delete page.data();
    const qsizetype before = pictureCameras().size();
    // 1499 ms must bring no picture and one more must bring it, which pins the delay at 1500 ms.
    services.clock.advance(1499);
    support::spinFor(30);
    EXPECT_EQ(pictureCameras().size(), before);
    services.clock.advance(1);
    ASSERT_TRUE(support::waitUntil([&] { return pictureCameras().size() == before + 1; }));
    EXPECT_EQ(pictureCameras().last(), 1);
}

TEST_F(TargetList, SettingOpensTheEditorWithTheModel)
{
    load({on("4", 0)});
    open();
    // Run on the spot so that the click, the event loop and the cast form one step; the cast gives
    // null if the page on top is not an editor.
    auto* firstEditor = [&] {
        card("4")->settingButton()->click();
        support::processEvents();
        return qobject_cast<client::TargetEditor*>(router->currentPage());
    }();
    ASSERT_NE(firstEditor, nullptr);
    EXPECT_FALSE(firstEditor->creating());
    EXPECT_EQ(firstEditor->idField()->text(), QStringLiteral("4"));
    EXPECT_EQ(list->rows().model(), QStringLiteral("T8L")) << "no attribute set";
    firstEditor->cancelButton()->click();
    // The router's page change runs on the test clock, so it ends only when the clock is moved
    // past kTransitionMs.
    services.clock.advance(shell::Router::kTransitionMs + 1);
    support::processEvents();
    // The model is read again when the attributes arrive, replacing the T8L used while there were
    // none.
    attributes(QStringLiteral("T8Q"));
    EXPECT_EQ(list->rows().model(), QStringLiteral("T8Q"));
}

TEST_F(TargetList, AddWithACancelledEditorSelectsNothingButScrolls)
{
    // Twelve cards, ids 10 to 21, to make the list taller than its view; without that there would
    // be nothing to scroll.
    QList<client::Target> many;
    for (int i = 0; i < 12; ++i)
        many << on(QString::number(10 + i), 1);
    load(many);
    device().add(client::SelectedCameraId{1});
    open();
    ASSERT_TRUE(support::waitUntil([&] { return list->cards().size() == 12; }));
    list->createTarget();
    support::processEvents();
    auto* editor = qobject_cast<client::TargetEditor*>(router->currentPage());
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->creating());
    // Model J240 and distance 50 are what a new target starts with.
    EXPECT_EQ(editor->modelValue()->text(), QStringLiteral("J240"));
    EXPECT_EQ(editor->distanceField()->text().toDouble(), 50.0);
    editor->cancelButton()->click();
    // The clock moves on with every poll until the router has changed pages. The old editor
    // pointer is only compared here and not dereferenced, as the page may be gone by then.
    ASSERT_TRUE(support::waitUntil([&] {
        services.clock.advance(shell::Router::kTransitionMs);
        return router->currentPage() != editor;
    }));
    services.clock.advance(1);
    support::processEvents();
    EXPECT_FALSE(bloc().state().selectedTargetId.has_value());
    QScrollBar* bar = list->verticalScrollBar();
    // The check for a maximum above 0 matters: in a list that cannot scroll, value and maximum are
    // both 0 and the comparison would hold without any scrolling.
    ASSERT_TRUE(support::waitUntil([&] { return bar->maximum() > 0 && bar->value() == bar->maximum(); }));
}

TEST_F(TargetList, AddWithASavingEditorSelectsTheSavedTarget)
{
    load({on("1", 1)});
    device().add(client::SelectedCameraId{1});
    open();
    ASSERT_TRUE(support::waitUntil([&] { return cardIds() == QStringList{"1"}; }));
    list->createTarget();
    support::processEvents();
    auto* editor = qobject_cast<client::TargetEditor*>(router->currentPage());
    ASSERT_NE(editor, nullptr);
    editor->idField()->setText(QStringLiteral("N1"));
    editor->saveButton()->click();
    support::processEvents();
    // Saving may or may not ask first; the test accepts both and confirms if a question is up.
    if (question())
        question()->confirmButton()->click();
    ASSERT_TRUE(support::waitUntil([&] {
        services.clock.advance(shell::Router::kTransitionMs);
        return router->currentPage() != editor;
    }));
    // The selection follows the save only after the editor has closed, so the clock is nudged by 1
    // ms per poll until it lands.
    ASSERT_TRUE(support::waitUntil([&] {
        services.clock.advance(1);
        return bloc().state().selectedTargetId == QStringLiteral("N1");
    }));
    // Asserted before first() is read below, which needs a recorded call.
    ASSERT_EQ(calls("addTarget"), 1);
    EXPECT_EQ(instrument.rpcCalls(QStringLiteral("addTarget")).first().params.dump().find("\"cameraId\":1") != std::string::npos,
              true)
        << "on the selected camera: " << instrument.rpcCalls(QStringLiteral("addTarget")).first().params.dump();
}

TEST_F(TargetList, PictureOnlyStatesDoNotRebuild)
{
    load({on("1", 0), on("2", 0)});
    open();
    // Baselines for both counters: derivations counts how often the rows were computed, cardBuilds
    // how often the cards were made.
    const int derived = list->rows().derivations();
    const int built = list->cardBuilds();
    for (int i = 0; i < 50; ++i)
        device().add(client::DevicePictureUpdate{0, QStringLiteral("/tmp/picture-%1.jpg").arg(i)});
    // Waiting for the last of the 50 pictures makes sure the updates have gone through the state
    // before the counters are compared.
    ASSERT_TRUE(support::waitUntil(
        [&] { return device().state().cameraPicture.at(0) == QStringLiteral("/tmp/picture-49.jpg"); }));
    // Lets a rebuild that is still queued run, so it would be counted.
    support::processEvents();
    EXPECT_EQ(list->rows().derivations(), derived);
    EXPECT_EQ(list->cardBuilds(), built);
    // What the rows read still rebuilds them.
    bloc().add(client::TargetSelected{QStringLiteral("2")});
    // Exactly one more build for one selection, which also shows that the counter is live and the
    // equal counts above mean something.
    ASSERT_TRUE(support::waitUntil([&] { return list->cardBuilds() == built + 1; }));
}

}  // namespace
}  // namespace t8ltest
