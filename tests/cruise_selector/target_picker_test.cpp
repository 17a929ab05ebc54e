// The target picker: its size over the window, the search over name and id, and
// what Confirm and Cancel hand back.

#include "ui/components/modal_overlay.h"
#include "ui/components/target_picker.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

#include <string>

namespace {

using client::Target;
using client::TargetPicker;

// A target with just the two fields that the search reads.
Target named(const QString& name, const QString& id)
{
    Target t;
    t.name = name;
    t.targetId = id;
    return t;
}

// Results are compared by id, which is unique in the list below, and in order.
QStringList ids(const QList<Target>& targets)
{
    QStringList out;
    for (const auto& t : targets)
        out << t.targetId;
    return out;
}

// Ids in both cases, and one name ending in "A" before an id starting with "7", so the search has
// something to find across the join.
const QList<Target> kTargets{named("north", "A7"), named("pier A", "71"), named("deck", "a70"), named("south", "8")};

struct SearchRow {
    const char* name;
    QString query;
    QStringList expected;
};

class TargetSearch : public testing::TestWithParam<SearchRow> {};

// Matches keep the order of the full list; nothing is ranked.
TEST_P(TargetSearch, NameAndIdAsOneTextInAnyCase)
{
    EXPECT_EQ(ids(client::filterTargets(kTargets, GetParam().query)), GetParam().expected);
}

// Case is ignored on both sides: "A7" finds "a70", and "SOUTH" finds "south". An empty query lets
// all targets through, and one without a match gives an empty list.
INSTANTIATE_TEST_SUITE_P(
    Rows, TargetSearch,
    testing::Values(
        // "pier A" + "71" reads "pier a71": the name's end and the id's start meet.
        SearchRow{"acrossNameAndId", "a7", {"A7", "71", "a70"}}, SearchRow{"upperQuery", "A7", {"A7", "71", "a70"}},
        SearchRow{"byName", "SOUTH", {"8"}}, SearchRow{"empty", "", {"A7", "71", "a70", "8"}},
        SearchRow{"nothing", "zz", {}}),
    [](const testing::TestParamInfo<SearchRow>& info) { return std::string(info.param.name); });

struct SizeRow {
    const char* name;
    QSize window;
    QSize panel;
    int list;
};

class PickerSize : public testing::TestWithParam<SizeRow> {};

// The panel takes 0.6 of the window's height and the list gets what is left after 200: 0.6 × 680 =
// 408 and 408 − 200 = 208. In the low window that would be 180 − 200 = −20, so the list is held at
// 64 and the panel grows to 264 to fit it.
TEST_P(PickerSize, ShareOfTheWindowAndAPositiveList)
{
    EXPECT_EQ(TargetPicker::panelSize(GetParam().window), GetParam().panel);
    EXPECT_EQ(TargetPicker::listHeight(GetParam().window), GetParam().list);
}

INSTANTIATE_TEST_SUITE_P(Rows, PickerSize,
                         testing::Values(SizeRow{"wide", {920, 680}, {450, 408}, 208},
                                         SizeRow{"narrow", {400, 800}, {340, 480}, 280},
                                         // 0.6 × 300 − 200 would leave no list.
                                         SizeRow{"low", {920, 300}, {450, 264}, 64}),
                         [](const testing::TestParamInfo<SizeRow>& info) { return std::string(info.param.name); });

// Shows the picker over a real window and records the ids that Confirm hands back. The window's
// size is the "wide" row above, so the same numbers apply.
class TargetPickerTest : public testing::Test {
protected:
    TargetPickerTest()
    {
        window.resize(920, 680);
        window.show();
    }

    // `selectedId` is the choice the picker starts with; nullopt starts it with none.
    TargetPicker* open(std::optional<QString> selectedId)
    {
        picker = new TargetPicker(
            kTargets, [this](const QString& id) { confirmed.append(id); }, std::move(selectedId));
        client::showTargetPicker(&window, picker);
        return picker;
    }

    // A click on the radio's mark.
    void choose(int index)
    {
        // The index counts the radios shown now, so it shifts when a search is active. The click
        // goes near the left edge because the middle of a wide radio can lie beside its mark and
        // text.
        QRadioButton* radio = picker->radios().at(index);
        QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(6, radio->height() / 2));
        ASSERT_TRUE(radio->isChecked());
    }

    // The checked radio gets a star, so one comparison covers both the list and the choice.
    [[nodiscard]] QStringList radioTexts() const
    {
        QStringList out;
        for (QRadioButton* r : picker->radios())
            out << r->text() + (r->isChecked() ? QStringLiteral("*") : QString());
        return out;
    }

    QWidget window;
    QPointer<TargetPicker> picker;
    QStringList confirmed;
};

// The panel is centred: (920 − 450) / 2 = 235 and (680 − 408) / 2 = 136.
TEST_F(TargetPickerTest, ListsIdsAndConfirmsWithoutClosing)
{
    open(QStringLiteral("71"));
    EXPECT_EQ(picker->geometry(), QRect(235, 136, 450, 408));
    EXPECT_EQ(picker->titleLabel()->text(), "Select Target");
    EXPECT_EQ(picker->searchField()->placeholderText(), "Search Target");
    EXPECT_EQ(picker->listArea()->height(), 208);
    EXPECT_EQ(radioTexts(), (QStringList{"A7", "71*", "a70", "8"}));

    choose(3);
    QTest::mouseClick(picker->confirmButton(), Qt::LeftButton);
    EXPECT_EQ(confirmed, QStringList{"8"});
    // Confirm only reports the id; the overlay is still there, and closing it is left to the
    // caller.
    EXPECT_NE(client::ModalOverlay::topmost(&window), nullptr);
}

// The choice is kept apart from the radios. With "zz" no radio exists, yet Confirm still gives
// "8", and clearing the search shows it checked again.
TEST_F(TargetPickerTest, SearchKeepsTheChoiceEvenWhenItIsNotListed)
{
    open(QStringLiteral("8"));
    QTest::keyClicks(picker->searchField(), "a7");
    EXPECT_EQ(radioTexts(), (QStringList{"A7", "71", "a70"}));
    picker->searchField()->setText("zz");
    EXPECT_TRUE(picker->radios().isEmpty());
    EXPECT_TRUE(picker->emptyLabel()->isVisible());
    EXPECT_EQ(picker->emptyLabel()->text(), "No data available");
    QTest::mouseClick(picker->confirmButton(), Qt::LeftButton);
    EXPECT_EQ(confirmed, QStringList{"8"});
    picker->searchField()->clear();
    EXPECT_FALSE(picker->emptyLabel()->isVisible());
    EXPECT_EQ(radioTexts(), (QStringList{"A7", "71", "a70", "8*"}));
}

// The callback is called even without a choice, so a host must be ready for an empty id.
TEST_F(TargetPickerTest, ConfirmWithoutChoiceGivesTheEmptyText)
{
    open(std::nullopt);
    EXPECT_EQ(radioTexts(), (QStringList{"A7", "71", "a70", "8"}));
    QTest::mouseClick(picker->confirmButton(), Qt::LeftButton);
    EXPECT_EQ(confirmed, QStringList{QString()});
}

TEST_F(TargetPickerTest, CancelClosesWithoutACall)
{
    open(QStringLiteral("71"));
    // A new choice is made first, to show that Cancel drops it and doesn't report it.
    choose(0);
    QTest::mouseClick(picker->cancelButton(), Qt::LeftButton);
    EXPECT_TRUE(confirmed.isEmpty());
    EXPECT_EQ(client::ModalOverlay::topmost(&window), nullptr);
}

// Qt reads a single "&" in a button's text as the mark of a shortcut and hides it; "&&" is drawn
// as one "&".
TEST_F(TargetPickerTest, AnIdWithAnAmpersandShowsAsItIs)
{
    picker = new TargetPicker({named("x", "P&1")}, [](const QString&) {});
    client::showTargetPicker(&window, picker);
    EXPECT_EQ(picker->radios().at(0)->text(), "P&&1");
    // Shown with the mark doubled, so no shortcut eats the letter.
    EXPECT_TRUE(picker->radios().at(0)->shortcut().isEmpty());
}

}  // namespace
