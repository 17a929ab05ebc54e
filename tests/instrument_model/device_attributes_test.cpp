/*
 * Checks how a reply with a "client" and a "shared" half becomes one DeviceAttributes value.
 * Reading lays some client fields over the shared set, and the merge cases look at the result
 * through the written form of the shared set. Further tests pin the defaults of a minimal reply,
 * the errors that make the entire read fail, and the written form of the client half. The JSON
 * texts are put together by one helper, and the merge table points into a string built before it.
 */
#include "model/device_attributes.h"

#include "same_json.h"
#include "support/failure_of_call.h"

#include <gtest/gtest.h>

namespace {

using client::DeviceAttributes;
using client::Json;

// One calibration entry as bare JSON text, so that it can be spliced into the list of the shared
// half below.
const char* kCalibration = R"({"cameraId": 0, "isCalibrated": true, "ts": 1, "targetModel": "K6-FW8H360N2Q",
    "actualMeasureDistance": 10, "roi": {"x": 1, "y": 2, "width": 3, "height": 4}})";

// Builds the reply from two JSON texts. Both keys are always present, so cases with a missing or
// null half have to parse a complete reply instead.
Json halves(const char* client, const char* shared)
{
    Json out = Json::object();
    out["client"] = Json::parse(client);
    out["shared"] = Json::parse(shared);
    return out;
}

struct MergeCase {
    const char* name;
    const char* client;
    const char* shared;
    const char* key;       // key of the merged set's written form
    const char* expected;  // its JSON
};

class AttributeMerge : public testing::TestWithParam<MergeCase> {};

// The comparison is by written text, so a value that comes back with another JSON type fails as
// well. A key missing from the written form makes at() throw, which also fails the case.
TEST_P(AttributeMerge, LaysTheClientHalfOverTheSharedSet)
{
    const MergeCase& c = GetParam();
    const Json merged = DeviceAttributes::fromJson(halves(c.client, c.shared)).shared.toJson();
    EXPECT_TRUE(sameJson(merged.at(c.key), Json::parse(c.expected)));
}

// Must stay above kMergeCases: the table stores c_str() pointers into this string, and objects at
// namespace scope in one source file are initialized in the order of their definitions.
const std::string kSharedWithList = std::string(R"({"model": "M7", "deviceName": "old", "signalQuality": "good",
    "sim": "s", "current_fw_version": "0.9", "wyDeviceStatus": "1", "cameraFactoryCalibrations": [)")
    + kCalibration + "]}";

// The fields follow different rules. The model is taken from the client unless it is missing or
// null there, while deviceName and the firmware version become "" when the client lacks them, even
// over a shared "old" or "0.9". For signalQuality null keeps the shared "good", but "" replaces
// it. The client's wyDeviceStatus has no effect: "1" there with an empty shared half still gives
// the default "2".
const MergeCase kMergeCases[] = {
    {"idFromClient", R"({"deviceId": "A1"})", "{}", "wyID", R"("A1")"},
    {"modelFromClient", R"({"deviceId": "A1", "model": "T8L"})", R"({"model": "M7"})", "model", R"("T8L")"},
    // A client half without a model keeps the shared one (blanking it loses the capabilities).
    {"modelKeptWhenClientHasNone", R"({"deviceId": "A1"})", R"({"model": "M7"})", "model", R"("M7")"},
    {"modelKeptWhenClientNull", R"({"deviceId": "A1", "model": null})", R"({"model": "M7"})", "model", R"("M7")"},
    {"nameAlwaysFromClient", R"({"deviceId": "A1"})", kSharedWithList.c_str(), "deviceName", R"("")"},
    {"firmwareAlwaysFromClient", R"({"deviceId": "A1", "current_fw_title": "t"})", kSharedWithList.c_str(),
     "current_fw_version", R"("")"},
    {"emptyClientListReplaces", R"({"deviceId": "A1", "cameraFactoryCalibrations": []})", kSharedWithList.c_str(),
     "cameraFactoryCalibrations", "[]"},
    {"signalNullKeepsShared", R"({"deviceId": "A1", "signalQuality": null})", kSharedWithList.c_str(),
     "signalQuality", R"("good")"},
    {"signalEmptyReplaces", R"({"deviceId": "A1", "signalQuality": ""})", kSharedWithList.c_str(), "signalQuality",
     R"("")"},
    {"simFromClient", R"({"deviceId": "A1", "sim": "new"})", kSharedWithList.c_str(), "sim", R"("new")"},
    {"clientStatusIgnored", R"({"deviceId": "A1", "wyDeviceStatus": "1"})", "{}", "wyDeviceStatus", R"("2")"},
    {"sharedStatusKept", R"({"deviceId": "A1", "wyDeviceStatus": "0"})", kSharedWithList.c_str(), "wyDeviceStatus",
     R"("1")"},
};

INSTANTIATE_TEST_SUITE_P(Fields, AttributeMerge, testing::ValuesIn(kMergeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Counterpart of emptyClientListReplaces: a missing list leaves the one shared entry in place,
// while an empty list clears it. The client half stays unset, so the merge does not copy the
// shared list back into it.
TEST(DeviceAttributes, ClientWithoutListKeepsTheSharedList)
{
    const DeviceAttributes a = DeviceAttributes::fromJson(halves(R"({"deviceId": "A1"})", kSharedWithList.c_str()));
    ASSERT_TRUE(a.shared.cameraFactoryCalibrations.has_value());
    EXPECT_EQ(a.shared.cameraFactoryCalibrations->size(), 1u);
    EXPECT_FALSE(a.client.cameraFactoryCalibrations.has_value());
}

// The expected value is default-constructed with just the id filled in, so comparing the entire
// object also catches a field that the merge changes by accident.
TEST(DeviceAttributes, MinimalReplyGivesDefaults)
{
    const DeviceAttributes a = DeviceAttributes::fromJson(halves(R"({"deviceId": "A1"})", "{}"));
    client::WyDeviceAttribute expected;
    expected.wyID = QStringLiteral("A1");
    EXPECT_EQ(a.shared, expected);
    EXPECT_EQ(a.client.wyDeviceStatus, QStringLiteral("2"));
    EXPECT_EQ(a.client.deviceStatus, QStringLiteral("2"));
}

// The error is a part of the message to look for, not the full text, so a row can pin the type and
// key or the key alone.
struct FailCase {
    const char* name;
    Json input;
    const char* error;
};

class AttributeReplyFailure : public testing::TestWithParam<FailCase> {};

// The failure is asserted before it is dereferenced; if the read succeeds, the test stops there
// instead of reading an empty result.
TEST_P(AttributeReplyFailure, FailsAsAWhole)
{
    const auto failure =
        support::failureOfCall<client::JsonError>([] { (void)DeviceAttributes::fromJson(GetParam().input); });
    ASSERT_TRUE(failure);
    EXPECT_NE(std::string(failure->what()).find(GetParam().error), std::string::npos) << failure->what();
}

// The rows break the reply at different depths: a half, a field of a half, and an entry inside a
// list. In "ispWithoutCamera" a single bad list entry is enough to fail the read, and the message
// names the type of that entry.
INSTANTIATE_TEST_SUITE_P(
    Inputs, AttributeReplyFailure,
    testing::Values(FailCase{"noDeviceId", halves("{}", "{}"), R"(DeviceClientAttributes: missing key "deviceId")"},
                    FailCase{"deviceIdNumber", halves(R"({"deviceId": 1})", "{}"), R"(key "deviceId")"},
                    FailCase{"noShared", Json::parse(R"({"client": {"deviceId": "A"}})"), R"(missing key "shared")"},
                    FailCase{"sharedNull", Json::parse(R"({"client": {"deviceId": "A"}, "shared": null})"), "shared"},
                    FailCase{"clientNotObject", Json::parse(R"({"client": [], "shared": {}})"), R"(key "client")"},
                    FailCase{"sharedBadField", halves(R"({"deviceId": "A"})", R"({"captureNum": "1"})"),
                             R"(WyDeviceAttribute: key "captureNum")"},
                    FailCase{"ispWithoutCamera", halves(R"({"deviceId": "A", "isp": [{}]})", "{}"),
                             R"(DeviceClientIsp: missing key "cameraId")"},
                    FailCase{"rssiNumber", halves(R"({"deviceId": "A", "rssi": -60})", "{}"), R"(key "rssi")"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DeviceClientAttributes, IspDefaultsAndWrittenForm)
{
    const auto c = client::DeviceClientAttributes::fromJson(
        Json::parse(R"({"deviceId": "A1", "rssi": "-60", "isp": [{"cameraId": 0}, {"cameraId": 1.7, "gain": 5}]})"));
    ASSERT_TRUE(c.isp.has_value());
    ASSERT_EQ(c.isp->size(), 2u);
    // The first entry gives just its camera, so 20000 and 1024 are the defaults for expTime and
    // gain. In the second, cameraId 1.7 is cut to 1 and the given gain 5 replaces the default.
    EXPECT_EQ((*c.isp)[0], (client::DeviceClientIsp{0, 20000, 1024}));
    EXPECT_EQ((*c.isp)[1], (client::DeviceClientIsp{1, 20000, 5}));

    const Json written = c.toJson();
    // The input has three keys but twelve are written: unset optional fields appear as null
    // instead of being left out, as the next two checks show.
    EXPECT_EQ(written.size(), 12u);
    EXPECT_EQ(written.at("cameraFactoryCalibrations"), nullptr);
    EXPECT_EQ(written.at("sim"), nullptr);
    EXPECT_EQ(written.at("rssi"), "-60");
    EXPECT_TRUE(sameJson(written.at("isp").at(1), Json::parse(R"({"cameraId": 1, "expTime": 20000, "gain": 5})")));
    // Reading the written form back gives an equal value, so the nulls written for unset fields
    // must be accepted as unset.
    EXPECT_EQ(client::DeviceClientAttributes::fromJson(written), c);
}

}  // namespace
