// What the sheet shows for a set of stored paths: the card order (primaries by
// order then id, orphans last), what each card offers (arrows, add buttons, which
// point may be deleted), the point rows' angles by motor, the empty and loading
// views, and the sheet's height.

#include "cruise_paths/sheet_fixture.h"

namespace {

using client::CruisePathCard;
using cruisetest::P;
using cruisetest::path;
using cruisetest::pointRef;
using client::Json;

// Gives the state of both arrows, such as "up:off down:on", or an empty string for a card without
// them. Only the up button is tested for null, so the two are taken to exist together.
QString arrowsOf(const CruisePathCard* c)
{
    if (!c->upButton())
        return QString();
    auto state = [](const QToolButton* b) { return b->isEnabled() ? QStringLiteral("on") : QStringLiteral("off"); };
    return QStringLiteral("up:%1 down:%2").arg(state(c->upButton()), state(c->downButton()));
}

// "title | fallback line | arrows | adds | points (del marks the deletable) | [nested; …]",
// empty parts left out.
QString describe(const CruisePathCard* c)
{
    // Builds the text from the widgets themselves, so a row of the table checks what is on the
    // card and not the data behind it.
    QStringList parts{c->title()->text()};
    if (c->fallbackLine())
        parts << c->fallbackLine()->text();
    if (const QString arrows = arrowsOf(c); !arrows.isEmpty())
        parts << arrows;
    // "adds" needs both buttons. A card offering just one of them would read like a card offering
    // none.
    if (c->addPointButton() && c->addFallbackButton())
        parts << QStringLiteral("adds");
    // The hint and the point rows exclude each other in the text: with a hint, rows are not looked
    // at.
    if (c->noPointsHint()) {
        parts << c->noPointsHint()->text();
    } else {
        QStringList points;
        // Deletability is read from the enabled state of the row's button, which therefore has to
        // exist on every row, also where deleting is not allowed.
        for (const auto* row : c->pointRows())
            points << QString::number(row->pointId()) + (row->deleteButton()->isEnabled() ? "(del)" : "");
        parts << points.join(' ');
    }
    // Fallback cards are described by the same function, so nested cards are checked as closely as
    // the outer ones.
    if (!c->fallbackCards().isEmpty()) {
        QStringList nested;
        for (const auto* f : c->fallbackCards())
            nested << describe(f);
        parts << "[" + nested.join(QStringLiteral(" ; ")) + "]";
    }
    return parts.join(QStringLiteral(" | "));
}

// Stored paths in the order the instrument returns them, and the expected description of each
// top-level card from top to bottom.
struct LayoutCase {
    const char* name;
    Json paths;
    QStringList cards;
};

class SheetLayout : public cruisetest::SheetFixture, public testing::WithParamInterface<LayoutCase> {};

TEST_P(SheetLayout, ShowsTheCards)
{
    open(GetParam().paths);
    QStringList cards;
    for (const auto* c : sheet->cards())
        cards << describe(c);
    // Comparing whole lists checks the number of cards, their order and their contents at once.
    EXPECT_EQ(cards, GetParam().cards);
}

// In "orphansLast" the primaries come out as 5 (order 1), then 1 and 4, which share order 2 and go
// by id. Inside path 1, path 3 (order 0) precedes path 2 (order 1). Path 7 has order 0 but names
// the absent path 9, and path 8 names path 2, itself a fallback, so both follow the primaries. In
// "onePrimary" the points stored as 2, 0, 1 are shown sorted, and only the last may be deleted;
// point 0 alone may not.
INSTANTIATE_TEST_SUITE_P(
    Paths, SheetLayout,
    testing::Values(
        LayoutCase{"onePrimary",
                   Json::array({path(1, 0, {{2}, {0}, {1}})}),
                   {"Path 1 | up:off down:off | adds | 0 1 2(del)"}},
        LayoutCase{"onlyPointZero", Json::array({path(1, 0, {{0}})}), {"Path 1 | up:off down:off | adds | 0"}},
        LayoutCase{"noPoints", Json::array({path(1, 0)}), {"Path 1 | up:off down:off | adds | Not Points"}},
        // Order first, then id; each primary's fallbacks inside it the same way;
        // fallbacks of a missing path, or of another fallback, last on their own.
        LayoutCase{"orphansLast",
                   Json::array({path(7, 0, {{0}, {1}}, 9), path(1, 2, {{0}, {1}}), path(5, 1),
                                path(2, 1, {{0}, {3}}, 1), path(3, 0, {}, pointRef(1, 1)), path(8, 4, {}, 2),
                                path(4, 2)}),
                   {"Path 5 | up:off down:on | adds | Not Points",
                    "Path 1 | up:on down:on | adds | 0 1(del) | [Path 3 | Fallback·Point 1 | up:off down:on | Not Points ; "
                    "Path 2 | Fallback·Whole Path | up:on down:off | 0 3]",
                    "Path 4 | up:on down:off | adds | Not Points", "Path 7 | Fallback·Whole Path | 0 1",
                    "Path 8 | Fallback·Whole Path | Not Points"}},
        // A single fallback has nobody to swap with: no arrows.
        LayoutCase{"oneFallback",
                   Json::array({path(1, 0, {{0}}), path(2, 0, {{0}}, 1)}),
                   {"Path 1 | up:off down:off | adds | 0 | [Path 2 | Fallback·Whole Path | 0]"}}),
    [](const testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

// The motor list handed to the sheet and the angle texts expected for it. Motor 2 belongs to the
// horizontal angle and motor 1 to the vertical one.
struct AngleCase {
    const char* name;
    QList<int> motors;
    QString horizontal;  // empty: not shown
    QString vertical;
};

class PointAngles : public cruisetest::SheetFixture, public testing::WithParamInterface<AngleCase> {};

TEST_P(PointAngles, FollowTheMotors)
{
    // 12.346 and -3 exercise both halves of the format: rounding to two decimals gives 12.35, and
    // padding gives -3.00 with its sign.
    open(Json::array({path(1, 0, {{0, 12.346, -3}})}), GetParam().motors);
    // value(0) returns a null pointer when there is no row, which the next check reports instead
    // of crashing.
    const auto* row = card(1)->pointRows().value(0);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->title()->text(), "Point 0");
    // An angle that is not shown has no label at all, so null is mapped to the empty string the
    // table uses.
    EXPECT_EQ(row->horizontal() ? row->horizontal()->text() : QString(), GetParam().horizontal);
    EXPECT_EQ(row->vertical() ? row->vertical()->text() : QString(), GetParam().vertical);
    EXPECT_EQ(row->moveButton()->text(), "Move");
}

INSTANTIATE_TEST_SUITE_P(Motors, PointAngles,
                         testing::Values(AngleCase{"both", {1, 2}, "H: 12.35°", "V: -3.00°"},
                                         AngleCase{"panOnly", {2}, "H: 12.35°", ""},
                                         AngleCase{"none", {}, "", ""}),
                         [](const testing::TestParamInfo<AngleCase>& info) { return std::string(info.param.name); });

using SheetViews = cruisetest::SheetFixture;

TEST_F(SheetViews, LoadingThenEmptyWithTheHeaderAndCreateButton)
{
    // Holding the answer keeps the sheet in its loading state long enough to be examined.
    instrument.onRpc("getCruisePaths", [this](const support::RpcCall&) { return instrument.ok(Json::array()).held(); });
    // Opened directly because the fixture's open() waits for the load to finish, which cannot
    // happen while the answer is held.
    sheet = client::ViewPathPopup::open(&window, *services, &speed, {1, 2});
    ASSERT_TRUE(waitCalls("getCruisePaths", 1));
    EXPECT_EQ(instrument.rpcCalls("getCruisePaths").first().params, Json({{"includeTargets", false}}));
    EXPECT_TRUE(sheet->isLoading());
    EXPECT_EQ(sheet->titleLabel()->text(), "Path & Point Management");
    EXPECT_EQ(sheet->createButton()->text(), "Create Cruise Path");
    ASSERT_NE(sheet->stateText(), nullptr);
    EXPECT_EQ(sheet->stateText()->text(), "loading...");

    // From here the held empty list arrives, and the same state text has to change from loading to
    // the empty message.
    instrument.http().releaseHeld();
    ASSERT_TRUE(waitIdle());
    ASSERT_NE(sheet->stateText(), nullptr);
    EXPECT_EQ(sheet->stateText()->text(), "Not Cruise");
    EXPECT_TRUE(sheet->cards().isEmpty());
}

TEST_F(SheetViews, GrowsWithItsContentUpToItsShareOfTheWindow)
{
    open(Json::array({path(1, 0, {{0}})}));
    // Lets pending layout events run, so that the height read next is the settled one.
    support::processEvents();
    const int small = sheet->height();
    // QRect::bottom() is top + height - 1, hence the + 1. In the fixture's 700 pixel high window
    // the sheet must end at 684, leaving a gap of 16.
    EXPECT_EQ(sheet->geometry().bottom() + 1, window.height() - 16);
    // Makes sure the one-card sheet is below the limit; otherwise the growth checked further down
    // could not be seen.
    EXPECT_LT(small, window.height() * 0.85);

    Json many = Json::array();
    for (int i = 0; i < 30; ++i)
        many.push_back(path(i, i, {{0}, {1}, {2}}));
    // Changes the fake's store behind the sheet's back. Nothing is shown until a reload fetches
    // it.
    instrument.cruisePaths = many;
    sheet->createButton()->click();  // any change reloads
    ASSERT_TRUE(waitCalls("getCruisePaths", 2));
    ASSERT_TRUE(waitIdle());
    support::processEvents();
    // Thirty cards must make the sheet taller, yet not beyond 85 percent of the window, and its
    // bottom edge must stay where it was.
    EXPECT_GT(sheet->height(), small);
    EXPECT_LE(sheet->height(), static_cast<int>(window.height() * 0.85));
    EXPECT_EQ(sheet->geometry().bottom() + 1, window.height() - 16);
}

TEST_F(SheetViews, CloseButtonClosesTheSheet)
{
    open(Json::array());
    sheet->closeButton()->click();
    // Closing may finish later than the click, so the test waits for the QPointer to turn null.
    EXPECT_TRUE(support::waitUntil([&] { return sheet.isNull(); }));
}

}  // namespace
