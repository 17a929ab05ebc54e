// The Targets tab of the M7 manager: the cards of the cruise choice and the search,
// their texts, and what tapping a card and its buttons sends.

#include "manager_fixture.h"

#include "ui/components/confirm_dialog.h"
#include "ui/components/cruise_point_selector.h"
#include "ui/target_manager/cruise_path/view_path_popup.h"
#include "ui/target_manager/m7/m7_target_card.h"
#include "ui/target_manager/m7/m7_targets_tab.h"
#include "ui/target_manager/target_editor.h"

#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>

namespace m7test {
namespace {

// Reads the ids from the cards themselves, in the order the tab holds them, so tests compare what
// is listed and not what was loaded.
QStringList cardIds(const client::M7TargetsTab* tab)
{
    QStringList out;
    for (const auto* card : tab->cards())
        out << card->target().targetId;
    return out;
}

class TargetsTab : public ManagerFixture {
protected:
    // Two paths; target 3 lies on point 2 and passes point 1 on its way.
    void loadTwoPaths()
    {
        client::Target moved = target(QStringLiteral("3"), 1, 2);
        // The transition ends at the target's own point 2 and starts at point 1, so the target
        // must turn up under either point of path 1.
        moved.transitionRelation = std::vector<qint64>{1, 2};
        moved.traRoi = client::roiFromRect(client::DisplayRect{5, 5, 40, 40});
        client::Target other = target(QStringLiteral("20"));
        // This target is on camera 1, so its id must be missing from every list in the tests, even
        // when no path is chosen.
        other.cameraId = 1;
        load({target(QStringLiteral("10"), 1, 1), target(QStringLiteral("2"), 2, 1), moved,
              target(QStringLiteral("1")), other});
    }
    // Searches the tab's present cards at each call and gives nullptr when the id is not listed.
    // Tests call it again after a change instead of keeping the pointer, since the card may have
    // been replaced.
    [[nodiscard]] client::M7TargetCard* card(const QString& id) const
    {
        for (auto* c : page->targetsTab()->cards())
            if (c->target().targetId == id)
                return c;
        return nullptr;
    }
};

TEST_F(TargetsTab, ListsTheCruiseChoiceInCodeUnitOrder)
{
    loadTwoPaths();
    open();
    struct Case {
        std::optional<qint64> path;
        std::optional<qint64> point;
        QStringList ids;
    };
    // Choosing point 1 on path 1 gives 10, which lies there, and 3, which only passes it; choosing
    // point 2 leaves 3 alone. Point 1 of path 2 is a different place and gives 2. No target lies
    // on point 7, which is the case for the empty note.
    const Case cases[] = {
        {std::nullopt, std::nullopt, {"1", "10", "2", "3"}},
        {1, std::nullopt, {"10", "3"}},
        {1, 1, {"10", "3"}},
        {1, 2, {"3"}},
        {2, 1, {"2"}},
        {2, 7, {}},
    };
    for (const auto& c : cases) {
        page->chooseCruise(client::CruiseSelectionValue{c.path, c.point});
        EXPECT_EQ(cardIds(page->targetsTab()), c.ids);
        // The note is an empty text while there are cards, so it is checked in both directions.
        EXPECT_EQ(page->targetsTab()->emptyText(), c.ids.isEmpty() ? QStringLiteral("Not Target") : QString());
    }
}

TEST_F(TargetsTab, CruiseManagementOpensThePathSheet)
{
    open();
    EXPECT_EQ(page->targetsTab()->cruiseManagementButton()->text(), QStringLiteral("Cruise Management"));
    page->targetsTab()->cruiseManagementButton()->click();
    support::processEvents();
    // The cast gives nullptr both when nothing is open and when something else is, so one check
    // covers both.
    EXPECT_NE(qobject_cast<client::ViewPathPopup*>(topOverlayContent()), nullptr);
}

TEST_F(TargetsTab, SearchMatchesModelOrIdAndClearingBringsTheCardsBack)
{
    client::Target a = target(QStringLiteral("7"));
    a.targetModel = QStringLiteral("J240");
    client::Target b = target(QStringLiteral("8"));
    b.targetModel = QStringLiteral("J120");
    load({a, b});
    open();
    QLineEdit* search = page->targetsTab()->searchField();
    EXPECT_EQ(search->placeholderText(), QStringLiteral("Enter the target name or model"));
    // Typed key by key, so the list has to follow the field as it changes, without a separate
    // confirmation.
    QTest::keyClicks(search, QStringLiteral("J12"));
    EXPECT_EQ(cardIds(page->targetsTab()), QStringList{QStringLiteral("8")});
    // The search is case-sensitive: both models begin with a capital J, so a small j matches
    // nothing and brings up the empty note.
    search->setText(QStringLiteral("j"));
    EXPECT_TRUE(page->targetsTab()->cards().isEmpty());
    EXPECT_EQ(page->targetsTab()->emptyText(), QStringLiteral("Not Target"));
    EXPECT_TRUE(search->isVisible()) << "the field stays above the empty note";
    search->clear();
    EXPECT_EQ(cardIds(page->targetsTab()), (QStringList{QStringLiteral("7"), QStringLiteral("8")}));
}

TEST_F(TargetsTab, CardTexts)
{
    const qint64 now = 1'700'000'000'000;
    // The clock is set to a fixed time, since the text about the last initialization depends on
    // the distance between the target's stamp and now.
    services.clock.setNow(now);
    client::Target full = target(QStringLiteral("1"), 1, 2);
    full.role = QStringLiteral("CP");
    full.selfAdaption = true;
    full.targetModel = QStringLiteral("J240");
    full.actualMeasureDistance = 50;
    // Has three decimals on purpose of the rounding check: the card shows two and keeps the sign,
    // so -1.256 becomes -1.26.
    full.heightDiff = -1.256;
    full.initTs = now - 3'600'000;
    client::Target transfer = target(QStringLiteral("2"), 1, 3);
    transfer.role = QStringLiteral("RP");
    // With a transition the card shows the transfer "3->4" in place of the target's own point,
    // while the path stays in front.
    transfer.transitionRelation = std::vector<qint64>{3, 4};
    client::Target bare = target(QStringLiteral("3"));
    // A missing distance keeps its tag and shows "--", whereas a missing model or height
    // difference removes the tag altogether.
    bare.actualMeasureDistance.reset();
    load({full, transfer, bare});
    open();
    // The lines below use the card without a further check, so a missing one has to end the test
    // here.
    ASSERT_NE(card(QStringLiteral("1")), nullptr);
    EXPECT_EQ(card(QStringLiteral("1"))->idText(), QStringLiteral("ID: 1"));
    EXPECT_EQ(card(QStringLiteral("1"))->tags(),
              (QStringList{QStringLiteral("Control Point"), QStringLiteral("Adaptive"), QStringLiteral("Model：J240"),
                           QStringLiteral("Distance：50.00m"), QStringLiteral("Altitude Difference：-1.26m")}));
    EXPECT_EQ(card(QStringLiteral("1"))->cruiseLine(),
              (QStringList{QStringLiteral("Path: 1"), QStringLiteral("Point: 2")}));
    EXPECT_EQ(card(QStringLiteral("1"))->initializationText(), QStringLiteral("Last initialization: 2 hours ago"));
    EXPECT_EQ(card(QStringLiteral("2"))->tags().first(), QStringLiteral("Reference Point"));
    EXPECT_EQ(card(QStringLiteral("2"))->cruiseLine(),
              (QStringList{QStringLiteral("Path: 1"), QStringLiteral("Transfer point: 3->4")}));
    EXPECT_EQ(card(QStringLiteral("3"))->tags(), QStringList{QStringLiteral("Distance：--")}) << "no model or height";
    EXPECT_TRUE(card(QStringLiteral("3"))->cruiseLine().isEmpty());
    EXPECT_TRUE(card(QStringLiteral("3"))->initializationText().isEmpty());
    EXPECT_EQ(card(QStringLiteral("3"))->referenceButton()->text(), QStringLiteral("Set Ref. Point"));
}

TEST_F(TargetsTab, TapSelectsTheTarget)
{
    loadTwoPaths();
    open();
    client::M7TargetCard* tapped = card(QStringLiteral("2"));
    ASSERT_NE(tapped, nullptr);
    EXPECT_FALSE(tapped->selected());
    // Clicks near the card's corner, away from its buttons, so it is the card itself that takes
    // the tap.
    QTest::mouseClick(tapped, Qt::LeftButton, {}, QPoint(5, 5));
    // The selection goes through the state first and reaches the cards afterwards, which is why
    // the two are awaited one after the other.
    ASSERT_TRUE(support::waitUntil([&] { return bloc().state().selectedTargetId == QStringLiteral("2"); }));
    EXPECT_TRUE(logs.contains(QStringLiteral("选中标靶: 2")));
    // The card is looked up at each poll and checked for nullptr, because the list may be rebuilt
    // while the test waits.
    ASSERT_TRUE(support::waitUntil([&] { return card(QStringLiteral("2")) && card(QStringLiteral("2"))->selected(); }));
    EXPECT_NE(card(QStringLiteral("2"))->badge(), nullptr);
    // The selection is exclusive in what it shows: a card that was not tapped has neither the mark
    // nor a badge.
    EXPECT_FALSE(card(QStringLiteral("1"))->selected());
    EXPECT_EQ(card(QStringLiteral("1"))->badge(), nullptr);
}

TEST_F(TargetsTab, ReferencePointAsksThenSendsTheInvertedTarget)
{
    client::Target base = target(QStringLiteral("5"));
    base.basePoint = true;
    load({target(QStringLiteral("4")), base});
    open();
    struct Case {
        const char* id;
        const char* title;
        const char* text;
        // The value of basePoint expected in the request, which is the opposite of what the target
        // has now: 4 is not a reference point and is sent with true, 5 is one and is sent with
        // false.
        bool sent;
    };
    const Case cases[] = {
        {"4", "Set Ref. Point", "Set 4 as Reference Point?", true},
        {"5", "Unset Ref. Point", "Unset Reference Point for 5?", false},
    };
    for (const auto& c : cases) {
        client::M7TargetCard* shown = card(QString::fromLatin1(c.id));
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->referenceButton()->text(), QString::fromUtf8(c.title));
        // No first: nothing is sent.
        shown->referenceButton()->click();
        auto* dialog = qobject_cast<client::PopupWrap*>(topOverlayContent());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->titleLabel()->text(), QString::fromUtf8(c.title));
        // The count is taken afresh for each row, because the first row has already sent a
        // setTarget when the second begins.
        const auto before = calls("setTarget");
        dialog->cancelButton()->click();
        support::processEvents();
        EXPECT_EQ(calls("setTarget"), before);

        // The same button is pressed a second time after the refusal, so declining once must not
        // use up the question.
        card(QString::fromLatin1(c.id))->referenceButton()->click();
        dialog = qobject_cast<client::PopupWrap*>(topOverlayContent());
        ASSERT_NE(dialog, nullptr);
        QStringList texts;
        // Collects the texts of all labels in the dialog, so the check does not depend on which of
        // them carries the question.
        for (auto* label : dialog->findChildren<QLabel*>())
            texts << label->text();
        EXPECT_TRUE(texts.contains(QString::fromUtf8(c.text))) << texts.join(QStringLiteral("|")).toStdString();
        dialog->confirmButton()->click();
        ASSERT_TRUE(support::waitUntil([&] { return calls("setTarget") > before; })) << c.id;
        const client::Json sent = instrument.rpcCalls(QStringLiteral("setTarget")).last().params;
        // Looks in the request's JSON text for the key together with its value, such as
        // "basePoint":true. The key alone would be there in both rows and prove nothing.
        EXPECT_NE(sent.dump().find(std::string("\"basePoint\":") + (c.sent ? "true" : "false")), std::string::npos)
            << sent.dump();
        // The change has to be finished before the next row opens its dialog, or the two would
        // overlap.
        ASSERT_TRUE(support::waitUntil([&] { return !bloc().state().isLoading; }));
    }
}

TEST_F(TargetsTab, DeleteAsksThenDeletes)
{
    load({target(QStringLiteral("4")), target(QStringLiteral("6"))});
    open();
    card(QStringLiteral("6"))->deleteButton()->click();
    auto* dialog = qobject_cast<client::PopupWrap*>(topOverlayContent());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->titleLabel()->text(), QStringLiteral("Delete"));
    QStringList texts;
    for (auto* label : dialog->findChildren<QLabel*>())
        texts << label->text();
    // The question names the target by its id in quotes, so the user sees which card is about to
    // go.
    EXPECT_TRUE(texts.contains(QStringLiteral("Are you sure to delete target \"6\"? This operation is irrevocable.")));
    EXPECT_EQ(dialog->confirmButton()->text(), QStringLiteral("Delete"));
    dialog->confirmButton()->click();
    ASSERT_TRUE(support::waitUntil([&] { return calls("deleteTarget") == 1; }));
    // The id is searched for with its quotes, so it must be sent as text; a plain number 6 would
    // not match.
    EXPECT_NE(instrument.rpcCalls(QStringLiteral("deleteTarget")).last().params.dump().find("\"6\""), std::string::npos);
    // The card goes once the deletion has come through, so the list is awaited and not read
    // straight after the request.
    ASSERT_TRUE(support::waitUntil([&] { return cardIds(page->targetsTab()) == QStringList{QStringLiteral("4")}; }));
}

// Esc answers the question over the screen (no), and only then is the screen's own
// again: leave full screen, then leave.
TEST_F(TargetsTab, EscAnswersTheQuestionBeforeTheScreenTakesIt)
{
    load({target(QStringLiteral("6"))});
    open();
    // Full screen is switched on so that the three things Esc can do here are told apart: close
    // the question, leave full screen, leave the screen.
    page->toggleFullScreen();
    const int depth = router->depth();
    card(QStringLiteral("6"))->deleteButton()->click();
    ASSERT_NE(client::ConfirmDialog::shown(&window), nullptr);
    // The key goes to the window and not to the dialog, so the test also covers who gets it first.
    QTest::keyClick(&window, Qt::Key_Escape);
    support::processEvents();
    EXPECT_EQ(client::ConfirmDialog::shown(&window), nullptr);
    // Both the full screen and the page depth must be as before: this press was used up by the
    // question.
    EXPECT_TRUE(page->isFullScreen());
    EXPECT_EQ(router->depth(), depth);
    // Lets real time pass before the count, so a deletion sent with a delay would still be caught.
    support::spinFor(50);
    EXPECT_EQ(calls("deleteTarget"), 0);

    QTest::keyClick(&window, Qt::Key_Escape);
    support::processEvents();
    EXPECT_FALSE(page->isFullScreen());
    QTest::keyClick(&window, Qt::Key_Escape);
    support::processEvents();
    // The third press takes the page off, and by exactly one level.
    EXPECT_EQ(router->depth(), depth - 1);
}

TEST_F(TargetsTab, SettingOpensTheEditorOnTheTarget)
{
    // The request for the path options is never answered, so the editor has to open and show the
    // target without them.
    instrument.onRpc(QStringLiteral("getAvailableCruisePathOptions"), support::FakeResponse::hang());
    load({target(QStringLiteral("4"))});
    open();
    card(QStringLiteral("4"))->settingButton()->click();
    support::processEvents();
    auto* editor = qobject_cast<client::TargetEditor*>(router->currentPage());
    // The editor is a page of the router and not an overlay, so it is looked for there.
    ASSERT_NE(editor, nullptr);
    EXPECT_FALSE(editor->creating());
    EXPECT_EQ(editor->idField()->text(), QStringLiteral("4"));
    editor->cancelButton()->click();
    // Cancelling starts a page change timed by the screen's clock; one millisecond past its length
    // lets it finish before the test ends.
    services.clock.advance(shell::Router::kTransitionMs + 1);
    support::processEvents();
}

TEST_F(TargetsTab, AddOpensTheEditorOnTheNewTargetAndSelectsNothingOnCancel)
{
    instrument.onRpc(QStringLiteral("getAvailableCruisePathOptions"), support::FakeResponse::hang());
    load({target(QStringLiteral("4"))});
    open();
    page->addButton()->click();
    support::processEvents();
    auto* editor = qobject_cast<client::TargetEditor*>(router->currentPage());
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->creating());
    // The editor for a new target comes filled in with a model and a distance. The distance is
    // compared as a number, so the way the field writes 50 does not matter.
    EXPECT_EQ(editor->modelValue()->text(), QStringLiteral("J240"));
    EXPECT_EQ(editor->distanceField()->text().toDouble(), 50.0);
    editor->cancelButton()->click();
    services.clock.advance(shell::Router::kTransitionMs + 1);
    support::processEvents();
    // One further step after the page change gives follow-up work on the clock its turn. The test
    // of a saved target finds its selection after such steps, so here they must pass without one.
    services.clock.advance(1);
    support::processEvents();
    EXPECT_FALSE(bloc().state().selectedTargetId.has_value());
}

}  // namespace
}  // namespace m7test

namespace m7test {
namespace {

TEST_F(ManagerFixture, AddSelectsTheSavedTargetAndScrollsToTheEnd)
{
    instrument.onRpc(QStringLiteral("getAvailableCruisePathOptions"), support::FakeResponse::hang());
    QList<client::Target> many;
    // Eight cards are meant to be taller than the view, since the scroll check at the end needs a
    // list that can scroll.
    for (int i = 0; i < 8; ++i)
        many << target(QString::number(i));
    load(many);
    open();
    page->addButton()->click();
    support::processEvents();
    auto* editor = qobject_cast<client::TargetEditor*>(router->currentPage());
    ASSERT_NE(editor, nullptr);
    editor->idField()->setText(QStringLiteral("N1"));
    editor->saveButton()->click();
    support::processEvents();
    // The question about a target without a cruise place, when it comes.
    if (auto* question = qobject_cast<client::PopupWrap*>(topOverlayContent()))
        question->confirmButton()->click();
    // The answer to the save arrives in real time but the page change runs on the screen's clock,
    // so each poll moves the clock by one transition. The editor may be gone by then, so its
    // pointer is only compared and not followed.
    ASSERT_TRUE(support::waitUntil([&] {
        services.clock.advance(shell::Router::kTransitionMs);
        return router->currentPage() != editor;
    }));
    ASSERT_TRUE(support::waitUntil([&] {
        // The selection follows the return to the page by way of the clock, hence the small step
        // at every poll.
        services.clock.advance(1);
        return bloc().state().selectedTargetId == QStringLiteral("N1");
    }));
    QScrollBar* bar = page->targetsTab()->verticalScrollBar();
    // A range above zero is required as well: in a list that fits its view both numbers are 0, and
    // the comparison would hold without any scrolling.
    ASSERT_TRUE(support::waitUntil([&] { return bar->maximum() > 0 && bar->value() == bar->maximum(); }));
}

}  // namespace
}  // namespace m7test

namespace m7test {
namespace {

TEST_F(TargetsTab, AMoveOfTheSelectorAsksCamera0sPicture3sLater)
{
    // The instrument gets an enabled path 1 whose point 1 has both angles, matching the place of
    // the target loaded below.
    instrument.cruisePaths = client::Json::array(
        {{{"id", 1},
          {"enabled", true},
          {"cruisePoints", client::Json::array({{{"id", 1}, {"xAngle", 30.0}, {"yAngle", 10.0}, {"targets", client::Json::array()}}})}}});
    load({target(QStringLiteral("1"), 1, 1)});
    open();
    page->chooseCruise(client::CruiseSelectionValue{1, 1});
    client::CruisePointSelector* selector = page->targetsTab()->cruiseSelector();
    // The selector learns the paths from the instrument, so its move button becomes usable only
    // some time after the choice.
    ASSERT_TRUE(support::waitUntil([&] { return selector->moveButton()->isEnabled(); }));
    selector->moveButton()->click();
    support::processEvents();
    auto* popup = qobject_cast<client::PopupWrap*>(topOverlayContent());
    ASSERT_NE(popup, nullptr);
    // Opening the screen may already have asked for pictures, so the test counts from here and not
    // from zero.
    const auto pictures = pictureCameras().size();
    popup->confirmButton()->click();
    // One confirmed move gives two motor requests, as the point has an x and a y angle.
    ASSERT_TRUE(support::waitUntil([&] { return calls("wyMoveMotor") == 2; }));
    // The toast shows that the answers have been handled. If the clock were moved earlier, the
    // time could pass before the delay had begun and the picture would not come when expected.
    ASSERT_TRUE(support::waitUntil([&] { return !toast().isEmpty(); }));
    // Stops one millisecond short, where no new picture may have been asked for; the single
    // millisecond below then reaches the delay exactly, so it is tested from both sides.
    services.clock.advance(client::M7TargetsTab::kMovedPictureDelayMs - 1);
    support::processEvents();
    EXPECT_EQ(pictureCameras().size(), pictures);
    services.clock.advance(1);
    ASSERT_TRUE(support::waitUntil([&] { return pictureCameras().size() == pictures + 1; }));
    EXPECT_EQ(pictureCameras().last(), 0);
}

}  // namespace
}  // namespace m7test
