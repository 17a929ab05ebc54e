// What the editor shows when it opens: the texts filled from the target, the rows of
// its model and mode, and the model picker.

#include "editor_fixture.h"

#include "ui/components/list_tile.h"
#include "ui/target_manager/target_model_picker.h"

#include <QCheckBox>
#include <QListWidget>

namespace {

using client::IrAutoPolicy;
using client::IrRecoveryClass;
using client::Target;
using editortest::EditorFixture;
using editortest::target;

// Opens editors through the fixture's open(), which launches the editor coroutine and hands back
// the page the router then shows, and reads the widgets without saving anything. Two tables, one
// for the first texts and one for the model picker, turn each row into a test of its own, and the
// plain tests cover creating, editing, a model without motors and the ways to close. The fixture
// leaves the cruise options call hanging, so what the boxes offer here comes from local data.
// Tests that close the editor read closed and result, which the coroutine fills once the editor
// has ended.
struct InitialRow {
    const char* name;
    std::optional<double> distance;
    std::optional<double> heightDiff;
    std::optional<IrAutoPolicy> policy;
    std::optional<QString> role;
    const char* distanceText;
    const char* heightText;
    const char* weightText;
    const char* shownRole;
};

class InitialTexts : public EditorFixture, public testing::WithParamInterface<InitialRow> {};

TEST_P(InitialTexts, FollowTheTarget)
{
    // An empty optional in a row is a value under test too: it gives a target that lacks the
    // field.
    const InitialRow& r = GetParam();
    Target t = target(QStringLiteral("7"));
    t.actualMeasureDistance = r.distance;
    t.heightDiff = r.heightDiff;
    t.irAutoPolicy = r.policy;
    // Without a role in the row the sample target's own role stays, which the first row expects to
    // show as MP.
    if (r.role)
        t.role = *r.role;
    client::TargetEditor* e = open(false, t);
    // open() gives null when the current page is not a target editor, and the lines below
    // dereference it.
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->idField()->text(), QStringLiteral("7"));
    // A whole distance gains one decimal (50.0 shows as 50.0, not 50), a missing one leaves the
    // field empty, and 1e-7 is written out as 0.0000001 without an exponent.
    EXPECT_EQ(e->distanceField()->text(), QString::fromUtf8(r.distanceText));
    // A missing height difference shows as 0 while a stored 0.0 shows as 0.0, so the two cases can
    // be told apart.
    EXPECT_EQ(e->heightField()->text(), QString::fromUtf8(r.heightText));
    // The weight follows other rules than the distance: 1.0 shows as 1, and 0.1234567 is rounded
    // to 0.123457. A policy without a weight leaves the field empty.
    EXPECT_EQ(e->weightField()->text(), QString::fromUtf8(r.weightText));
    // The entry's data holds the short code, its text the long label such as Measuring Point.
    EXPECT_EQ(e->roleBox()->currentData().toString(), QString::fromLatin1(r.shownRole));
    // The draft takes the normalized role before the user touches the box: Base becomes RP,
    // Correction becomes CP, and the unknown Boss falls back to MP.
    EXPECT_EQ(e->draft().role, QString::fromLatin1(r.shownRole));
}

// The row name becomes part of the test name, so it must be unique in the table and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, InitialTexts,
    testing::Values(
        InitialRow{"wholeGetsOneDecimal", 50.0, std::nullopt, std::nullopt, std::nullopt, "50.0", "0", "", "MP"},
        InitialRow{"decimalsKept", 12.25, -3.0, IrAutoPolicy{0.5, IrRecoveryClass::critical}, QStringLiteral("RP"),
                   "12.25", "-3.0", "0.5", "RP"},
        InitialRow{"noDistance", std::nullopt, 0.125, IrAutoPolicy{1.0, std::nullopt}, QStringLiteral("Base"), "", "0.125",
                   "1", "RP"},
        InitialRow{"weightSixDecimals", 3.0, 0.0, IrAutoPolicy{0.1234567, std::nullopt}, QStringLiteral("Correction"),
                   "3.0", "0.0", "0.123457", "CP"},
        InitialRow{"policyWithoutWeight", 0.1, 2.5, IrAutoPolicy{std::nullopt, IrRecoveryClass::ignored},
                   QStringLiteral("Measure"), "0.1", "2.5", "", "MP"},
        InitialRow{"unknownRole", 1e-7, 1e20, IrAutoPolicy{0.0, std::nullopt}, QStringLiteral("Boss"), "0.0000001",
                   "100000000000000000000.0", "0", "MP"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EditorFixture, AnUnknownRoleIsLogged)
{
    Target t = target(QStringLiteral("7"));
    t.role = QStringLiteral("Boss");
    open(false, t);
    // Nothing is awaited after open(), so the role has to be normalized and logged while the
    // editor is being opened.
    EXPECT_TRUE(logs.contains("normalizeTargetRole-未知标靶角色: Boss"));
}

TEST_F(EditorFixture, CreatingOffersAnEditableIdAndTheCreateButton)
{
    client::TargetEditor* e = open(true, target(QString()));
    EXPECT_EQ(e->panel()->titleLabel()->text(), QStringLiteral("Add Target"));
    EXPECT_FALSE(e->idField()->isReadOnly());
    EXPECT_TRUE(e->idField()->isClearButtonEnabled());
    EXPECT_EQ(e->saveButton()->text(), QStringLiteral("Create"));
    EXPECT_EQ(e->cancelButton()->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(e->modelValue()->text(), QStringLiteral("Select target model"));
    EXPECT_EQ(e->weightField()->placeholderText(), QStringLiteral("0.0 ~ 1.0"));
    EXPECT_EQ(e->pathBox()->placeholderText(), QStringLiteral("Select Path"));
    EXPECT_EQ(e->pointBox()->placeholderText(), QStringLiteral("Select Point"));
    // The order matters beyond the look: ThePanTiltChoicesGoOut picks index 2 and expects CP.
    EXPECT_EQ(entries(e->roleBox()), (QStringList{"Measuring Point", "Reference Point", "Control Point"}));
    EXPECT_EQ(entries(e->linkBox()).first(), QStringLiteral("None"));
    EXPECT_TRUE(e->linkBox()->isEnabled());
}

TEST_F(EditorFixture, EditingShowsTheIdReadOnlyAndTheSaveButton)
{
    // The dash would be refused when creating; an existing id is shown as it is.
    Target t = target(QStringLiteral("odd-id"));
    t.targetModel = QStringLiteral("J120");
    t.linkId = QStringLiteral("3");
    t.basePoint = true;
    t.selfAdaption = true;
    client::TargetEditor* e = open(false, t);
    EXPECT_EQ(e->panel()->titleLabel()->text(), QStringLiteral("Target Setting"));
    EXPECT_TRUE(e->idField()->isReadOnly());
    EXPECT_EQ(e->saveButton()->text(), QStringLiteral("Save"));
    EXPECT_EQ(e->modelValue()->text(), QStringLiteral("J120"));
    EXPECT_TRUE(e->basePointSwitch()->isChecked());
    EXPECT_FALSE(e->skipMeasurementSwitch()->isChecked());
    EXPECT_TRUE(e->adaptiveSwitch()->isChecked());
    // A link, once set, cannot change.
    EXPECT_FALSE(e->linkBox()->isEnabled());
    // No targets were loaded, so the box has to show the link from the target itself, as the bare
    // id without a path and point.
    EXPECT_EQ(e->linkBox()->currentText(), QStringLiteral("3"));
}

TEST_F(EditorFixture, AModelWithoutMotorsHasNoCruiseRowsAndAsksNothing)
{
    client::TargetEditor* e = open(true, target(QString()), QStringLiteral("P4"));
    EXPECT_FALSE(e->rotatable());
    EXPECT_EQ(e->pathBox(), nullptr);
    // No combo box at all means that the role and link rows are missing too, not just path and
    // point.
    EXPECT_EQ(e->findChild<QComboBox*>(), nullptr);
    // Gives a request started by opening the chance to reach the instrument before its absence is
    // checked.
    support::processEvents();
    EXPECT_TRUE(instrument.rpcCalls(QStringLiteral("getAvailableCruisePathOptions")).isEmpty());
}

TEST_F(EditorFixture, CancelTheCloseIconAndTheBackdropCloseWithoutAResult)
{
    // Both members outlive a round. A closed left true would end the wait at once, and the stale
    // result shows that closing overwrites it with nothing.
    const auto run = [&](const std::function<void(client::TargetEditor*)>& close) {
        closed = false;
        result = target(QStringLiteral("stale"));
        client::TargetEditor* e = open(true, target(QString()));
        close(e);
        EXPECT_TRUE(waitClosed());
        EXPECT_FALSE(result);
    };
    run([](client::TargetEditor* e) { e->cancelButton()->click(); });
    run([](client::TargetEditor* e) { e->panel()->closeButton()->click(); });
    // The click goes to the editor widget itself, near its corner and outside the panel, so it
    // counts as a press on the backdrop.
    run([](client::TargetEditor* e) { QTest::mouseClick(e, Qt::LeftButton, {}, QPoint(4, 4)); });
    EXPECT_TRUE(instrument.rpcCalls(QStringLiteral("addTarget")).isEmpty());
}

// startRow is the row selected when the picker opens, and shown is the model text in the editor
// after it has closed.
struct PickerRow {
    const char* name;
    const char* current;
    int startRow;
    int chosenRow;  // -1: cancelled
    const char* shown;
};

class ModelPicker : public EditorFixture, public testing::WithParamInterface<PickerRow> {};

TEST_P(ModelPicker, StartsOnTheModelAndSetsItOnConfirm)
{
    const PickerRow& r = GetParam();
    Target t = target(QStringLiteral("7"));
    t.targetModel = QString::fromLatin1(r.current);
    client::TargetEditor* e = open(false, t);
    QTest::mouseClick(e->modelRow(), Qt::LeftButton);
    client::PopupWrap* picker = dialog();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->titleLabel()->text(), QStringLiteral("Select target model"));
    // The list is looked up in the topmost overlay, since the picker lies over the editor in the
    // same window.
    QListWidget* list = client::targetModelList(client::ModalOverlay::topmost(&window));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count(), 5);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("J480"));
    EXPECT_EQ(list->item(4)->text(), QStringLiteral("J24"));
    // Rows run J480, J240, J120, J48, J24, so J48 starts on 3. An empty or unknown model starts on
    // 0.
    EXPECT_EQ(list->currentRow(), r.startRow);
    if (r.chosenRow >= 0) {
        list->setCurrentRow(r.chosenRow);
        picker->confirmButton()->click();
    } else {
        picker->cancelButton()->click();
    }
    // Lets the pop-up finish closing and its answer reach the editor before both are checked.
    support::processEvents();
    EXPECT_EQ(dialog(), nullptr);
    // Confirming on the starting row still counts as a choice: the target without a model ends
    // with J480. After Cancel, J120 stays.
    EXPECT_EQ(e->modelValue()->text(), QString::fromLatin1(r.shown));
}

INSTANTIATE_TEST_SUITE_P(Table, ModelPicker,
                         testing::Values(PickerRow{"onTheModel", "J48", 3, 1, "J240"},
                                         PickerRow{"emptyStartsFirst", "", 0, 0, "J480"},
                                         PickerRow{"unknownStartsFirst", "K9", 0, 4, "J24"},
                                         PickerRow{"cancelKeeps", "J120", 2, -1, "J120"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
