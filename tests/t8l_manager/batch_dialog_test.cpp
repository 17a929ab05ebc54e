// The T8L batch dialogs: the selection, the counter and confirm button, the rows'
// chips, and what the T8L screen's confirm callbacks send.

#include "list_fixture.h"

#include "state/target_bloc.h"
#include "state/wy_device_bloc.h"
#include "ui/components/modal_overlay.h"
#include "ui/target_manager/t8l/t8l_batch_dialogs.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace t8ltest {
namespace {

using client::BatchOperationDialog;
using client::BatchTargetRow;

// Opens the two batch dialogs over an empty page, ticks rows through their check boxes and reads
// back the counter, the confirm button, the chips and the ids handed over on confirm. The
// fixture's open helpers install a callback that stores those ids in an optional, which starts out
// empty at each opening, so an optional still empty after closing means that nothing was
// confirmed. The last two tests use the T8L confirm callbacks instead and read the requests that
// reached the fake instrument. Queued events have to run after opening and after a closing click
// before the result can be checked.
QList<client::Target> plainTargets(int n)
{
    QList<client::Target> out;
    // Ids count from 1: plainTargets(3) gives "1", "2", "3", and 0 gives an empty list.
    for (int i = 1; i <= n; ++i)
        out << target(QString::number(i));
    return out;
}

class BatchDialog : public ListFixture {
protected:
    // The base has already built the router, so the page can be pushed here. It stays empty, as
    // the dialogs need just a widget in the window to open from, and the base destructor deletes
    // it.
    BatchDialog() { page = new QWidget; client::launch(router->pushPage(page), QStringLiteral("push")); }

    BatchOperationDialog* openInitialize(QList<client::Target> targets)
    {
        // Ids from an earlier opening in the same test must not pass for this one's.
        confirmed.reset();
        dialog = client::showBatchInitializeDialog(page, bloc(), services.clock, std::move(targets),
                                                   [this](const QStringList& ids) { confirmed = ids; });
        support::processEvents();
        return dialog;
    }
    // Takes no holder, unlike the initialization dialog, whose chips and locks come from the
    // holder's state.
    BatchOperationDialog* openDebug(QList<client::Target> targets)
    {
        confirmed.reset();
        dialog = client::showBatchDebugDialog(page, services.clock, std::move(targets),
                                              [this](const QStringList& ids) { confirmed = ids; });
        support::processEvents();
        return dialog;
    }

    // Looks the row up afresh on every call. Don't keep the pointer across a state change: the
    // open initialization dialog is rebuilt then and the old row may be gone.
    [[nodiscard]] BatchTargetRow* row(const QString& id) const
    {
        for (QWidget* w : dialog->rows())
            if (auto* r = qobject_cast<BatchTargetRow*>(w); r && r->targetId() == id)
                return r;
        return nullptr;
    }
    // Gives a null string both for an unknown id and for a row without a chip, so tests that
    // expect no chip look at chip() itself.
    [[nodiscard]] QString chipLabel(const QString& id) const
    {
        BatchTargetRow* r = row(id);
        return r && r->chip() ? r->chip()->look().label : QString();
    }
    // Asks for the topmost overlay of whatever kind, so false means that nothing at all lies over
    // the window.
    [[nodiscard]] bool isOpen() const { return client::ModalOverlay::topmost(&window) != nullptr; }

    // Turns null by itself once the dialog is deleted.
    QPointer<BatchOperationDialog> dialog;
    // No value means the callback did not run; an empty list would mean that it ran without ids.
    std::optional<QStringList> confirmed;
};

TEST(BatchDialogRules, SizeAndCounter)
{
    // At most 520 × 580, otherwise 90 % of the width and 85 % of the height: 400 gives 360 and 600
    // gives 510.
    EXPECT_EQ(BatchOperationDialog::dialogSize(QSizeF(1000, 1000)), QSizeF(520, 580));
    EXPECT_EQ(BatchOperationDialog::dialogSize(QSizeF(400, 600)), QSizeF(360, 510));
    // From a width of 300 the counter has its word; at 299 the numbers stand alone.
    EXPECT_EQ(BatchOperationDialog::counterText(2, 5, 300), QStringLiteral("Selected: 2/5"));
    EXPECT_EQ(BatchOperationDialog::counterText(2, 5, 299), QStringLiteral("2/5"));
    EXPECT_EQ(BatchOperationDialog::counterText(0, 0, 400), QStringLiteral("Selected: 0/0"));
}

TEST_F(BatchDialog, SelectionCounterAndConfirm)
{
    openDebug(plainTargets(3));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->size(), QSize(520, 580)) << "at most 520 × 580 in a 900 × 900 window";
    EXPECT_EQ(dialog->titleLabel()->text(), QStringLiteral("Testing"));
    EXPECT_EQ(dialog->subtitleLabel()->text(), QStringLiteral("Select Target"));
    EXPECT_EQ(dialog->counter()->text(), QStringLiteral("Selected: 0/3"));
    EXPECT_EQ(dialog->confirmButton()->text(), QStringLiteral("Test (0)"));
    EXPECT_FALSE(dialog->confirmButton()->isEnabled());

    // One by one: "All" follows; untick one and it clears.
    for (const char* id : {"3", "1", "2"})
        row(QString::fromLatin1(id))->box()->click();
    EXPECT_TRUE(dialog->allBox()->isChecked());
    EXPECT_EQ(dialog->counter()->text(), QStringLiteral("Selected: 3/3"));
    // Unticking takes "1" out of 3, 1, 2 and ticking it again appends it, which is why the
    // confirmed order below is 3, 2, 1.
    row("1")->box()->click();
    EXPECT_FALSE(dialog->allBox()->isChecked());
    row("1")->box()->click();
    EXPECT_EQ(dialog->confirmButton()->text(), QStringLiteral("Test (3)"));
    dialog->confirmButton()->click();
    support::processEvents();
    // Has to stop the test here, since the next line reads the optional's value.
    ASSERT_TRUE(confirmed);
    EXPECT_EQ(*confirmed, QStringList({"3", "2", "1"})) << "in tick order";
    EXPECT_FALSE(isOpen());
}

TEST_F(BatchDialog, AllTicksInListOrderAndUntickClears)
{
    // The ids are deliberately not in alphabetical order, so a sorted selection could not pass for
    // list order.
    openDebug({target("b"), target("a"), target("c")});
    // With "c" ticked first, merely appending the missing rows would give c, b, a; "All" has to
    // rebuild the selection as b, a, c.
    row("c")->box()->click();
    dialog->allBox()->click();
    EXPECT_EQ(dialog->selectedIds(), QStringList({"b", "a", "c"}));
    dialog->allBox()->click();
    EXPECT_TRUE(dialog->selectedIds().isEmpty());
    EXPECT_FALSE(dialog->confirmButton()->isEnabled());
    dialog->allBox()->click();
    dialog->confirmButton()->click();
    support::processEvents();
    // An optional without a value equals no list, so this also fails if the callback did not run.
    EXPECT_EQ(confirmed, QStringList({"b", "a", "c"}));
}

TEST_F(BatchDialog, ClosingAnyWayButConfirmSendsNothing)
{
    struct Case {
        const char* name;
        std::function<void(BatchOperationDialog*)> leave;
    };
    const Case cases[] = {
        {"close icon", [](BatchOperationDialog* d) { d->closeButton()->click(); }},
        {"cancel", [](BatchOperationDialog* d) { d->cancelButton()->click(); }},
    };
    for (const auto& c : cases) {
        // Opening again resets the stored ids, so the second way of closing is judged by itself.
        openDebug(plainTargets(2));
        // With both rows ticked there is something to send, so an empty result comes from the way
        // of closing and not from an empty selection.
        dialog->allBox()->click();
        c.leave(dialog);
        support::processEvents();
        EXPECT_FALSE(isOpen()) << c.name;
        EXPECT_FALSE(confirmed) << c.name;
    }
}

TEST_F(BatchDialog, NoTargets)
{
    openInitialize({});
    EXPECT_EQ(dialog->counter()->text(), QStringLiteral("Selected: 0/0"));
    // The box takes the tick even without rows, but the confirm button goes by the number of
    // selected ids, which stays 0.
    dialog->allBox()->click();
    EXPECT_TRUE(dialog->allBox()->isChecked());
    EXPECT_FALSE(dialog->confirmButton()->isEnabled());
}

TEST_F(BatchDialog, NarrowWindowShowsTheBareCounter)
{
    // Resized before opening, because the dialog takes its size from the window: 90 % of 360 is
    // 324.
    window.resize(360, 700);
    support::processEvents();
    openDebug(plainTargets(2));
    EXPECT_EQ(dialog->width(), 324);
    // 324 is above the limit of 300 for the long text, so the width the counter goes by is smaller
    // than the dialog's own.
    EXPECT_EQ(dialog->counter()->text(), QStringLiteral("0/2"));
}

TEST_F(BatchDialog, TestRowsShowWhetherInitialized)
{
    client::Target done = target("2");
    // The reference point is what makes a target count as initialized; the sample target has none.
    done.refPoint = client::PixelPosition{1, 2};
    openDebug({target("1"), done});
    EXPECT_EQ(chipLabel("1"), QStringLiteral("Not inited"));
    EXPECT_EQ(chipLabel("2"), QStringLiteral("Initialized"));
    // A target without initialization can still be chosen for a test.
    EXPECT_TRUE(row("1")->box()->isEnabled());
    EXPECT_TRUE(labels(row("2")).contains(QStringLiteral("CAM: 0")));
}

TEST_F(BatchDialog, InitializationRowsFollowTheHolder)
{
    // "2" and "3" both carry a reference point. They differ just in the success event sent for
    // "3", which is what tells "this time" from an earlier run.
    client::Target earlier = target("2");
    earlier.refPoint = client::PixelPosition{1, 2};
    client::Target thisRun = target("3");
    thisRun.refPoint = client::PixelPosition{1, 2};
    load({target("1"), earlier, thisRun, target("4")});
    bloc().add(client::TargetInitializeSucceededEvent{QStringList{QStringLiteral("3")}});
    bloc().add(client::TargetInitializeFailedEvent{QStringLiteral("4"), QStringLiteral("lens covered")});
    // The dialog must open on a state that already has the failure, or the chip of "4" would not
    // show it yet.
    ASSERT_TRUE(support::waitUntil([&] { return bloc().state().initializationErrors.contains("4"); }));
    openInitialize({target("1"), earlier, thisRun, target("4")});
    EXPECT_EQ(dialog->titleLabel()->text(), QStringLiteral("Initialization"));
    EXPECT_EQ(dialog->confirmButton()->text(), QStringLiteral("Initialization (0)"));
    EXPECT_EQ(row("1")->chip(), nullptr);
    EXPECT_EQ(chipLabel("2"), QStringLiteral("Initialized"));
    EXPECT_EQ(chipLabel("3"), QStringLiteral("Initzed this time"));
    EXPECT_EQ(chipLabel("4"), QStringLiteral("Init failed"));
    EXPECT_EQ(row("4")->chip()->look().tooltip, QStringLiteral("lens covered"));

    // Initialising: ring, locked; a new state rebuilds the open dialog. The holder's
    // own 15 s judgement never lands: only the time unlocks the row.
    instrument.onRpc(QStringLiteral("getTargets"), support::FakeResponse::hang());
    initializeAndWaitForAnswer({QStringLiteral("1")});
    ASSERT_TRUE(support::waitUntil([&] { return chipLabel("1") == QStringLiteral("Initializing"); }));
    EXPECT_TRUE(row("1")->chip()->look().isLoading);
    EXPECT_FALSE(row("1")->box()->isEnabled());
    // The two steps end at 14,900 and 15,100 ms, on either side of the 15 s limit.
    services.clock.advance(14'900);
    support::processEvents();
    EXPECT_FALSE(row("1")->box()->isEnabled()) << "locked at 14.9 s";
    services.clock.advance(200);
    support::processEvents();
    EXPECT_TRUE(row("1")->box()->isEnabled()) << "free again at 15.1 s without a result";
    // With neither a reference point nor a result, "1" is back to a row without a chip.
    EXPECT_EQ(row("1")->chip(), nullptr);
}

TEST_F(BatchDialog, InitializeConfirmSendsThenPicturesEveryCameraLater)
{
    struct Case {
        const char* name;
        QString model;  // empty: no attribute set
        QList<int> cameras;
    };
    // The case without attributes has to come first: once a model is set, the device holder keeps
    // it for the rest of the test.
    const Case cases[] = {
        {"no attribute set", QString(), {0, 1}},
        {"one-camera model", QStringLiteral("P4"), {0}},
    };
    load({target("1"), target("2")});
    for (const auto& c : cases) {
        if (!c.model.isEmpty())
            attributes(c.model);
        auto onConfirm = client::t8l::initializeConfirm(viewModel, device(), api(), services.clock);
        dialog = client::showBatchInitializeDialog(page, bloc(), services.clock,
                                                   {target("1"), target("2")}, onConfirm);
        support::processEvents();
        // Requests add up over the rounds, so each round compares with the count it started from.
        const int before = calls("initRefTargets");
        // Ticked against the list order, to show that the request keeps the tick order.
        row("2")->box()->click();
        row("1")->box()->click();
        dialog->confirmButton()->click();
        ASSERT_TRUE(support::waitUntil([&] { return calls("initRefTargets") == before + 1; })) << c.name;
        const client::Json sent = instrument.rpcCalls(QStringLiteral("initRefTargets")).last().params["targets"];
        ASSERT_EQ(sent.size(), 2u);
        EXPECT_EQ(sent[0]["targetId"], "2");
        EXPECT_EQ(sent[1]["targetId"], "1");
        const qsizetype pictures = pictureCameras().size();
        // Together with the single millisecond further down this makes 1500 ms, the delay before
        // the pictures.
        services.clock.advance(1499);
        // Real time, so that a request sent too early could still reach the instrument and be
        // counted.
        support::spinFor(30);
        EXPECT_EQ(pictureCameras().size(), pictures) << c.name;
        services.clock.advance(1);
        ASSERT_TRUE(support::waitUntil([&] { return pictureCameras().size() == pictures + c.cameras.size(); }))
            << c.name;
        // Cuts off the pictures of earlier rounds and compares cameras and order, not just the
        // number.
        EXPECT_EQ(pictureCameras().mid(pictures), c.cameras) << c.name;
        // The check of this round ends before the next.
        services.clock.advance(client::TargetListViewModel::kInitializationCheckMs);
        // Rows are locked while their targets initialize, and a click on a disabled box does
        // nothing, so the next round would select nothing.
        ASSERT_TRUE(support::waitUntil([&] { return bloc().state().initializingTargets.isEmpty(); }));
    }
}

TEST_F(BatchDialog, DebugConfirmRunsTheBatchTest)
{
    load({target("1"), target("2")});
    dialog = client::showBatchDebugDialog(page, services.clock, {target("1"), target("2")},
                                          client::t8l::debugConfirm(viewModel));
    support::processEvents();
    row("2")->box()->click();
    dialog->confirmButton()->click();
    ASSERT_TRUE(support::waitUntil([&] { return calls("wyTest") == 1; }));
    // Searches for the id with its quotes, so that neither a number 2 nor an id such as "12"
    // counts as a match.
    EXPECT_NE(instrument.rpcCalls(QStringLiteral("wyTest")).first().params.dump().find("\"2\""), std::string::npos);
}

}  // namespace
}  // namespace t8ltest
