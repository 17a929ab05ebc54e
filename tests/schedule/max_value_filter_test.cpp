// The whole-number filter: the rule as an (old → new) table, and the same rule on a
// real line edit typed into.

#include "ui/components/max_value_input_filter.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using client::TextEditValue;

// One edit as the filter sees it: the value before, the value the edit would leave, and the value
// that has to result. Each TextEditValue is a text with its cursor position.
struct FilterRow {
    const char* name;
    TextEditValue previous;
    TextEditValue edited;
    TextEditValue expected;
};

class MaxValueFilter : public testing::TestWithParam<FilterRow> {};

// The maximum is 1440 for every row. The comparison covers the cursor as well as the text.
TEST_P(MaxValueFilter, LeavesTheExpectedValue)
{
    const FilterRow& r = GetParam();
    EXPECT_EQ(client::filterMaxValueEdit(r.previous, r.edited, 1440), r.expected);
}

// Clamping moves the cursor to the end: "1500" with the cursor at 2 becomes "1440" with it at 4. A
// value within the limit keeps its spelling, so "007" is not shortened to "7". Only the digits 0
// to 9 count, so the Arabic-Indic three (U+0663) is dropped like a letter.
INSTANTIATE_TEST_SUITE_P(
    Rules, MaxValueFilter,
    testing::Values(FilterRow{"belowMaxTaken", {"14", 2}, {"144", 3}, {"144", 3}},
                    FilterRow{"maxTaken", {"144", 3}, {"1440", 4}, {"1440", 4}},
                    FilterRow{"aboveMaxBecomesMaxCursorAtEnd", {"150", 1}, {"1500", 2}, {"1440", 4}},
                    FilterRow{"emptyTaken", {"12", 2}, {"", 0}, {"", 0}},
                    FilterRow{"leadingZerosStay", {"00", 2}, {"007", 3}, {"007", 3}},
                    FilterRow{"letterDropped", {"12", 2}, {"12a", 3}, {"12", 2}},
                    FilterRow{"pastedMixKeepsDigits", {"", 0}, {"1a2b3", 5}, {"123", 3}},
                    FilterRow{"otherScriptDigitDropped", {"1", 1}, {QString::fromUtf8("1\u0663"), 2}, {"1", 1}},
                    FilterRow{"onlyLettersLeaveEmpty", {"", 0}, {"ab", 2}, {"", 0}},
                    // Too long for an integer: the previous value stays, cursor and all.
                    FilterRow{"notAnIntegerKeepsPrevious", {"5", 0}, {"99999999999999999999", 20}, {"5", 0}}),
    [](const testing::TestParamInfo<FilterRow>& info) { return std::string(info.param.name); });

TEST(MaxValueInputFilter, FiltersTypingButNotTheProgramsText)
{
    QLineEdit edit;
    client::installMaxValueInputFilter(&edit, 1440);
    edit.show();
    // "1", "15" and "150" pass as typed; the fourth key makes 1500, which turns into 1440.
    QTest::keyClicks(&edit, QStringLiteral("1500"));
    EXPECT_EQ(edit.text(), QStringLiteral("1440"));
    EXPECT_EQ(edit.cursorPosition(), 4);
    // Backspace leaves "144", and the "x" typed after it is dropped.
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QTest::keyClicks(&edit, QStringLiteral("x"));
    EXPECT_EQ(edit.text(), QStringLiteral("144"));
    edit.clear();
    EXPECT_EQ(edit.text(), QString());

    // A loaded value above the maximum is shown as it came.
    client::setUnfilteredText(&edit, QStringLiteral("100000"));
    EXPECT_EQ(edit.text(), QStringLiteral("100000"));
    edit.setCursorPosition(6);
    // The first user edit brings the filter back: deleting the last 0 gives 10000, still above
    // 1440, so the maximum replaces it.
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.text(), QStringLiteral("1440"));
}

}  // namespace
