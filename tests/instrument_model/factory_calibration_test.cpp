/*
 * Checks how a factory calibration is read from JSON, written back and copied. Most tests start
 * from one valid calibration and apply small edits to it, so each case shows the effect of a
 * single key. The table of read cases covers both outcomes: a value to find in the written form,
 * or a part of the error message. The remaining tests pin the two written forms with their key
 * order, the copy with changed fields, and the stricter number rule of PixelPosition. Comparisons
 * by text matter here, because 20 and 20.0 must be told apart.
 */
#include "model/factory_calibration.h"

#include "same_json.h"
#include "support/failure_of_call.h"

#include <gtest/gtest.h>

namespace {

using client::FactoryCalibration;
using client::Json;

// Returns a valid calibration with the edits applied at the top level. An edit of a nested object
// replaces it whole, it is not merged. With {"focalLength": "REMOVE"} the key disappears; with
// {"focalLength": 25.8} it takes the new value.
Json calibration(const char* changes = "{}")
{
    Json out = Json::parse(R"({"cameraId": 1, "isCalibrated": true, "ts": 1700000000000, "targetModel": "K6-FW8H360N2Q",
        "actualMeasureDistance": 20, "roi": {"x": 1, "y": 2, "width": 3, "height": 4}, "focalLength": 25})");
    const Json edits = Json::parse(changes);
    // Walks over the edits while changing a different object, so erasing a key does not disturb
    // the loop.
    for (const auto& [key, value] : edits.items()) {
        if (value == "REMOVE")
            out.erase(key);
        else
            out[key] = value;
    }
    return out;
}

struct ReadCase {
    const char* name;
    const char* changes;   // to the valid calibration above; "REMOVE" drops a key
    const char* key;       // key of toJson to look at
    const char* expected;  // its JSON, nullptr when the read fails
    const char* error = "";
};

class CalibrationRead : public testing::TestWithParam<ReadCase> {};

// A row runs one of two checks. A null expected text means the read must throw a JsonError with
// the given part in its message; otherwise one key of the written form is compared by text.
TEST_P(CalibrationRead, ReadsRequiredAndOptionalKeys)
{
    const ReadCase& c = GetParam();
    if (!c.expected) {
        const auto failure = support::failureOfCall<client::JsonError>(
            [&] { (void)FactoryCalibration::fromJson(calibration(c.changes)); });
        ASSERT_TRUE(failure);
        EXPECT_NE(std::string(failure->what()).find(c.error), std::string::npos) << failure->what();
        // Has to leave here: the code below would parse the null expected text.
        return;
    }
    const Json written = FactoryCalibration::fromJson(calibration(c.changes)).toJson();
    EXPECT_TRUE(sameJson(written.at(c.key), Json::parse(c.expected)));
}

// Numbers are converted to the kind of their field: distance 20 is written as 20.0, focalLength
// 25.8 is cut to 25, and ts 12.7 to 12. Text is never taken for a number, so "25" fails even for
// the optional focalLength, which gives 0 when missing. The marks in pixelPosition may be
// integers, but one missing mark fails the read.
const ReadCase kReadCases[] = {
    {"distanceReal", "{}", "actualMeasureDistance", "20.0"},
    {"noFocalLength", R"({"focalLength": "REMOVE"})", "focalLength", "0"},
    {"focalTruncated", R"({"focalLength": 25.8})", "focalLength", "25"},
    {"tsTruncated", R"({"ts": 12.7})", "ts", "12"},
    {"marksIntegersAsReals", R"({"pixelPosition": {"x1": 1, "y1": 2, "r1": 3, "x2": 4, "y2": 5, "r2": 6, "x3": 7, "y3": 8, "r3": 9}})",
     "pixelPosition", R"({"x1": 1.0, "y1": 2.0, "r1": 3.0, "x2": 4.0, "y2": 5.0, "r2": 6.0, "x3": 7.0, "y3": 8.0, "r3": 9.0})"},
    {"noTs", R"({"ts": "REMOVE"})", "", nullptr, R"(FactoryCalibration: missing key "ts")"},
    {"nullCamera", R"({"cameraId": null})", "", nullptr, R"(FactoryCalibration: key "cameraId" is null)"},
    {"calibratedNumber", R"({"isCalibrated": 1})", "", nullptr, R"(key "isCalibrated")"},
    {"modelNumber", R"({"targetModel": 1})", "", nullptr, R"(key "targetModel")"},
    {"distanceText", R"({"actualMeasureDistance": "20"})", "", nullptr, R"(key "actualMeasureDistance")"},
    {"noRoi", R"({"roi": "REMOVE"})", "", nullptr, R"(missing key "roi")"},
    {"roiText", R"({"roi": "x"})", "", nullptr, R"(key "roi")"},
    {"markMissing", R"({"pixelPosition": {"x1": 1, "y1": 2, "r1": 3, "x2": 4, "y2": 5, "r2": 6, "x3": 7, "y3": 8}})", "",
     nullptr, R"(PixelPosition3Mark: missing key "r3")"},
    {"focalText", R"({"focalLength": "25"})", "", nullptr, R"(key "focalLength")"},
};

INSTANTIATE_TEST_SUITE_P(Keys, CalibrationRead, testing::ValuesIn(kReadCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Collects the keys in the order the object stores them, which is what the order checks below
// compare.
std::vector<std::string> keys(const Json& object)
{
    std::vector<std::string> out;
    for (auto it = object.begin(); it != object.end(); ++it)
        out.push_back(it.key());
    return out;
}

// The two forms treat an absent pixelPosition differently: toJson leaves the key out and has
// seven, toMap writes it as null between the distance and the roi and has eight. The expected
// order is not alphabetical, so it holds only while Json keeps the order of insertion.
TEST(FactoryCalibration, WrittenFormsAndTheirOrder)
{
    const FactoryCalibration c = FactoryCalibration::fromJson(calibration());
    EXPECT_EQ(keys(c.toJson()), (std::vector<std::string>{"cameraId", "isCalibrated", "ts", "targetModel",
                                                         "actualMeasureDistance", "roi", "focalLength"}));
    const Json map = c.toMap();
    EXPECT_EQ(keys(map), (std::vector<std::string>{"cameraId", "isCalibrated", "ts", "targetModel",
                                                   "actualMeasureDistance", "pixelPosition", "roi", "focalLength"}));
    EXPECT_TRUE(map.at("pixelPosition").is_null());
    EXPECT_TRUE(sameJson(FactoryCalibration::fromJson(c.toJson()).toJson(), c.toJson()));
}

TEST(FactoryCalibration, CopyWithKeepsTheInstrumentsFields)
{
    const FactoryCalibration c = FactoryCalibration::fromJson(calibration(
        R"({"pixelPosition": {"x1": 1, "y1": 2, "r1": 3, "x2": 4, "y2": 5, "r2": 6, "x3": 7, "y3": 8, "r3": 9}})"));
    // Fields not named here stay unset in the argument and keep the values of the original; the
    // distance goes from 20 to 30 and the focal length from 25 to 50.
    const FactoryCalibration copy = c.copyWith({.actualMeasureDistance = 30.0, .focalLength = 50});
    EXPECT_EQ(copy.actualMeasureDistance, 30.0);
    EXPECT_EQ(copy.focalLength, 50);
    EXPECT_EQ(copy.cameraId, 1);
    EXPECT_TRUE(copy.isCalibrated);
    EXPECT_EQ(copy.ts, 1700000000000);
    ASSERT_TRUE(copy.pixelPosition.has_value());
    EXPECT_TRUE(sameJson(copy.pixelPosition->toJson(), c.pixelPosition->toJson()));
    EXPECT_EQ(copy.targetModel, c.targetModel);
}

// Unlike the marks of a calibration, these coordinates must be written with a fraction: 240.0 is
// read, while 240 throws. The other bad inputs have a missing r, a null y and a text for x.
TEST(PixelPosition, NeedsNumbersWrittenAsReals)
{
    const auto p = client::PixelPosition::fromJson(Json::parse(R"({"x": 320.5, "y": 240.0, "r": 3.0})"));
    EXPECT_TRUE(sameJson(p.toJson(), Json::parse(R"({"x": 320.5, "y": 240.0, "r": 3.0})")));
    for (const char* bad : {R"({"x": 320, "y": 240, "r": 3})", R"({"x": 1.0, "y": 2.0})", R"({"x": 1.0, "y": null, "r": 1.0})",
                            R"({"x": "1.0", "y": 2.0, "r": 1.0})"})
        EXPECT_THROW((void)client::PixelPosition::fromJson(Json::parse(bad)), client::JsonError) << bad;
}

}  // namespace
