/*
 * Pins down how a Target is read from loosely typed JSON, written back, copied and printed. Most
 * cases send a small object through fromJson and convertToJson and compare one key of the result,
 * so a row covers the reader and the writer together; a second table lists the inputs that must
 * raise JsonError. Tests that compare a region first hold a ResolutionGuard, because regions are
 * display rectangles scaled to the current resolution. Fields that are read but not written are
 * checked on the object itself.
 */
#include "model/target.h"

#include "resolution_guard.h"
#include "same_json.h"
#include "support/failure_of_call.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

namespace {

using client::DisplayRect;
using client::Json;
using client::Target;

const QSizeF k4k(3840, 2160);

// One row per reading rule. The key is fetched with at(), so a row can only name a key the writer
// puts out, even if its value is null.
struct ReadCase {
    const char* name;
    const char* input;
    const char* key;       // key of convertToJson to look at
    const char* expected;  // its JSON
};

class TargetRead : public testing::TestWithParam<ReadCase> {};

// The comparison goes through the written form, so an alias such as "id" is looked up under the
// name it is written with, "targetId".
TEST_P(TargetRead, ReadsLooseInstrumentJson)
{
    // Must be in place before the read: the roiDefault row expects a region computed from this
    // size, for example x = 245 * 6 = 1470.
    ResolutionGuard guard(k4k);
    const ReadCase& c = GetParam();
    const Json written = Target::fromJson(Json::parse(c.input)).convertToJson();
    // The kind of a number counts as well as its value, which is why the heightDiffInteger row
    // expects 2.0 for an input of 2.
    EXPECT_TRUE(sameJson(written.at(c.key), Json::parse(c.expected)));
}

// An alias is used only when the main key is absent or null. Role names match by exact case, and
// anything but "Base" or "Correction" here ends as "MP". A value of the wrong kind falls back
// quietly: text gives null for heightDiff but 0 for cameraId, and a roi that is no object gives
// the default region. Whole numbers drop their fraction, 1.9 to 1, and 1e300 is held at the
// largest 64-bit value.
const ReadCase kReadCases[] = {
    {"idAlias", R"({"id": 7})", "targetId", R"("7")"},
    {"targetIdWins", R"({"targetId": "a", "id": "b"})", "targetId", R"("a")"},
    {"nullTargetIdFallsBack", R"({"targetId": null, "id": "b"})", "targetId", R"("b")"},
    {"noId", R"({})", "targetId", R"("")"},
    {"modelAlias", R"({"model": "K6"})", "targetModel", R"("K6")"},
    {"nameNumber", R"({"name": 12})", "name", R"("12")"},
    {"roleBase", R"({"role": "Base"})", "role", R"("RP")"},
    {"roleCorrection", R"({"role": "Correction"})", "role", R"("CP")"},
    {"roleLowerCase", R"({"role": "base"})", "role", R"("MP")"},
    {"roleAbsent", R"({})", "role", R"("MP")"},
    {"basePointText", R"({"basePoint": "true"})", "basePoint", "false"},
    {"basePointTrue", R"({"basePoint": true})", "basePoint", "true"},
    {"heightDiffInteger", R"({"heightDiff": 2})", "heightDiff", "2.0"},
    {"heightDiffText", R"({"heightDiff": "2"})", "heightDiff", "null"},
    {"cameraIdTruncated", R"({"cameraId": 1.9})", "cameraId", "1"},
    {"cameraIdText", R"({"cameraId": "1"})", "cameraId", "0"},
    {"cameraIdHuge", R"({"cameraId": 1e300})", "cameraId", "9223372036854775807"},
    {"exposureDefault", R"({})", "wyCameraExposure", R"("Middle")"},
    {"cruisingPath", R"({"cruisingPath": 3.5})", "cruisingPath", "3"},
    {"cruisingPointText", R"({"cruisingPoint": "3"})", "cruisingPoint", "null"},
    {"traRoi", R"({"traRoi": {"x": 1, "y": 2, "width": 3, "height": 4}})", "traRoi",
     R"({"x": 1, "y": 2, "width": 3, "height": 4, "factorX": 1, "factorY": 1})"},
    {"transitionRelation", R"({"transitionRelation": [1, 2]})", "transitionRelation", "[1, 2]"},
    {"transitionNotList", R"({"transitionRelation": 1})", "transitionRelation", "null"},
    {"policy", R"({"irAutoPolicy": {"controlWeight": 1, "recoveryClass": "Critical"}})", "irAutoPolicy",
     R"({"controlWeight": 1.0, "recoveryClass": "Critical"})"},
    {"policyLowerCase", R"({"irAutoPolicy": {"controlWeight": "x", "recoveryClass": "critical"}})", "irAutoPolicy",
     R"({"controlWeight": null, "recoveryClass": null})"},
    {"linkIdNumber", R"({"linkId": 5})", "linkId", R"("5")"},
    {"roiDefault", R"({"roi": "none"})", "roi",
     R"({"x": 1470, "y": 742, "width": 900, "height": 675, "factorX": 1, "factorY": 1})"},
    {"roiKeptWithFactors", R"({"roi": {"x": 1000, "y": 100, "width": 4, "height": 2, "factorX": 2, "factorY": 2}})",
     "roi", R"({"x": 1000, "y": 100, "width": 4, "height": 2, "factorX": 2, "factorY": 2})"},
    {"roiTruncated", R"({"roi": {"x": 10.9, "y": 1, "width": 4, "height": 2}})", "roi",
     R"({"x": 10, "y": 1, "width": 4, "height": 2, "factorX": 1, "factorY": 1})"},
};

// The row name becomes part of the test name, so it must be unique in the table and hold only
// letters, digits or underscores, as GoogleTest demands.
INSTANTIATE_TEST_SUITE_P(Keys, TargetRead, testing::ValuesIn(kReadCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The error is matched as a part of the message, so a row can give just the piece that names the
// key at fault.
struct FailCase {
    const char* name;
    const char* input;
    const char* error;
};

class TargetReadFailure : public testing::TestWithParam<FailCase> {};

TEST_P(TargetReadFailure, Fails)
{
    // GetParam() is static, so the lambda can call it without capturing anything.
    const auto failure =
        support::failureOfCall<client::JsonError>([] { (void)Target::fromJson(Json::parse(GetParam().input)); });
    // Stops the test when nothing was thrown, since the next line reads the caught error.
    ASSERT_TRUE(failure);
    EXPECT_NE(std::string(failure->what()).find(GetParam().error), std::string::npos) << failure->what();
}

// These mark where the tolerance ends. A roi of "none" falls back to the default, but once it is
// an object its four numbers are required and must be of the right kind; an absent factor becomes
// 1, while a textual one fails. refPoint wants reals, so 320 is refused where 320.5 is read. A
// transitionRelation that is no list gives null, yet a list holding 1.5 fails.
INSTANTIATE_TEST_SUITE_P(
    Inputs, TargetReadFailure,
    testing::Values(FailCase{"roleNumber", R"({"role": 1})", R"(key "role")"},
                    FailCase{"roiWithoutHeight", R"({"roi": {"x": 1, "y": 1, "width": 1}})", R"(ROI: missing key "height")"},
                    FailCase{"roiTextX", R"({"roi": {"x": "1", "y": 1, "width": 1, "height": 1}})", R"(ROI: key "x")"},
                    FailCase{"roiTextFactor", R"({"roi": {"x": 1, "y": 1, "width": 1, "height": 1, "factorX": "2"}})",
                             R"(key "factorX")"},
                    FailCase{"traRoiMissingX", R"({"traRoi": {"y": 1, "width": 1, "height": 1}})", R"(missing key "x")"},
                    FailCase{"refPointIntegers", R"({"refPoint": {"x": 320, "y": 240, "r": 3}})", R"(key "x": expected real)"},
                    FailCase{"transitionReal", R"({"transitionRelation": [1.5]})", "transitionRelation"}),
    [](const auto& info) { return std::string(info.param.name); });

// The region must come back exactly, factors included. An x of 1000 is about 166.67 display units,
// so a region rebuilt from a rounded rectangle would no longer match.
TEST(Target, RegionSurvivesReadWriteRead)
{
    ResolutionGuard guard(k4k);
    const Json region = Json::parse(R"({"x": 1000, "y": 100, "width": 4, "height": 2, "factorX": 2, "factorY": 2})");
    Json input = Json::object();
    input["targetId"] = "t1";
    input["roi"] = region;
    const Target first = Target::fromJson(input);
    const Target second = Target::fromJson(first.convertToJson());
    EXPECT_TRUE(sameJson(second.roi.toJson(), region));
    // With no rect given, copyWith has to carry the source's region over instead of computing a
    // new one with factors of 1.
    EXPECT_TRUE(sameJson(second.copyWith({.role = QStringLiteral("RP")}).roi.toJson(), region)) << "a copy without a rectangle";
}

// Compares the whole document, so a key added, dropped or moved in the writer has to be changed
// here too. Optional fields without a value are written as null, not left out.
TEST(Target, NewTargetWritesDefaults)
{
    ResolutionGuard guard(k4k);
    // The top edge shows the rounding: 165 * 4.5 = 742.5 is written as 742, while the height is
    // (315 - 165) * 4.5 = 675. The empty last argument is the id, written as "".
    const Json written = Target::create(QStringLiteral("T1"), DisplayRect{245, 165, 395, 315}, QString()).convertToJson();
    const Json expected = Json::parse(R"({"targetId": "", "name": "T1", "cameraId": 0, "targetModel": "",
        "actualMeasureDistance": null, "heightDiff": null, "skipMeasurement": false, "basePoint": false,
        "selfAdaption": false, "wyCameraExposure": "Middle", "wyBrightnessThr": 225, "pwm": 5000,
        "roi": {"x": 1470, "y": 742, "width": 900, "height": 675, "factorX": 1, "factorY": 1},
        "cruisingPath": null, "cruisingPoint": null, "traRoi": null, "transitionRelation": null,
        "irAutoPolicy": null, "role": "MP", "linkId": null})");
    EXPECT_TRUE(sameJson(written, expected)) << "values, their kinds and the key order";
}

TEST(Target, RefPointAndInitTsAreNotSent)
{
    const Target t = Target::fromJson(Json::parse(R"({"refPoint": {"x": 320.5, "y": 240.0, "r": 3.0}, "initTs": 99})"));
    ASSERT_TRUE(t.refPoint.has_value());
    EXPECT_DOUBLE_EQ(t.refPoint->x, 320.5);
    EXPECT_EQ(t.initTs, 99);
    const Json written = t.convertToJson();
    EXPECT_FALSE(written.contains("refPoint"));
    EXPECT_FALSE(written.contains("initTs"));
}

// Fields that are not named in the call keep the source's value; the three copies check a new
// rectangle, an explicit clear and an empty optional.
TEST(Target, CopyWithRules)
{
    ResolutionGuard guard(k4k);
    const Target source = Target::fromJson(Json::parse(R"({"targetId": "t1", "name": "n", "wyCameraExposure": "High",
        "cruisingPath": 1, "cruisingPoint": 2, "refPoint": {"x": 1.0, "y": 2.0, "r": 3.0},
        "irAutoPolicy": {"controlWeight": 0.5}, "linkId": "L"})"));

    // A new rectangle replaces the region: 64 * 6 = 384 wide and 48 * 4.5 = 216 high. Unlike a
    // round trip through JSON, the copy still holds refPoint.
    const Target moved = source.copyWith({.rect = DisplayRect{0, 0, 64, 48}});
    EXPECT_TRUE(sameJson(moved.roi.toJson(),
                         Json::parse(R"({"x": 0, "y": 0, "width": 384, "height": 216, "factorX": 1, "factorY": 1})")));
    EXPECT_EQ(moved.wyCameraExposure, QStringLiteral("High"));
    EXPECT_EQ(moved.cruisingPath, 1);
    EXPECT_EQ(moved.cruisingPoint, 2);
    EXPECT_TRUE(moved.refPoint.has_value());
    ASSERT_TRUE(moved.irAutoPolicy.has_value());
    EXPECT_EQ(moved.irAutoPolicy->controlWeight, 0.5);

    // The clear flag wins over a value given in the same call.
    const Target cleared = source.copyWith({.clearIrAutoPolicy = true, .irAutoPolicy = client::IrAutoPolicy{1.0, {}}});
    EXPECT_FALSE(cleared.irAutoPolicy.has_value());

    // Passing nullopt cannot remove a linkId, which is why irAutoPolicy has a flag of its own for
    // clearing. The designated initializers must stay in the order in which the fields are
    // declared.
    const Target renamed = source.copyWith({.linkId = std::nullopt, .targetId = QStringLiteral("t2")});
    EXPECT_EQ(renamed.targetId, QStringLiteral("t2"));
    EXPECT_EQ(renamed.linkId, QStringLiteral("L")) << "none counts as not given";
}

// "base" and "Measure" both end as "MP", but only the unknown one leaves a log line. The capture
// has to exist before the first call.
TEST(Target, UnknownRoleIsLogged)
{
    support::LogCapture log;
    EXPECT_EQ(client::normalizeTargetRole(QStringLiteral("base")), QStringLiteral("MP"));
    EXPECT_TRUE(log.contains(QStringLiteral("normalizeTargetRole-未知标靶角色: base")));
    EXPECT_EQ(client::normalizeTargetRole(QStringLiteral("Measure")), QStringLiteral("MP"));
    // Still one entry after the second call, which proves that "Measure" was accepted without a
    // message.
    EXPECT_EQ(log.texts().size(), 1);
}

// Only the start and the end of the text are fixed, down to the uneven spacing after commas; what
// stands between them is free to change. A top edge of 170 gives 170 * 4.5 = 765 with nothing to
// round.
TEST(Target, TextForm)
{
    ResolutionGuard guard(k4k);
    const QString text = Target::create(QStringLiteral("n"), DisplayRect{245, 170, 395, 320}, QStringLiteral("t")).toString();
    EXPECT_TRUE(text.startsWith(QStringLiteral("Target{id: t, name: n, rect: Rect.fromLTRB(245.0, 170.0, 395.0, 320.0), "
                                               "isBasePoint: false, skipMeasurement: false, heightDiff: null, "
                                               "actualMeasureDistance: null, refPoint: null,model: ,cameraId: 0,"
                                               "roi: ROI(x: 1470, y: 765, width: 900, height: 675, factorX: 1, factorY: 1),")))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral(",role: MP,linkId: null}"))) << text.toStdString();
}

}  // namespace
