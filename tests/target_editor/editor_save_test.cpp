// A save: the checks in their order with the first failure at the top for 3 s, the
// questions it asks, and the target it builds.

#include "editor_fixture.h"

#include "ui/components/list_tile.h"

#include <QCheckBox>

namespace {

using client::IrAutoPolicy;
using client::IrRecoveryClass;
using client::Target;
using editortest::EditorFixture;
using editortest::target;

// Presses save on forms in many states and checks what follows: a message at the top, a question
// in a pop-up, or a call that goes out. Messages and questions are up as soon as the press
// returns, so those tests read them without waiting. Saves that go through are awaited with
// waitClosed(), after which result holds the target the editor closed with and the fake
// instrument's records show what was sent. Most tests of the form's own values use a model without
// motors, which has no cruise place to ask about. The pan/tilt model brings in the path, point,
// role and link.
struct CheckRow {
    const char* name;
    bool creating;
    const char* openedId;
    const char* typedId;  // creating only
    const char* height;
    const char* distance;
    const char* weight;
    const char* message;  // nullptr: the save goes through
    const char* sentId;
};

// Makes a failing row print as its name, since the default would dump the bytes of its pointers.
void PrintTo(const CheckRow& row, std::ostream* os)
{
    *os << row.name;
}

class SaveChecks : public EditorFixture, public testing::WithParamInterface<CheckRow> {};

// On a model without motors, so nothing but the checks stands between a press and
// the holder.
TEST_P(SaveChecks, StopAtTheFirstFailure)
{
    const CheckRow& r = GetParam();
    // The id 7 gives the row taken something to clash with, and the one entry in the list is the
    // count checked after a refusal.
    load({target(QStringLiteral("7"))});
    client::TargetEditor* e = open(r.creating, target(QString::fromUtf8(r.openedId)), QStringLiteral("P4"));
    // When editing, the id field is read-only and the opened id is the one to expect.
    if (r.creating)
        e->idField()->setText(QString::fromUtf8(r.typedId));
    e->heightField()->setText(QString::fromUtf8(r.height));
    e->distanceField()->setText(QString::fromUtf8(r.distance));
    e->weightField()->setText(QString::fromUtf8(r.weight));
    e->saveButton()->click();

    // The checks run within the press, so the message is already there and the editor never
    // entered saving.
    if (r.message) {
        EXPECT_EQ(topMessage(), QString::fromUtf8(r.message));
        EXPECT_FALSE(e->saving());
        EXPECT_EQ(bloc.state().targets.size(), 1);
        // Without this a call just started might not have been recorded yet, and the two checks
        // below would pass for nothing.
        support::processEvents();
        EXPECT_TRUE(instrument.rpcCalls(QStringLiteral("addTarget")).isEmpty());
        EXPECT_TRUE(instrument.rpcCalls(QStringLiteral("setTarget")).isEmpty());
        return;
    }
    // A save that goes through shows no message and locks the button until the answer is there.
    EXPECT_EQ(topMessage(), QString());
    EXPECT_TRUE(e->saving());
    EXPECT_FALSE(e->saveButton()->isEnabled());
    ASSERT_TRUE(waitClosed());
    ASSERT_TRUE(result);
    // The id is the cleaned one: two blanks, T_2 and a blank give T_2. An empty id passes and
    // comes back empty.
    EXPECT_EQ(result->targetId, QString::fromUtf8(r.sentId));
}

// The texts are compared whole with what the window shows, so a change of wording in the editor
// has to be made here too.
constexpr const char* kIdChars = "Target ID may only contain letters, numbers, and underscores";
constexpr const char* kIdTaken = "Target ID already exists, please use another one";
constexpr const char* kHeight = "Invalid altitude difference";
constexpr const char* kDistance = "Invalid Distance";
constexpr const char* kWeight = "Fill light weight must be a number between 0 and 1";

// Rows with several bad fields fix the order: a-b with x in the other three reports the id, and
// all empty reports the altitude before the distance. Numbers may have blanks around them and an
// exponent, but NaN, infinities and a decimal comma are refused. The distance has no range, so -5
// passes; the weight includes both 0 and 1, so 1.0001 is the near miss. Editing skips the id
// checks, so 7-odd and the existing 7 both pass.
INSTANTIATE_TEST_SUITE_P(
    Table, SaveChecks,
    testing::Values(CheckRow{"plain", true, "", "T_1", "0", "12", "", nullptr, "T_1"},
                    CheckRow{"idTrimmed", true, "", "  T_2 ", "0", "12", "", nullptr, "T_2"},
                    CheckRow{"emptyIdPasses", true, "", "", "0", "12", "", nullptr, ""},
                    CheckRow{"dash", true, "", "a-b", "0", "12", "", kIdChars, ""},
                    CheckRow{"accentedLetter", true, "", "café", "0", "12", "", kIdChars, ""},
                    CheckRow{"innerBlank", true, "", "a b", "0", "12", "", kIdChars, ""},
                    CheckRow{"fullWidthDigit", true, "", "１", "0", "12", "", kIdChars, ""},
                    CheckRow{"taken", true, "", "7", "0", "12", "", kIdTaken, ""},
                    CheckRow{"charactersBeforeNumbers", true, "", "a-b", "x", "x", "x", kIdChars, ""},
                    CheckRow{"editingKeepsAnOddId", false, "7-odd", "", "0", "12", "", nullptr, "7-odd"},
                    CheckRow{"editingSkipsTheIdChecks", false, "7", "", "0", "12", "", nullptr, "7"},
                    CheckRow{"bothEmptyShowsAltitude", true, "", "", "", "", "", kHeight, ""},
                    CheckRow{"heightNotANumber", true, "", "", "abc", "12", "", kHeight, ""},
                    CheckRow{"heightCommaDecimal", true, "", "", "1,5", "12", "", kHeight, ""},
                    CheckRow{"heightNaN", true, "", "", "NaN", "12", "", kHeight, ""},
                    CheckRow{"heightInfinity", true, "", "", "-Infinity", "12", "", kHeight, ""},
                    CheckRow{"heightAnySign", true, "", "", " -1e2 ", "12", "", nullptr, ""},
                    CheckRow{"distanceEmpty", true, "", "", "0", "", "", kDistance, ""},
                    CheckRow{"distanceNaN", true, "", "", "0", "NaN", "", kDistance, ""},
                    CheckRow{"distanceInfinity", true, "", "", "0", "Infinity", "", kDistance, ""},
                    CheckRow{"distanceNoRange", true, "", "", "0", "-5", "", nullptr, ""},
                    CheckRow{"weightOne", true, "", "", "0", "12", "1", nullptr, ""},
                    CheckRow{"weightZero", true, "", "", "0", "12", " 0 ", nullptr, ""},
                    CheckRow{"weightBlankIsNone", true, "", "", "0", "12", "   ", nullptr, ""},
                    CheckRow{"weightAboveOne", true, "", "", "0", "12", "1.0001", kWeight, ""},
                    CheckRow{"weightNegative", true, "", "", "0", "12", "-0.1", kWeight, ""},
                    CheckRow{"weightNaN", true, "", "", "0", "12", "NaN", kWeight, ""},
                    CheckRow{"weightInfinity", true, "", "", "0", "12", "Infinity", kWeight, ""},
                    CheckRow{"weightText", true, "", "", "0", "12", "half", kWeight, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EditorFixture, TheMessageStaysThreeSecondsOnTheClock)
{
    client::TargetEditor* e = open(true, target(QString()), QStringLiteral("P4"));
    // An empty distance is enough to fail, as the empty id and the height of 0 both pass.
    e->distanceField()->clear();
    e->saveButton()->click();
    EXPECT_EQ(topMessage(), QStringLiteral("Invalid Distance"));
    // The message hangs on the services' clock, which the test moves by hand: it is still up at
    // 2999 ms and gone at 3000, with no real waiting.
    services.clock.advance(2999);
    EXPECT_EQ(topMessage(), QStringLiteral("Invalid Distance"));
    services.clock.advance(1);
    EXPECT_EQ(topMessage(), QString());
    // The input stays as typed.
    EXPECT_EQ(e->distanceField()->text(), QString());
    EXPECT_EQ(e->heightField()->text(), QStringLiteral("0"));
}

// path and point are what the opened target already has; the editor is saved without touching
// either box.
struct CruiseCheckRow {
    const char* name;
    std::optional<qint64> path;
    std::optional<qint64> point;
    const char* message;
};

class CruiseChecks : public EditorFixture, public testing::WithParamInterface<CruiseCheckRow> {};

TEST_P(CruiseChecks, NeedBothOrAQuestion)
{
    const CruiseCheckRow& r = GetParam();
    // The default model is the M7, which has the cruise rows these checks belong to.
    client::TargetEditor* e = open(false, target(QStringLiteral("7"), r.path, r.point));
    e->saveButton()->click();
    EXPECT_EQ(topMessage(), QString::fromLatin1(r.message));
    // Half a place is an error with a message. The question is kept for the case where both are
    // missing.
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_FALSE(e->saving());
}

INSTANTIATE_TEST_SUITE_P(Table, CruiseChecks,
                         testing::Values(CruiseCheckRow{"pointMissing", 2, std::nullopt, "Select Point"},
                                         CruiseCheckRow{"pathMissing", std::nullopt, 3, "Select Path"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EditorFixture, ChoosingAPathClearsThePoint)
{
    // Puts path 1 in use, so that it is entry 0 of the path box.
    load({target(QStringLiteral("1"), 1, 0)});
    client::TargetEditor* e = open(false, target(QStringLiteral("7"), 1, 0));
    // Entry 0 is the path the target already has. Choosing it again still drops the point.
    choose(e->pathBox(), 0);
    EXPECT_EQ(e->draft().cruisingPath, 1);
    EXPECT_EQ(e->draft().cruisingPoint, std::nullopt);
    // No entry is selected, which leaves the placeholder to be seen.
    EXPECT_EQ(e->pointBox()->currentIndex(), -1);
    e->saveButton()->click();
    // The cleared point is not filled in again by the save, which now stops at the missing one.
    EXPECT_EQ(topMessage(), QStringLiteral("Select Point"));
}

// Neither path nor point: a question titled like the editor; Cancel and the close
// icon send nothing, Confirm saves without a place.
TEST_F(EditorFixture, NoCruisePlaceIsAskedAbout)
{
    Target opened = target(QString());
    client::TargetEditor* e = open(true, opened);
    // The same editor is pressed twice, which also shows that a dismissed question comes back at
    // the next press.
    for (int attempt = 0; attempt < 2; ++attempt) {
        e->saveButton()->click();
        client::PopupWrap* asked = dialog();
        // A missing pop-up must end the test here, because its buttons are used below.
        ASSERT_NE(asked, nullptr);
        EXPECT_EQ(asked->titleLabel()->text(), QStringLiteral("Add Target"));
        EXPECT_EQ(dialogText(asked), QStringLiteral("Path Not Selected / Point Not Selected"));
        EXPECT_EQ(asked->confirmButton()->text(), QStringLiteral("Confirm"));
        if (attempt == 0)
            asked->cancelButton()->click();
        else
            asked->closeButton()->click();
        // The pop-up closes through the event loop, so its absence can only be checked after a
        // turn of it.
        support::processEvents();
        EXPECT_EQ(dialog(), nullptr);
        EXPECT_FALSE(e->saving());
        EXPECT_FALSE(closed);
    }
    // Neither refusal let a target through to the holder.
    EXPECT_TRUE(bloc.state().targets.isEmpty());

    // A known id makes the saved target recognizable in the result.
    e->idField()->setText(QStringLiteral("N1"));
    e->saveButton()->click();
    dialog()->confirmButton()->click();
    // Confirm carries on with the save directly, without a second press.
    EXPECT_TRUE(e->saving());
    ASSERT_TRUE(waitClosed());
    ASSERT_TRUE(result);
    EXPECT_EQ(result->targetId, QStringLiteral("N1"));
    EXPECT_FALSE(result->cruisingPath);
    EXPECT_FALSE(result->cruisingPoint);
    // With no place chosen the target is created and the placing call is left out.
    EXPECT_TRUE(instrument.rpcCalls(QStringLiteral("setTargetCruisePath")).isEmpty());
}

TEST_F(EditorFixture, AnEditorEditingAskesWithItsOwnTitle)
{
    // The sample target has neither path nor point here, so the press leads to the question about
    // the place.
    open(false, target(QStringLiteral("7")))->saveButton()->click();
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(dialog()->titleLabel()->text(), QStringLiteral("Target Setting"));
}

// A new link is asked about once; Cancel leaves the editor as it was.
TEST_F(EditorFixture, ANewLinkIsConfirmed)
{
    // Target 1 is the one to link to. Target 7 is the one being edited, and both have a place so
    // that no other question comes up.
    load({target(QStringLiteral("1"), 1, 0), target(QStringLiteral("7"), 1, 1)});
    client::TargetEditor* e = open(false, target(QStringLiteral("7"), 1, 1));
    // The edited target is not offered as its own link, and a candidate is listed by its id with
    // its path and point.
    ASSERT_EQ(entries(e->linkBox()), (QStringList{"None", "1(Path1/Point0)"}));
    choose(e->linkBox(), 1);
    e->saveButton()->click();
    ASSERT_NE(dialog(), nullptr);
    // The title differs from the question about the cruise place, which carries the editor's own
    // title.
    EXPECT_EQ(dialog()->titleLabel()->text(), QStringLiteral("Confirm"));
    EXPECT_EQ(dialogText(dialog()), QStringLiteral("Once a linked target is set, it cannot be cleared or modified. Continue?"));
    dialog()->cancelButton()->click();
    support::processEvents();
    EXPECT_FALSE(e->saving());

    // Cancel left the link chosen, so the next press asks the same question again.
    e->saveButton()->click();
    dialog()->confirmButton()->click();
    ASSERT_TRUE(waitClosed());
    ASSERT_TRUE(result);
    EXPECT_EQ(result->linkId, QStringLiteral("1"));
    // The link reaches the instrument with the role call, which the store sends because the
    // holder's model is M7. One call means the cancelled press sent none.
    const auto roles = instrument.rpcCalls(QStringLiteral("setTargetRole"));
    ASSERT_EQ(roles.size(), 1);
    EXPECT_EQ(roles[0].params["targets"][0]["linkId"], "1");
}

TEST_F(EditorFixture, AKeptLinkIsNotAskedAbout)
{
    load({target(QStringLiteral("1"), 1, 0)});
    Target linked = target(QStringLiteral("7"), 1, 1);
    // The link was there when the editor opened. The question belongs to a link that is new, not
    // to one that is merely set.
    linked.linkId = QStringLiteral("1");
    open(false, linked)->saveButton()->click();
    EXPECT_EQ(dialog(), nullptr);
    ASSERT_TRUE(waitClosed());
    ASSERT_TRUE(result);
    EXPECT_EQ(result->linkId, QStringLiteral("1"));
}

// The answer to a question that comes after the editor closed sends nothing.
TEST_F(EditorFixture, AQuestionClosesWithTheEditor)
{
    client::TargetEditor* e = open(true, target(QString()));
    e->saveButton()->click();
    // The guarded pointer turns null when the pop-up is destroyed, which is what the wait below
    // looks for.
    QPointer<client::PopupWrap> asked = dialog();
    ASSERT_TRUE(asked);
    // The page is popped from outside, with the question still open and unanswered.
    router->pop();
    // Deletion through deleteLater happens when its event is delivered, so each poll delivers
    // those events by hand instead of relying on the loop.
    ASSERT_TRUE(support::waitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return asked.isNull();
    }));
    EXPECT_TRUE(bloc.state().targets.isEmpty());
}

// opened is the policy before the edit, weight the typed text and sent the policy expected in the
// result.
struct BuildRow {
    const char* name;
    std::optional<IrAutoPolicy> opened;
    const char* weight;
    std::optional<IrAutoPolicy> sent;
};

// Two missing policies are equal, and a missing one differs from a present one even if that is
// empty. Weights are compared exactly, which holds because the typed 0.3 and the literal 0.3 give
// the same double.
bool samePolicy(const std::optional<IrAutoPolicy>& a, const std::optional<IrAutoPolicy>& b)
{
    if (!a || !b)
        return !a && !b;
    return a->controlWeight == b->controlWeight && a->recoveryClass == b->recoveryClass;
}

class BuiltTarget : public EditorFixture, public testing::WithParamInterface<BuildRow> {};

// The form's values over the opened target; what the form does not show stays.
TEST_P(BuiltTarget, TakesTheFormOverTheOpenedTarget)
{
    const BuildRow& r = GetParam();
    Target opened = target(QStringLiteral("7"), 4, 2);
    opened.irAutoPolicy = r.opened;
    // From here to the relation, the values have no widget in the form. Each differs from an unset
    // field, so losing one in the save would show.
    opened.name = QStringLiteral("kept name");
    opened.cameraId = 1;
    opened.initTs = 1234;
    opened.wyCameraExposure = QStringLiteral("High");
    opened.refPoint = client::PixelPosition{10, 20};
    opened.traRoi = opened.roi;
    opened.transitionRelation = std::vector<qint64>{3, 5};
    load({opened});
    // A model without motors avoids the place and link questions although the target has the place
    // 4/2.
    client::TargetEditor* e = open(false, opened, QStringLiteral("P4"));
    e->distanceField()->setText(QStringLiteral("33.5"));
    e->heightField()->setText(QStringLiteral("-1.25"));
    e->weightField()->setText(QString::fromLatin1(r.weight));
    // One click flips a switch, and both are expected on afterwards. The adaptive switch is left
    // alone and must stay off.
    e->skipMeasurementSwitch()->click();
    e->basePointSwitch()->click();
    e->saveButton()->click();
    ASSERT_TRUE(waitClosed());
    ASSERT_TRUE(result);
    const Target& sent = *result;
    EXPECT_EQ(sent.actualMeasureDistance, 33.5);
    EXPECT_EQ(sent.heightDiff, -1.25);
    EXPECT_TRUE(sent.skipMeasurement);
    EXPECT_TRUE(sent.basePoint);
    EXPECT_FALSE(sent.selfAdaption);
    EXPECT_TRUE(samePolicy(sent.irAutoPolicy, r.sent));
    // A model without motors writes the place back as it was.
    EXPECT_EQ(sent.cruisingPath, 4);
    EXPECT_EQ(sent.cruisingPoint, 2);
    EXPECT_EQ(sent.name, QStringLiteral("kept name"));
    EXPECT_EQ(sent.cameraId, 1);
    EXPECT_EQ(sent.initTs, 1234);
    EXPECT_EQ(sent.wyCameraExposure, QStringLiteral("High"));
    // The regions and points are compared through their JSON form, field by field.
    EXPECT_EQ(sent.roi.toJson(), opened.roi.toJson());
    // Both optionals are dereferenced next, so the test has to stop if the save dropped one.
    ASSERT_TRUE(sent.refPoint && sent.traRoi);
    EXPECT_EQ(sent.refPoint->toJson(), opened.refPoint->toJson());
    EXPECT_EQ(sent.traRoi->toJson(), opened.traRoi->toJson());
    EXPECT_EQ(sent.transitionRelation, opened.transitionRelation);
    // The result alone would only prove what the editor built; the recorded call proves that the
    // changed distance went out, and once.
    const auto set = instrument.rpcCalls(QStringLiteral("setTarget"));
    ASSERT_EQ(set.size(), 1);
    EXPECT_EQ(set[0].params["targets"][0]["actualMeasureDistance"], 33.5);
}

// A typed weight sets the class to ignored even over critical: 0.2 with critical and a typed 1
// give 1.0 with ignored. Clearing the weight does not remove a policy but leaves one without a
// weight, and a target without either stays without a policy.
INSTANTIATE_TEST_SUITE_P(
    Policies, BuiltTarget,
    testing::Values(BuildRow{"weightWithoutPolicy", std::nullopt, "0.3", IrAutoPolicy{0.3, IrRecoveryClass::ignored}},
                    BuildRow{"weightReplacesClass", IrAutoPolicy{0.2, IrRecoveryClass::critical}, "1",
                             IrAutoPolicy{1.0, IrRecoveryClass::ignored}},
                    BuildRow{"clearedWeightKeepsAPolicy", IrAutoPolicy{0.5, IrRecoveryClass::auxiliary}, "",
                             IrAutoPolicy{std::nullopt, IrRecoveryClass::ignored}},
                    BuildRow{"noWeightNoPolicy", std::nullopt, "", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// On a pan/tilt model the chosen place, role and model go out; the old link stays
// when none is chosen.
TEST_F(EditorFixture, ThePanTiltChoicesGoOut)
{
    load({target(QStringLiteral("1"), 1, 0)});
    Target opened = target(QStringLiteral("7"), 1, 0);
    client::TargetEditor* e = open(false, opened);
    // Path 1 is in use, so entry 1 is the next free number, to be created on saving.
    choose(e->pathBox(), 1);  // "Path 2(Create)"
    ASSERT_EQ(e->draft().cruisingPath, 2);
    // A path yet to be created has only its first point to offer. The old point 0 was dropped with
    // the path change, so it must be chosen anew.
    ASSERT_EQ(entries(e->pointBox()), QStringList{"Point 0(Create)"});
    choose(e->pointBox(), 0);
    // Entry 2 is Control Point, whose code CP is what the result holds.
    choose(e->roleBox(), 2);
    QTest::mouseClick(e->modelRow(), Qt::LeftButton);
    // The picker is confirmed without moving the selection, so it takes the row it started on,
    // J480.
    dialog()->confirmButton()->click();
    // The picker's answer has to be in the draft before the save reads it.
    support::processEvents();
    e->saveButton()->click();
    ASSERT_TRUE(waitClosed());
    ASSERT_TRUE(result);
    EXPECT_EQ(result->cruisingPath, 2);
    EXPECT_EQ(result->cruisingPoint, 0);
    EXPECT_EQ(result->role, QStringLiteral("CP"));
    EXPECT_EQ(result->targetModel, QStringLiteral("J480"));
    // The link box was never touched, and the opened target had no link to keep.
    EXPECT_FALSE(result->linkId);
    const auto placed = instrument.rpcCalls(QStringLiteral("setTargetCruisePath"));
    // Path and point travel together in one call, apart from the one that saves the target.
    ASSERT_EQ(placed.size(), 1);
    EXPECT_EQ(placed[0].params["cruisingPath"], 2);
    EXPECT_EQ(placed[0].params["cruisingPoint"], 0);
}

}  // namespace
