// The cruise and link drop-downs: their entries from the instrument's options or
// from the known targets, and how they follow each redraw.

#include "editor_fixture.h"

#include "ui/target_manager/target_editor_choices.h"

namespace {

using client::AvailableCruisePath;
using client::AvailableCruisePathData;
using client::AvailableCruisePoint;
using client::Json;
using client::SameObject;
using client::Target;
using editortest::EditorFixture;
using editortest::target;

QList<SameObject<Target>> known(const QList<Target>& targets)
{
    return client::TargetState::wrap(targets);
}

// Points keep the order given, so a caller can pass them unsorted. The fallback flag fills
// fallbackFor, and its being set is what marks the path as a fallback.
AvailableCruisePath optionPath(int id, QList<int> points, int nextPoint, bool fallback = false)
{
    AvailableCruisePath path;
    path.id = id;
    path.enabled = true;
    path.nextPointId = nextPoint;
    if (fallback)
        path.fallbackFor = client::FallbackForRef{1, 0};
    for (int point : points)
        path.points.append(AvailableCruisePoint{point, false, 1});
    return path;
}

// Paths 4, 1 and the fallback path 3 (given out of order), the next path 6.
AvailableCruisePathData someOptions()
{
    // Path 4 lists its points as 2, 0 to check the sorting. Path 3 has a next point of 2 although
    // a fallback path must not offer it.
    return AvailableCruisePathData{6, {optionPath(4, {2, 0}, 3), optionPath(1, {0}, 1), optionPath(3, {0, 1}, 2, true)}};
}

QStringList texts(const QList<client::CruiseEntry>& entries)
{
    QStringList out;
    for (const auto& e : entries)
        out << e.text;
    return out;
}

// An options value of nullopt means the instrument has not answered, which differs from an answer
// with no paths: the first falls back to the targets, the second does not.
struct ChoiceRow {
    const char* name;
    std::optional<AvailableCruisePathData> options;
    QList<Target> targets;
    std::optional<qint64> selectedPath;
    QStringList paths;
    QStringList points;
    const char* logged;  // nullptr: no nextPointId line
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name on failure instead
// of its raw bytes.
void PrintTo(const ChoiceRow& row, std::ostream* os)
{
    *os << row.name;
}

class CruiseChoices : public testing::TestWithParam<ChoiceRow> {};

TEST_P(CruiseChoices, ComeFromTheOptionsOrTheTargets)
{
    const ChoiceRow& r = GetParam();
    // Has to exist before cruiseChoices runs, since the nextPointId line is logged during that
    // call.
    support::LogCapture logs;
    const client::CruiseChoices c = client::cruiseChoices(r.options, known(r.targets), r.selectedPath);
    EXPECT_EQ(texts(c.paths), r.paths);
    EXPECT_EQ(texts(c.points), r.points);
    // The line is expected only when the selected path is found in the options, so its absence is
    // checked just as strictly.
    if (r.logged)
        EXPECT_TRUE(logs.texts().contains(QString::fromLatin1(r.logged))) << logs.joined().toStdString();
    else
        EXPECT_FALSE(logs.contains("nextPointId"));
}

// Path 2 is held by a, c and e with points 3, 0 and 3, so the duplicate has to collapse. Target d
// has no path and must add none, and f has path 7 without a point. Local numbering therefore gives
// paths 2, 5, 7 and a new 8, and for path 2 the points 0, 3 and a new 4.
const QList<Target> kSpread{target("a", 2, 3), target("b", 5, 1), target("c", 2, 0), target("d"), target("e", 2, 3),
                            target("f", 7, std::nullopt)};

// Without options the new number is the highest known plus one, starting at 1 for paths and 0 for
// points. With options it is the instrument's own: someOptions ends at path 4 but offers 6, not 5.
// A fallback path offers no new point and logs null. Path 6 is not among the options, so its
// points come from target x: 4 is known and 5 is new. Empty options still win over the targets,
// leaving only "Path 1(Create)".
INSTANTIATE_TEST_SUITE_P(
    Table, CruiseChoices,
    testing::Values(
        ChoiceRow{"nothingKnown", std::nullopt, {}, std::nullopt, {"Path 1(Create)"}, {}, nullptr},
        ChoiceRow{"nothingKnownNewPath", std::nullopt, {}, 1, {"Path 1(Create)"}, {"Point 0(Create)"}, nullptr},
        ChoiceRow{"localPaths", std::nullopt, kSpread, std::nullopt,
                  {"Path 2", "Path 5", "Path 7", "Path 8(Create)"}, {}, nullptr},
        ChoiceRow{"localPoints", std::nullopt, kSpread, 2, {"Path 2", "Path 5", "Path 7", "Path 8(Create)"},
                  {"Point 0", "Point 3", "Point 4(Create)"}, nullptr},
        ChoiceRow{"localPathWithoutPoints", std::nullopt, kSpread, 7, {"Path 2", "Path 5", "Path 7", "Path 8(Create)"},
                  {"Point 0(Create)"}, nullptr},
        ChoiceRow{"optionsOverTargets", someOptions(), kSpread, std::nullopt,
                  {"Path 1", "Path 3 (Fallback)", "Path 4", "Path 6(Create)"}, {}, nullptr},
        ChoiceRow{"optionPoints", someOptions(), kSpread, 4, {"Path 1", "Path 3 (Fallback)", "Path 4", "Path 6(Create)"},
                  {"Point 0", "Point 2", "Point 3(Create)"}, "nextPointId : 3"},
        ChoiceRow{"fallbackTakesNoPoint", someOptions(), {}, 3, {"Path 1", "Path 3 (Fallback)", "Path 4", "Path 6(Create)"},
                  {"Point 0", "Point 1"}, "nextPointId : null"},
        // A path the options lack (about to be created) numbers its points locally.
        ChoiceRow{"pathToBeCreated", someOptions(), {target("x", 6, 4)}, 6,
                  {"Path 1", "Path 3 (Fallback)", "Path 4", "Path 6(Create)"}, {"Point 4", "Point 5(Create)"}, nullptr},
        ChoiceRow{"emptyOptions", AvailableCruisePathData{1, {}}, kSpread, std::nullopt, {"Path 1(Create)"}, {}, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// Each expected entry is written as text=value, with "-" standing for an entry without a value, so
// one string checks what is shown and what would be stored.
struct LinkRow {
    const char* name;
    const char* currentId;
    std::optional<QString> selected;
    QStringList entries;
};

class LinkChoices : public testing::TestWithParam<LinkRow> {};

// Candidates sit on a path and point and are linked to nothing; by id in text order.
TEST_P(LinkChoices, LeaveOutTheTargetItselfAndLinkedOnes)
{
    const LinkRow& r = GetParam();
    // L is linked to Z and so is no candidate, yet Z stays one: being the target of a link does
    // not rule it out.
    Target linked = target("L", 1, 1);
    linked.linkId = QStringLiteral("Z");
    // The target noPoint has a path but no point and free has neither, so both are left out. The
    // order is mixed to check the sorting, in which capitals come before small letters: A, Z, b.
    const QList<Target> targets{target("Z", 3, 2), target("b", 1, 0), target("A", 2, 0), target("noPoint", 1),
                                target("free"), linked, target("cur", 1, 1)};
    QStringList shown;
    // None is the entry without a value, hence the fallback to "-".
    for (const auto& e : client::linkedTargetChoices(known(targets), QString::fromLatin1(r.currentId), r.selected))
        shown << e.text + QLatin1Char('=') + e.value.value_or(QStringLiteral("-"));
    EXPECT_EQ(shown, r.entries);
}

// A selected id that is already a candidate adds nothing. One that no target has, "gone", is
// appended after the sorted entries with its bare id as text, because no path or point is known
// for it. The last row edits A, so A drops out and cur appears.
INSTANTIATE_TEST_SUITE_P(
    Table, LinkChoices,
    testing::Values(LinkRow{"sorted", "cur", std::nullopt,
                            {"None=-", "A(Path2/Point0)=A", "Z(Path3/Point2)=Z", "b(Path1/Point0)=b"}},
                    LinkRow{"selectedCandidate", "cur", QStringLiteral("Z"),
                            {"None=-", "A(Path2/Point0)=A", "Z(Path3/Point2)=Z", "b(Path1/Point0)=b"}},
                    LinkRow{"unknownSelectedLast", "A", QStringLiteral("gone"),
                            {"None=-", "Z(Path3/Point2)=Z", "b(Path1/Point0)=b", "cur(Path1/Point1)=cur", "gone=gone"}}),
    [](const auto& info) { return std::string(info.param.name); });

// What the fake instrument answers: path 1 with points 0 and 1, the fallback path 2,
// the next path 7.
Json optionsReply()
{
    // The two points differ in placeholder flag and target count, yet both are listed in the box.
    const Json point0 = {{"id", 0}, {"isPlaceholder", false}, {"targetCount", 1}};
    const Json point1 = {{"id", 1}, {"isPlaceholder", true}, {"targetCount", 0}};
    // The next point is 5 although the highest point is 1, so an entry reading 5 can only come
    // from the instrument and not from counting up, which would give 2.
    const Json path1 = {{"enabled", true}, {"id", 1}, {"fallbackFor", nullptr}, {"nextPointId", 5},
                        {"points", Json::array({point0, point1})}};
    // Carries a next point too, but as a fallback path it must offer only point 0.
    const Json path2 = {{"enabled", true}, {"id", 2}, {"fallbackFor", 1}, {"nextPointId", 1},
                        {"points", Json::array({point0})}};
    return {{"nextPathId", 7}, {"paths", Json::array({path1, path2})}};
}

// Until the options come the boxes show the known targets' numbers, and a new
// target list redraws them; once the options come, the instrument's numbers.
TEST_F(EditorFixture, TheBoxesFollowEachRedraw)
{
    load({target("1", 1, 0), target("2", 1, 2)});
    // The reply is held until releaseHeld, which gives the test a stretch in which the request is
    // out and the boxes must manage on the known targets.
    instrument.onRpc(QStringLiteral("getAvailableCruisePathOptions"), instrument.ok(optionsReply()).held());
    // A new target on path 1 without a point, so the path box has a selection and the point box
    // starts with none.
    client::TargetEditor* e = open(true, target(QString(), 1, std::nullopt));
    ASSERT_TRUE(support::waitUntil([&] { return instrument.rpcCalls(QStringLiteral("getAvailableCruisePathOptions")).size() == 1; }));
    // Both known targets are on path 1, so the local numbering offers 2 as the next path; their
    // points 0 and 2 make 3 the next point.
    EXPECT_EQ(entries(e->pathBox()), (QStringList{"Path 1", "Path 2(Create)"}));
    EXPECT_EQ(e->pathBox()->currentText(), QStringLiteral("Path 1"));
    EXPECT_EQ(entries(e->pointBox()), (QStringList{"Point 0", "Point 2", "Point 3(Create)"}));
    EXPECT_EQ(e->pointBox()->currentIndex(), -1);

    // Loaded while the editor is open. The highest path is now 4, so the entry to create moves
    // from 2 to 5.
    load({target("1", 1, 0), target("2", 1, 2), target("3", 4, 0)});
    EXPECT_EQ(entries(e->pathBox()), (QStringList{"Path 1", "Path 4", "Path 5(Create)"}));

    instrument.http().releaseHeld();
    ASSERT_TRUE(support::waitUntil([&] { return e->options().has_value(); }));
    // Path 4, known only from a target, disappears: the instrument's paths replace the local ones
    // and are not merged with them.
    EXPECT_EQ(entries(e->pathBox()), (QStringList{"Path 1", "Path 2 (Fallback)", "Path 7(Create)"}));
    EXPECT_EQ(entries(e->pointBox()), (QStringList{"Point 0", "Point 1", "Point 5(Create)"}));
    EXPECT_TRUE(logs.texts().contains(QStringLiteral("nextPointId : 5")));

    // Index 1 is the fallback path 2, so the point box loses its entry to create.
    choose(e->pathBox(), 1);
    EXPECT_EQ(entries(e->pointBox()), QStringList{"Point 0"});
    // Index 2 is the path to be created. The draft takes its number 7 at once, and as neither the
    // options nor a target has points there, numbering starts at 0.
    choose(e->pathBox(), 2);
    EXPECT_EQ(e->draft().cruisingPath, 7);
    EXPECT_EQ(entries(e->pointBox()), QStringList{"Point 0(Create)"});
    // Redraws and path changes reuse the one answer; the instrument is not asked again.
    EXPECT_EQ(instrument.rpcCalls(QStringLiteral("getAvailableCruisePathOptions")).size(), 1);
}

// A place the entries lack still shows, as what a save sends.
TEST_F(EditorFixture, ASelectedPlaceTheEntriesLackIsShown)
{
    instrument.onRpc(QStringLiteral("getAvailableCruisePathOptions"), instrument.ok(optionsReply()));
    // An existing target on point 8 of path 1, a point that is missing from the instrument's
    // answer.
    client::TargetEditor* e = open(false, target("9", 1, 8));
    ASSERT_TRUE(support::waitUntil([&] { return e->options().has_value(); }));
    EXPECT_EQ(e->pointBox()->currentText(), QStringLiteral("Point 8"));
    // The extra entry goes after the one to create and not into number order, so the positions of
    // the regular entries do not shift.
    EXPECT_EQ(entries(e->pointBox()), (QStringList{"Point 0", "Point 1", "Point 5(Create)", "Point 8"}));
}

TEST_F(EditorFixture, TheTypedIdLeavesItselfOutOfTheLinks)
{
    load({target("1", 1, 0), target("2", 1, 2)});
    client::TargetEditor* e = open(true, target(QString()));
    // The id is still empty, so no target counts as the edited one and both are offered.
    EXPECT_EQ(entries(e->linkBox()), (QStringList{"None", "1(Path1/Point0)", "2(Path1/Point2)"}));
    EXPECT_EQ(e->linkBox()->currentIndex(), 0);
    // The spaces are ignored in the comparison: " 2 " still means target 2, which leaves the box
    // as soon as the text changes.
    e->idField()->setText(QStringLiteral(" 2 "));
    EXPECT_EQ(entries(e->linkBox()), (QStringList{"None", "1(Path1/Point0)"}));
}

struct OptionsFailureRow {
    const char* name;
    support::FakeResponse reply;
};

// EditorFixture already supplies the test class, so only the parameter interface is mixed in;
// TestWithParam would bring in a second testing::Test base.
class OptionsFailure : public EditorFixture, public testing::WithParamInterface<OptionsFailureRow> {};

// Any failure: a log line and a toast, and the local choices stay usable.
TEST_P(OptionsFailure, LeavesTheLocalChoices)
{
    // Path 3 is known from a target alone, so the entries 3 and 4 at the end can only be local
    // numbering.
    load({target("1", 3, 0)});
    instrument.onRpc(QStringLiteral("getAvailableCruisePathOptions"), GetParam().reply);
    client::TargetEditor* e = open(true, target(QString()));
    // The toast marks the end of the failed request, so the checks after it need no wait of their
    // own.
    ASSERT_TRUE(support::waitUntil([&] { return !toast().isEmpty(); }));
    EXPECT_EQ(toast(), QStringLiteral("Failed to load cruise paths. Please reload the page."));
    EXPECT_TRUE(logs.texts().contains(QStringLiteral("获取巡航路径失败")));
    EXPECT_FALSE(e->options());
    EXPECT_EQ(entries(e->pathBox()), (QStringList{"Path 3", "Path 4(Create)"}));
}

// The failures come from different layers: a refusal in the reply, an HTTP status 500, a dropped
// connection, and a reply that reports success but holds a string and a number where the path data
// should be. The user sees the same message for all of them.
INSTANTIATE_TEST_SUITE_P(
    Kinds, OptionsFailure,
    testing::Values(OptionsFailureRow{"refusedWithoutData", support::FakeInstrument::refusal("500", "busy")},
                    OptionsFailureRow{"httpError", support::FakeResponse::json({{"msg", "down"}}, 500)},
                    OptionsFailureRow{"dropped", support::FakeResponse::drop()},
                    OptionsFailureRow{"unreadablePaths",
                                      support::FakeResponse::json({{"code", "200"}, {"msg", "success"},
                                                                   {"data", {{"nextPathId", "x"}, {"paths", 3}}}})}),
    [](const auto& info) { return std::string(info.param.name); });

// Options that come after the editor closed change nothing and show nothing.
TEST_F(EditorFixture, LateOptionsAreDropped)
{
    // Runs once with a good answer and once with a refusal, because a late success could redraw
    // the boxes and a late failure could raise a toast.
    for (const auto& reply : {instrument.ok(optionsReply()).held(), support::FakeInstrument::refusal("500", "x").held()}) {
        instrument.onRpc(QStringLiteral("getAvailableCruisePathOptions"), reply);
        // Both passes share one fixture, so the flag left by the first close is put back before
        // the second editor opens.
        closed = false;
        // Without this the second pass would count the first pass's request as well and never see
        // a size of 1.
        instrument.clearRecords();
        client::TargetEditor* e = open(true, target(QString()));
        // The request must be out before the editor closes, or there would be no late reply to
        // drop.
        ASSERT_TRUE(support::waitUntil(
            [&] { return instrument.rpcCalls(QStringLiteral("getAvailableCruisePathOptions")).size() == 1; }));
        e->cancelButton()->click();
        ASSERT_TRUE(waitClosed());
        // The reply goes out only now that the editor has closed; the pointer e is not used beyond
        // this point.
        instrument.http().releaseHeld();
        // That nothing happens cannot be waited for, so the loop runs 100 ms to let the reply
        // arrive before the toast is checked.
        support::spinFor(100);
        EXPECT_EQ(toast(), QString());
    }
}

}  // namespace
