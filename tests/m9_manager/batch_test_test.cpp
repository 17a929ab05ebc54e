// The M9 batch test dialog: pickers from the live target list, the rows narrowed by
// them, "All" and the counter over the rows shown, and the ids handed to the test
// in tick order.

#include "m9_fixture.h"

#include "support/combo_box_probe.h"
#include "ui/components/status_chip.h"
#include "ui/target_manager/m9/m9_batch_test_dialog.h"
#include "ui/target_manager/t8l/t8l_batch_dialogs.h"
#include "ui/target_manager/widgets/target_operate_bar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

namespace m9test {
namespace {

using support::entries;
using support::shown;
using support::target;
using Dialog = client::M9BatchTestDialog;

// Drives the dialog through its own buttons and boxes and reads back rows, counter and ids. The
// page is made on the first opening and reused by later ones in the same test, so a test may load
// another list and open again.
class BatchTest : public M9Fixture {
protected:
    void SetUp() override { attributes(QStringLiteral("M9L")); }

    // Opened as the user opens it, from the operate bar of an idle instrument.
    Dialog* openDialog(const QList<client::Target>& targets)
    {
        // The list goes in before the click because the rows are fixed at the opening; a list
        // loaded afterwards reaches the pickers but not the rows.
        load(targets);
        if (!page)
            open();
        page->operateBar()->secondButton()->click();
        support::processEvents();
        dialog = qobject_cast<Dialog*>(topOverlayContent());
        return dialog;
    }

    [[nodiscard]] QStringList rowIds() const
    {
        QStringList out;
        for (const auto* row : dialog->rows())
            out << row->targetId();
        return out;
    }

    // Clicks the box, so a second call for the same id takes the tick off again. The rows are read
    // afresh on each call because a picker change alters them. An unknown id marks the test as
    // failed but does not stop it.
    void tick(const QString& id)
    {
        for (auto* row : dialog->rows())
            if (row->targetId() == id) {
                row->box()->click();
                support::processEvents();
                return;
            }
        ADD_FAILURE() << "no row " << id.toStdString();
    }

    // Qt emits activated only when the user makes the choice, not on setCurrentIndex, so the
    // signal is sent by hand. A text that is not in the box ends this helper, while the calling
    // test goes on.
    void choose(QComboBox* box, const QString& text)
    {
        const int index = box->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        box->setCurrentIndex(index);
        Q_EMIT box->activated(index);
        support::processEvents();
    }

    QPointer<Dialog> dialog;
};

TEST_F(BatchTest, NoTargetsLeaveNothingToTest)
{
    ASSERT_NE(openDialog({}), nullptr);
    // The large window stops at the 520 × 600 cap; in the small one 450 is 90% of the width and
    // 400 is 80% of the height.
    EXPECT_EQ(Dialog::dialogSize(QSizeF(2000, 2000)), QSizeF(520, 600));
    EXPECT_EQ(Dialog::dialogSize(QSizeF(500, 500)), QSizeF(450, 400));
    EXPECT_TRUE(entries(dialog->pathBox()).isEmpty());
    EXPECT_TRUE(entries(dialog->pointBox()).isEmpty());
    EXPECT_EQ(shown(dialog->pathBox()), QStringLiteral("Select Path"));
    // With no rows the box still takes the tick, but there is nothing to select: the counter stays
    // at 0/0 and the test button stays disabled.
    dialog->allBox()->click();
    support::processEvents();
    EXPECT_TRUE(dialog->allBox()->isChecked());
    EXPECT_EQ(dialog->counter()->text(), QStringLiteral("Selected: 0/0"));
    EXPECT_EQ(dialog->testButton()->text(), QStringLiteral("Test (0)"));
    EXPECT_FALSE(dialog->testButton()->isEnabled());
}

TEST_F(BatchTest, RowsShowCameraAndInitialisation)
{
    client::Target done = target(QStringLiteral("2"));
    done.cameraId = 1;
    // The reference point is what turns the chip from the orange "Not inited" to the green
    // "Initialized"; the first target has none.
    done.refPoint = client::PixelPosition{1.5, 2.5, 3.5};
    ASSERT_NE(openDialog({target(QStringLiteral("1")), done}), nullptr);
    ASSERT_EQ(dialog->rows().size(), 2);
    const auto labels = [](const QWidget* row) {
        QStringList out;
        for (const auto* label : row->findChildren<QLabel*>())
            out << label->text();
        return out;
    };
    EXPECT_TRUE(labels(dialog->rows()[0]).contains(QStringLiteral("CAM: 0")));
    EXPECT_TRUE(labels(dialog->rows()[1]).contains(QStringLiteral("CAM: 1")));
    ASSERT_NE(dialog->rows()[0]->chip(), nullptr);
    EXPECT_EQ(dialog->rows()[0]->chip()->look().label, QStringLiteral("Not inited"));
    EXPECT_EQ(dialog->rows()[0]->chip()->look().color, QColor(0xfa, 0x8c, 0x16));
    EXPECT_EQ(dialog->rows()[1]->chip()->look().label, QStringLiteral("Initialized"));
    EXPECT_EQ(dialog->rows()[1]->chip()->look().color, QColor(0x52, 0xc4, 0x1a));
}

TEST_F(BatchTest, PickersFollowTheHolderAndANewPathClearsThePoint)
{
    // T stands at point 3 and its relation also names 9. Point9 must not be offered on path 2,
    // because the picker lists the targets' own points and leaves the relation to the row filter.
    client::Target passing = target(QStringLiteral("T"), 2, 3);
    passing.transitionRelation = std::vector<qint64>{3, 9};
    ASSERT_NE(openDialog({target(QStringLiteral("A"), 2, 1), passing, target(QStringLiteral("B"), 1, 5),
                          target(QStringLiteral("P"), 2), target(QStringLiteral("L"))}),
              nullptr);
    // Path 2 comes first in the list and three targets share it, yet the picker is sorted and
    // names it once. L has no path and adds nothing.
    EXPECT_EQ(entries(dialog->pathBox()), (QStringList{"Path1", "Path2"}));
    EXPECT_TRUE(entries(dialog->pointBox()).isEmpty());
    choose(dialog->pathBox(), QStringLiteral("Path2"));
    // Own points only; P, without a point, adds none.
    EXPECT_EQ(entries(dialog->pointBox()), (QStringList{"Point1", "Point3"}));
    choose(dialog->pointBox(), QStringLiteral("Point3"));
    EXPECT_EQ(shown(dialog->pointBox()), QStringLiteral("Point3"));
    choose(dialog->pathBox(), QStringLiteral("Path1"));
    EXPECT_EQ(dialog->selectedPoint(), std::nullopt);
    EXPECT_EQ(shown(dialog->pointBox()), QStringLiteral("Select Point"));
    EXPECT_EQ(entries(dialog->pointBox()), QStringList{"Point5"});

    // A new list on the holder: the pickers follow, the rows stay those of the opening.
    load({target(QStringLiteral("N"), 7, 1)});
    // Path 1 is not in the new list, so the path box falls back to its placeholder, while the rows
    // keep the narrowing to B made before.
    EXPECT_EQ(entries(dialog->pathBox()), QStringList{"Path7"});
    EXPECT_EQ(shown(dialog->pathBox()), QStringLiteral("Select Path"));
    EXPECT_EQ(rowIds(), QStringList{"B"});
}

TEST_F(BatchTest, ThePickersNarrowTheRowsAndAllCoversThoseShown)
{
    // T's own point is 3 and it passes 1, so it counts for both points: Point1 gives A and T,
    // Point3 gives T and C.
    client::Target passing = target(QStringLiteral("T"), 2, 3);
    passing.transitionRelation = std::vector<qint64>{3, 1};
    ASSERT_NE(openDialog({target(QStringLiteral("A"), 2, 1), passing, target(QStringLiteral("C"), 2, 3),
                          target(QStringLiteral("D"), 1, 1), target(QStringLiteral("L"))}),
              nullptr);
    EXPECT_EQ(rowIds(), (QStringList{"A", "T", "C", "D", "L"})) << "no path: every target";
    tick(QStringLiteral("D"));
    tick(QStringLiteral("A"));
    EXPECT_EQ(dialog->counter()->text(), QStringLiteral("Selected: 2/5"));

    choose(dialog->pathBox(), QStringLiteral("Path2"));
    EXPECT_EQ(rowIds(), (QStringList{"A", "T", "C"}));
    // A row that is narrowed away loses its tick. D was ticked first but is on path 1, so one of
    // the three remaining rows is selected.
    EXPECT_EQ(dialog->selectedIds(), QStringList{"A"}) << "D left the list";
    EXPECT_EQ(dialog->counter()->text(), QStringLiteral("Selected: 1/3"));

    choose(dialog->pointBox(), QStringLiteral("Point1"));
    EXPECT_EQ(rowIds(), (QStringList{"A", "T"})) << "its own and the one passing it";
    dialog->allBox()->click();
    support::processEvents();
    EXPECT_EQ(dialog->selectedIds(), (QStringList{"A", "T"}));
    EXPECT_EQ(dialog->counter()->text(), QStringLiteral("Selected: 2/2"));
    EXPECT_EQ(dialog->testButton()->text(), QStringLiteral("Test (2)"));

    choose(dialog->pointBox(), QStringLiteral("Point3"));
    EXPECT_EQ(rowIds(), (QStringList{"T", "C"}));
    // A leaves, T keeps the tick it got from "All", and C comes in without one. With one of two
    // rows ticked, allSelected turns false without a click on the box.
    EXPECT_EQ(dialog->selectedIds(), QStringList{"T"});
    EXPECT_FALSE(dialog->allSelected());
    tick(QStringLiteral("C"));
    EXPECT_TRUE(dialog->allBox()->isChecked()) << "every row ticked one by one";
    tick(QStringLiteral("T"));
    EXPECT_FALSE(dialog->allBox()->isChecked());
}

TEST_F(BatchTest, ConfirmTestsTheIdsInTickOrderAndCloses)
{
    ASSERT_NE(openDialog({target(QStringLiteral("1")), target(QStringLiteral("2")), target(QStringLiteral("3"))}),
              nullptr);
    forget();
    tick(QStringLiteral("3"));
    tick(QStringLiteral("1"));
    EXPECT_TRUE(dialog->testButton()->isEnabled());
    dialog->testButton()->click();
    support::processEvents();
    EXPECT_EQ(topOverlayContent(), nullptr);
    ASSERT_TRUE(support::waitUntil([&] { return calls("wyTest") == 1; }));
    const auto tested = instrument.rpcCalls(QStringLiteral("wyTest")).first().params;
    QStringList ids;
    // The request groups its targets by camera. These three are all on camera 0, so the order
    // inside the single group is the order of the ticks.
    for (const auto& camera : tested["cameraTargets"])
        for (const auto& item : camera["targets"])
            ids << QString::fromStdString(item["targetId"].get<std::string>());
    EXPECT_EQ(ids, (QStringList{"3", "1"}));

    // After "All": list order.
    ASSERT_NE(openDialog({target(QStringLiteral("1")), target(QStringLiteral("2"))}), nullptr);
    // Ticked first on purpose: in tick order the result would not start with 1, so the check shows
    // that "All" puts the ids back in list order.
    tick(QStringLiteral("2"));
    dialog->allBox()->click();
    support::processEvents();
    EXPECT_EQ(dialog->selectedIds(), (QStringList{"1", "2"}));
}

TEST_F(BatchTest, TheDialogClosesWithTheScreen)
{
    ASSERT_NE(openDialog({target(QStringLiteral("1"))}), nullptr);
    // Deleting the page stands for the screen closing under an open dialog, which must not stay
    // behind on the overlay.
    delete page.data();
    support::processEvents();
    EXPECT_EQ(topOverlayContent(), nullptr);
}

}  // namespace
}  // namespace m9test
