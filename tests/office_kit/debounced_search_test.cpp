/*
 * Checks the delay of a search box by feeding text changes to a DebouncedSearch and moving a fake
 * clock by hand, so no test waits in real time. A change is held back until the pause has run out;
 * then the trimmed text goes to the callback, but only if it differs from the text last applied,
 * which starts out empty. The callbacks write into locals declared before the search, so these
 * outlive it.
 */
#include "support/fake_clock.h"
#include "view_models/office/debounced_search.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using client::DebouncedSearch;

struct SearchCase {
    const char* name;
    std::vector<QString> typed;  // changes within one pause, the last one kept
    QStringList applied;
};

void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.name; }

class Debounce : public ::testing::TestWithParam<SearchCase> {};

TEST_P(Debounce, AppliesOnlyWhatChanged)
{
    support::FakeClock clock;
    QStringList applied;
    DebouncedSearch search(clock, [&](const QString& text) { applied.append(text); });
    for (const QString& text : GetParam().typed) {
        search.textChanged(text);
        // These steps have to stay shorter than kDelayMs, or an early text would be applied before
        // the last is typed.
        clock.advance(100);
    }
    EXPECT_TRUE(applied.isEmpty()) << "nothing before the pause";
    clock.advance(DebouncedSearch::kDelayMs);
    EXPECT_EQ(applied, GetParam().applied);
}

// Both empty results follow from the starting point: "   " trims to the empty text already
// applied, and "a" followed by "" ends where it began.
INSTANTIATE_TEST_SUITE_P(
    Typing, Debounce,
    ::testing::Values(SearchCase{"fiveQuickChangesOneApply",
                                 {QStringLiteral("b"), QStringLiteral("br"), QStringLiteral(" bri"),
                                  QStringLiteral(" brid "), QStringLiteral("bridge ")},
                                 {QStringLiteral("bridge")}},
                      SearchCase{"spacesOnlyApplyNothing", {QStringLiteral("   ")}, {}},
                      SearchCase{"backToTheAppliedTextAppliesNothing",
                                 {QStringLiteral("a"), QStringLiteral("")}, {}}),
    [](const ::testing::TestParamInfo<SearchCase>& info) { return std::string(info.param.name); });

TEST(Debounce, TrailingSpacesAfterAnApplyReloadNothingAndClearingApplies)
{
    support::FakeClock clock;
    QStringList applied;
    DebouncedSearch search(clock, [&](const QString& text) { applied.append(text); });
    search.textChanged(QStringLiteral("dam"));
    clock.advance(DebouncedSearch::kDelayMs);
    search.textChanged(QStringLiteral("dam   "));
    clock.advance(DebouncedSearch::kDelayMs);
    search.textChanged(QString());
    // One millisecond short of the pause the clearing is still held back, and the list with only
    // "dam" also shows that "dam   " applied nothing.
    clock.advance(DebouncedSearch::kDelayMs - 1);
    EXPECT_EQ(applied, QStringList{QStringLiteral("dam")});
    clock.advance(1);
    EXPECT_EQ(applied, (QStringList{QStringLiteral("dam"), QString()}));
}

TEST(Debounce, DestroyedSearchAppliesNothing)
{
    support::FakeClock clock;
    bool applied = false;
    {
        DebouncedSearch search(clock, [&](const QString&) { applied = true; });
        search.textChanged(QStringLiteral("x"));
    }
    // The change was still waiting when the search died; its timer has to go with it, or the
    // callback would run later.
    clock.advance(DebouncedSearch::kDelayMs);
    EXPECT_FALSE(applied);
    EXPECT_EQ(clock.pendingTimers(), 0u);
}

}  // namespace
