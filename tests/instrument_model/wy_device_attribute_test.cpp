/*
 * Checks how the attribute set of a device is read from JSON by strict kinds, written back,
 * compared, hashed and printed. A table drives single keys through fromJson and toJson: absent or
 * null values take defaults, and a wrong kind raises JsonError, except for the status, which falls
 * back. The later tests work on whole objects: the key order, the optional keys and a full round
 * trip. Equality needs care, because calibration lists that hold entries compare by identity, so
 * round trips are compared as JSON.
 */
#include "model/wy_device_attribute.h"

#include "same_json.h"
#include "support/failure_of_call.h"

#include <QHash>
#include <QSet>

#include <gtest/gtest.h>

namespace {

using client::Json;
using client::WyDeviceAttribute;
using client::WyDeviceStatus;

// A row without expected text describes a read that must fail; its key is then unused and left
// empty. The unnamed namespace keeps this type apart from the one of the same name in
// target_test.cpp.
struct ReadCase {
    const char* name;
    const char* input;     // a JSON object
    const char* key;       // key of the written form to look at
    const char* expected;  // its JSON, or nullptr when the read must fail
    const char* error = "";  // part of the failure text
};

class AttributeRead : public testing::TestWithParam<ReadCase> {};

// One body serves both kinds of row: a failing row checks the error text and returns before
// anything is written.
TEST_P(AttributeRead, ReadsByKindAndWritesBack)
{
    const ReadCase& c = GetParam();
    const Json input = Json::parse(c.input);
    if (!c.expected) {
        // Only the read is inside the call, since the input was parsed above; a typing slip in a
        // row's JSON is therefore not taken for the expected failure.
        const auto failure =
            support::failureOfCall<client::JsonError>([&] { (void)WyDeviceAttribute::fromJson(input); });
        // Without a caught error there is no text to read below, so the test must stop here.
        ASSERT_TRUE(failure);
        EXPECT_NE(std::string(failure->what()).find(c.error), std::string::npos) << failure->what();
        return;
    }
    const Json written = WyDeviceAttribute::fromJson(input).toJson();
    // Asserted before at() is used, because optional keys such as "thermostat" are left out when
    // they have no value; the dump then shows what was written.
    ASSERT_TRUE(written.contains(c.key)) << written.dump();
    EXPECT_TRUE(sameJson(written.at(c.key), Json::parse(c.expected))) << "kind of " << c.key;
}

// Whole numbers accept reals and cut toward zero, so 3.9 gives 3 and -3.9 gives -3; past the
// 64-bit range they stop at its end, as 18446744073709551615 becomes 9223372036854775807. The
// status is matched as exact text: 1, "01" and " 1" all end as "2" without an error. A null filter
// or empty args give 6 and 10, but a filter object must have the "args" key. Thermostat values
// that were not given are left out of the output, not written as null.
const ReadCase kReadCases[] = {
    {"text", R"({"model": "M7"})", "model", R"("M7")"},
    {"textNull", R"({"wyID": null})", "wyID", R"("")"},
    {"textWrongKind", R"({"deviceName": 5})", "", nullptr, R"(WyDeviceAttribute: key "deviceName": expected string)"},
    {"fwTitleAlias", R"({"current_fw_title": "fw"})", "current_fw_title", R"("fw")"},
    {"fieldNameIsNotAKey", R"({"currentFwTitle": "fw"})", "current_fw_title", R"("")"},
    {"mcuDefault", R"({})", "wyMCUFirmwareV", R"("0.0.0")"},
    {"switchNullDefault", R"({"indicatorLight": null})", "indicatorLight", "true"},
    {"switchFalse", R"({"irAuto": false})", "irAuto", "false"},
    {"switchText", R"({"indicatorLight": "true"})", "", nullptr, R"(key "indicatorLight": expected boolean)"},
    {"switchNumber", R"({"indicatorLight": 1})", "", nullptr, R"(key "indicatorLight")"},
    {"wholeTruncated", R"({"captureNum": 3.9})", "captureNum", "3"},
    {"wholeTruncatedNegative", R"({"captureNum": -3.9})", "captureNum", "-3"},
    {"wholeDefault", R"({})", "motorVelocity", "5"},
    {"wholeText", R"({"captureNum": "3"})", "", nullptr, R"(WyDeviceAttribute: key "captureNum")"},
    // A number past the 64-bit range is held at the range's end, not a failed read.
    {"wholeHugeReal", R"({"pwm": 1e300})", "pwm", "9223372036854775807"},
    {"wholeHugeNegativeReal", R"({"irAutoMin": -1e300})", "irAutoMin", "-9223372036854775808"},
    {"wholeHugeWhole", R"({"irAutoMax": 18446744073709551615})", "irAutoMax", "9223372036854775807"},
    {"argsHugeReal", R"({"filter": {"args": {"major": 1e20}}})", "filter",
     R"({"type": "none", "args": {"minor": 6, "major": 9223372036854775807}})"},
    {"realFromInteger", R"({"wyMaxSampleFreq": 2})", "wyMaxSampleFreq", "2.0"},
    {"realDefault", R"({})", "wyMaxSampleFreq", "1.0"},
    {"realText", R"({"wyMaxSampleFreq": "2"})", "", nullptr, R"(key "wyMaxSampleFreq")"},
    {"statusCode", R"({"wyDeviceStatus": "1"})", "wyDeviceStatus", R"("1")"},
    {"statusCalibration", R"({"wyDeviceStatus": "4"})", "wyDeviceStatus", R"("4")"},
    {"statusNumber", R"({"wyDeviceStatus": 1})", "wyDeviceStatus", R"("2")"},
    {"statusBool", R"({"wyDeviceStatus": true})", "wyDeviceStatus", R"("2")"},
    {"statusPadded", R"({"wyDeviceStatus": "01"})", "wyDeviceStatus", R"("2")"},
    {"statusBlank", R"({"wyDeviceStatus": " 1"})", "wyDeviceStatus", R"("2")"},
    {"statusEmpty", R"({"wyDeviceStatus": ""})", "wyDeviceStatus", R"("2")"},
    {"statusUnknown", R"({"wyDeviceStatus": "9"})", "wyDeviceStatus", R"("2")"},
    {"filterNull", R"({"filter": null})", "filter", R"({"type": "none", "args": {"minor": 6, "major": 10}})"},
    {"filterArgsDefaults", R"({"filter": {"args": {}}})", "filter", R"({"type": "none", "args": {"minor": 6, "major": 10}})"},
    {"filterMean", R"({"filter": {"type": "mean", "args": {"minor": 2.5, "major": 20}}})", "filter",
     R"({"type": "mean", "args": {"minor": 2, "major": 20}})"},
    {"filterWithoutArgs", R"({"filter": {"type": "mean"}})", "", nullptr, R"(Filter: missing key "args")"},
    {"filterNotObject", R"({"filter": "none"})", "", nullptr, R"(key "filter")"},
    {"argsWrongKind", R"({"filter": {"args": {"minor": "6"}}})", "", nullptr, R"(Args: key "minor")"},
    {"thermostatEmpty", R"({"thermostat": {}})", "thermostat", R"({"enabled": false})"},
    {"thermostatFull", R"({"thermostat": {"enabled": true, "targetTemp": 25, "hysteresis": 1.5}})", "thermostat",
     R"({"enabled": true, "targetTemp": 25.0, "hysteresis": 1.5})"},
    {"thermostatWrongKind", R"({"thermostat": {"enabled": 1}})", "", nullptr, R"(Thermostat: key "enabled")"},
    {"ntpEmptyKept", R"({"ntpServer": ""})", "ntpServer", R"("")"},
    {"ntpWrongKind", R"({"ntpServer": 1})", "", nullptr, R"(key "ntpServer")"},
    {"calibrationsNull", R"({"cameraFactoryCalibrations": null})", "cameraFactoryCalibrations", "[]"},
    {"calibrationsEmpty", R"({"cameraFactoryCalibrations": []})", "cameraFactoryCalibrations", "[]"},
    {"calibrationWithoutTs",
     R"({"cameraFactoryCalibrations": [{"cameraId": 0, "isCalibrated": true, "targetModel": "K6-FW8H360N2Q",
         "actualMeasureDistance": 20, "roi": {"x": 1, "y": 2, "width": 3, "height": 4}}]})",
     "", nullptr, R"(FactoryCalibration: missing key "ts")"},
    {"calibrationNotObject", R"({"cameraFactoryCalibrations": [1]})", "", nullptr, "cameraFactoryCalibrations"},
    {"calibrationsNotArray", R"({"cameraFactoryCalibrations": {}})", "", nullptr, "cameraFactoryCalibrations"},
};

// Row names end up in the test names, so a new row needs a name not yet used in the table, without
// spaces or dashes.
INSTANTIATE_TEST_SUITE_P(Kinds, AttributeRead, testing::ValuesIn(kReadCases),
                         [](const auto& info) { return std::string(info.param.name); });

// An empty object must read as a default-made set. The calibration list is present but empty in
// both, whereas ntpServer and thermostat have no value at all.
TEST(WyDeviceAttribute, EmptyObjectGivesDefaultsAndWrites38Keys)
{
    const WyDeviceAttribute a = WyDeviceAttribute::fromJson(Json::object());
    EXPECT_EQ(a, WyDeviceAttribute{});
    EXPECT_EQ(a.wyDeviceStatus, WyDeviceStatus::idle);
    ASSERT_TRUE(a.cameraFactoryCalibrations.has_value());
    EXPECT_TRUE(a.cameraFactoryCalibrations->empty());
    EXPECT_FALSE(a.ntpServer.has_value());
    EXPECT_FALSE(a.thermostat.has_value());

    const Json written = a.toJson();
    // kFull holds 40 keys; without the two optional ones, ntpServer and thermostat, 38 remain. A
    // new key that is written by default changes this count.
    EXPECT_EQ(written.size(), 38u);
    EXPECT_FALSE(written.contains("ntpServer"));
    EXPECT_FALSE(written.contains("thermostat"));
    // The first and last keys show that the order of writing is kept; sorted by name, "ae" would
    // come before "model".
    EXPECT_EQ(written.begin().key(), "model");
    EXPECT_EQ((--written.end()).key(), "motorVelocity");
    EXPECT_EQ(written.at("cameraFactoryCalibrations"), Json::array());
}

// A list without a value differs from an empty one: it is left out of the output and makes the set
// unequal to the default. The difference does not survive a round trip, since an absent key reads
// as an empty list.
TEST(WyDeviceAttribute, AbsentCalibrationListIsNotWritten)
{
    WyDeviceAttribute a;
    a.cameraFactoryCalibrations.reset();
    EXPECT_FALSE(a.toJson().contains("cameraFactoryCalibrations"));
    EXPECT_NE(a, WyDeviceAttribute{});
}

// Sets every key the tests know, in the order the writer uses, because the comparison is sensitive
// to order and number kind. Reals are therefore spelled 20.0 and 2.5, and the region names both
// factors. The thermostat has no hysteresis, so a value that was not given is covered too.
const char* kFull = R"({
  "model": "T8L", "wyID": "A1", "deviceName": "bridge", "ccid": "c", "indicatorLight": false,
  "current_fw_title": "t", "current_fw_version": "1.2", "captureNum": 4, "irAutoMax": 4000, "irAutoMin": 100,
  "irAuto": false, "ae": false, "irAutoMute": false, "reportEnvStatusInterval": 60, "sigmaXDirection": true,
  "sigmaYDirection": true, "stableSample": true, "uploadTailorData": true, "observeDisp": false,
  "observeDispInterval": 30, "wyBrightnessThr": 200, "showCameraId": false, "showROI": true, "showTs": false,
  "batteryCharge": false, "batteryLoadCutoff": true, "wyDeviceStatus": "3", "wyMaxSampleFreq": 2.5,
  "wyMCUFirmwareV": "1.0.1", "signalQuality": "good", "sim": "sim1",
  "filter": {"type": "mean", "args": {"minor": 3, "major": 9}}, "wyReportSelfAdaptiveInterval": 30,
  "rotationWaitTime": 5, "cruisePointMeasureTime": 7, "pwm": 1500,
  "cameraFactoryCalibrations": [{"cameraId": 1, "isCalibrated": true, "ts": 1700000000000,
    "targetModel": "K6-FW8H480N2Q", "actualMeasureDistance": 20.0,
    "roi": {"x": 10, "y": 20, "width": 30, "height": 40, "factorX": 1, "factorY": 1}, "focalLength": 25}],
  "ntpServer": "pool.example", "thermostat": {"enabled": true, "targetTemp": 20.0}, "motorVelocity": 8
})";

// Compares JSON instead of objects: two reads of this input are never equal, as its calibration
// list has an entry.
TEST(WyDeviceAttribute, WrittenFormReadsBackToTheSameFields)
{
    const Json input = Json::parse(kFull);
    const WyDeviceAttribute a = WyDeviceAttribute::fromJson(input);
    EXPECT_TRUE(sameJson(a.toJson(), input));
    // A second pass shows that the written form is itself valid input and stays unchanged. The
    // status "3" is the code for testing.
    EXPECT_TRUE(sameJson(WyDeviceAttribute::fromJson(a.toJson()).toJson(), input));
    EXPECT_EQ(a.wyDeviceStatus, WyDeviceStatus::testing);
}

// Equal contents are not enough for two sets to be equal once their calibration lists have
// entries; only a copy shares the list of its source. Code that detects changes by comparing
// freshly read sets will see a difference each time.
TEST(WyDeviceAttribute, CalibrationListsCompareByIdentity)
{
    const Json input = Json::parse(kFull);
    const WyDeviceAttribute first = WyDeviceAttribute::fromJson(input);
    const WyDeviceAttribute second = WyDeviceAttribute::fromJson(input);
    EXPECT_NE(first, second) << "separately read calibrations are different objects";

    WyDeviceAttribute copy = first;
    // Changing one field and putting it back shows that the status takes part in the comparison
    // and that the shared list does not stand in the way.
    copy.wyDeviceStatus = WyDeviceStatus::measuring;
    EXPECT_NE(copy, first);
    copy.wyDeviceStatus = first.wyDeviceStatus;
    EXPECT_EQ(copy, first) << "a copy keeps the very same list";
    EXPECT_EQ(qHash(copy), qHash(first));

    // Separately read sets do compare equal, and hash alike, when their lists are empty.
    Json withoutList = input;
    withoutList["cameraFactoryCalibrations"] = Json::array();
    EXPECT_EQ(WyDeviceAttribute::fromJson(withoutList), WyDeviceAttribute::fromJson(withoutList));
    EXPECT_EQ(qHash(WyDeviceAttribute::fromJson(withoutList)), qHash(WyDeviceAttribute::fromJson(withoutList)));
}

// Sets that compare equal must have equal hashes, or hashed containers lose them. Zero is the
// awkward value, in the set's own real field and in the two inside the thermostat.
TEST(WyDeviceAttribute, EqualSetsHashAlike)
{
    // -0.0 == 0.0, but the two print apart; the hash must follow equality.
    WyDeviceAttribute positive;
    positive.wyMaxSampleFreq = 0.0;
    positive.thermostat = client::Thermostat{true, 0.0, 0.0};
    WyDeviceAttribute negative = positive;
    negative.wyMaxSampleFreq = -0.0;
    negative.thermostat = client::Thermostat{true, -0.0, -0.0};
    // Asserted first, since comparing the hashes means something only when the two sets are equal.
    ASSERT_EQ(positive, negative);
    EXPECT_EQ(qHash(positive), qHash(negative));

    // The same rule seen from a container: QSet picks the place by hash before it compares, so
    // differing hashes would hide the stored element.
    QSet<WyDeviceAttribute> set{positive};
    EXPECT_TRUE(set.contains(negative));
}

// Spot checks on a default set. Empty texts leave nothing after the colon, the status appears by
// name and not by its code, a real keeps its decimal as 1.0, and optionals without a value print
// as null.
TEST(WyDeviceAttribute, TextFormListsFieldsInOrder)
{
    const QString text = WyDeviceAttribute{}.toString();
    EXPECT_TRUE(text.startsWith(QStringLiteral("WyDeviceAttribute(model: , wyID: , "))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("wyDeviceStatus: WyDeviceStatus.idle, wyMaxSampleFreq: 1.0")));
    EXPECT_TRUE(text.contains(QStringLiteral("filter: Filter(type: none, args: Args(minor: 6, major: 10))")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("ntpServer: null, thermostat: null, motorVelocity: 5)")));
}

}  // namespace
