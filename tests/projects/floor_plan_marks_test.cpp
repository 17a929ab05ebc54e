// The marks of a project's floor plan as the platform stores them: which stored
// positions make a mark, what a device's and a point's marks say when attributes are
// missing, that one bad entity only skips itself, and the fixed order and number of
// requests.

#include "projects/cloud_fixture.h"

#include "view_models/office/floor_plan_marks.h"

#include <cmath>

namespace {

using client::DeviceMarkInfo;
using client::FloorPlanMarkerWithInfo;
using client::Json;
using client::PointMarkInfo;
using projects_test::uuid;

// Every case follows the same path: the constructor stores one project asset, the test ties
// entities to it with contains(), gives them a floorPlanMarker attribute and reads the result
// through load(). Marks are then picked out by position, so the order of the contains() calls
// decides which mark an index means.
class FloorPlanMarks : public projects_test::CloudFixture {
protected:
    FloorPlanMarks() { asset(kProject, "MonitoringProject", QStringLiteral("mp-1"), QStringLiteral("Bridge")); }

    // The relation runs from the project to the entity. The type has to agree with the one passed
    // to serverAttribute for the same id; the asset cases leave it out there.
    void contains(const char* type, const QString& id) { relation("ASSET", kProject, type, id, "Contains"); }

    // Waits for the asynchronous load, so a failure inside it comes out of this call as an
    // exception.
    QList<FloorPlanMarkerWithInfo> load()
    {
        return support::await(client::loadFloorPlanMarks(*client, cloud::AssetId(kProject)));
    }

    // Members are initialised before the constructor body runs, so the id is ready when the body
    // stores the project under it.
    const QString kProject = uuid('a', 1);
    support::LogCapture logs;
};

// One row of the table. The name becomes the suffix of the generated test, so it must be unique
// and made of letters, digits and underscores only.
struct StoredForm {
    const char* name;
    Json value;
    // When true, the value must be an object with numeric x and y, because the test reads both
    // back as doubles.
    bool marked;
};

class StoredForms : public FloorPlanMarks, public testing::WithParamInterface<StoredForm> {};

TEST_P(StoredForms, OnlyAJsonObjectWithNumbersMakesAMark)
{
    const QString point = uuid('b', 1);
    asset(point, "MonitoringPoint", QStringLiteral("pt-1"), QStringLiteral("P1"));
    contains("ASSET", point);
    serverAttribute(point, "floorPlanMarker", GetParam().value);
    const auto marks = load();
    // This stops the test on a wrong count, since marks[0] below would be out of range in an empty
    // list.
    ASSERT_EQ(marks.size(), GetParam().marked ? 1 : 0);
    if (GetParam().marked) {
        EXPECT_EQ(marks[0].marker.id.id(), point);
        // The stored numbers pass through unscaled: {"x": 12.5, "y": 80} gives the point (12.5,
        // 80).
        EXPECT_EQ(marks[0].marker.percent(), QPointF(GetParam().value["x"].get<double>(),
                                                     GetParam().value["y"].get<double>()));
    }
}

// The whole_numbers row shows that integers count as numbers and that a coordinate of 0 is not
// taken for a missing one. The text_holding_json row has the same content as the object row but is
// stored as a string, and it is not parsed a second time.
INSTANTIATE_TEST_SUITE_P(
    Marks, StoredForms,
    testing::Values(StoredForm{"object", Json::parse(R"({"x": 12.5, "y": 80})"), true},
                    StoredForm{"whole_numbers", Json::parse(R"({"x": 0, "y": 100})"), true},
                    StoredForm{"text_holding_json", Json("{\"x\": 12.5, \"y\": 80}"), false},
                    StoredForm{"number", Json(12.5), false},
                    StoredForm{"x_as_text", Json::parse(R"({"x": "12.5", "y": 80})"), false},
                    StoredForm{"y_missing", Json::parse(R"({"x": 12.5})"), false},
                    StoredForm{"array", Json::parse(R"([12.5, 80])"), false}),
    [](const auto& info) { return std::string(info.param.name); });

// The bare device has no descriptive attributes, so its mark is filled from the platform record:
// label as display name, name as device id, type as model. The full device has an attribute for
// each of these, and the attributes win.
TEST_F(FloorPlanMarks, DeviceMarksFallBackOnThePlatformDevice)
{
    const QString bare = uuid('d', 1);
    const QString full = uuid('d', 2);
    Json labelled = Json::object();
    labelled["id"] = support::FakeCloud::entityId(QStringLiteral("DEVICE"), bare);
    labelled["name"] = "SN-0001";
    labelled["type"] = "M7";
    labelled["label"] = "North pier";
    cloud.putDevice(labelled);
    device(full, QStringLiteral("SN-0002"), "M9L");
    // The bare device is related first, which makes it marks[0] below.
    for (const QString& id : {bare, full}) {
        contains("DEVICE", id);
        serverAttribute(id, "floorPlanMarker", Json::parse(R"({"x": 1, "y": 2})"), "DEVICE");
    }
    serverAttribute(bare, "active", "TRUE", "DEVICE");
    serverAttribute(full, "deviceName", "South pier", "DEVICE");
    serverAttribute(full, "deviceId", "WY-42", "DEVICE");
    serverAttribute(full, "model", "T8L", "DEVICE");
    serverAttribute(full, "active", "true", "DEVICE");
    serverAttribute(full, "wyDeviceStatus", " 1 ", "DEVICE");

    const auto marks = load();
    ASSERT_EQ(marks.size(), 2);
    // std::get throws when the variant holds another kind, so this also checks that a device
    // yields device information.
    const auto& first = std::get<DeviceMarkInfo>(marks[0].info);
    EXPECT_EQ(first.deviceName, QStringLiteral("North pier"));
    EXPECT_EQ(first.deviceId, QStringLiteral("SN-0001"));
    EXPECT_EQ(first.model, QStringLiteral("M7"));
    EXPECT_EQ(first.cloudId, bare);
    EXPECT_FALSE(first.active) << "only the text true in lower case counts";
    // No wyDeviceStatus was stored for this device, and a missing status reads as idle.
    EXPECT_EQ(first.wyDeviceStatus, client::WyDeviceStatus::idle);
    const auto& second = std::get<DeviceMarkInfo>(marks[1].info);
    EXPECT_EQ(second.deviceName, QStringLiteral("South pier"));
    EXPECT_EQ(second.deviceId, QStringLiteral("WY-42"));
    EXPECT_EQ(second.model, QStringLiteral("T8L"));
    EXPECT_TRUE(second.active);
    EXPECT_EQ(second.wyDeviceStatus, client::WyDeviceStatus::measuring) << "trimmed";
}

TEST_F(FloorPlanMarks, PointMarksNameTheirBindingWhenThereIsOne)
{
    const QString unbound = uuid('b', 1);
    const QString wholeDevice = uuid('b', 2);
    const QString channel = uuid('b', 3);
    const QString gauge = uuid('d', 1);
    const QString camera = uuid('d', 2);
    asset(unbound, "MonitoringPoint", QStringLiteral("pt-1"), QStringLiteral("Unbound"));
    asset(wholeDevice, "MonitoringPoint", QStringLiteral("pt-2"));
    // An empty label is passed here, while the point above gets no label at all. The first is
    // shown as it is, the second is replaced by the asset's name.
    asset(channel, "MonitoringPoint", QStringLiteral("pt-3"), QString());
    device(gauge, QStringLiteral("  gauge-7 "));
    device(camera, QStringLiteral("SN-9"), "M7");
    // This attribute is preferred to the record's name SN-9. Names are trimmed from either source,
    // as the padded gauge name above shows.
    serverAttribute(camera, "deviceName", " Camera 9 ", "DEVICE");
    for (const QString& id : {unbound, wholeDevice, channel}) {
        contains("ASSET", id);
        serverAttribute(id, "floorPlanMarker", Json::parse(R"({"x": 5, "y": 5})"));
    }
    // A "device" binding covers the whole device and gives no key. A "channel" binding carries
    // one, trimmed from " T1 " to "T1".
    relation("DEVICE", gauge, "ASSET", wholeDevice, "Measures", Json::parse(R"({"device": {"fields": ["rain"]}})"));
    relation("DEVICE", camera, "ASSET", channel, "Measures",
             Json::parse(R"({"channel": {"key": " T1 ", "fields": ["x"]}})"));

    const auto marks = load();
    ASSERT_EQ(marks.size(), 3);
    const auto& none = std::get<PointMarkInfo>(marks[0].info);
    EXPECT_EQ(none.label, QStringLiteral("Unbound"));
    EXPECT_FALSE(none.deviceName);
    EXPECT_FALSE(none.key);
    const auto& whole = std::get<PointMarkInfo>(marks[1].info);
    EXPECT_EQ(whole.label, QStringLiteral("pt-2")) << "no label: the name";
    EXPECT_EQ(whole.deviceName, QStringLiteral("gauge-7"));
    EXPECT_FALSE(whole.key);
    const auto& keyed = std::get<PointMarkInfo>(marks[2].info);
    EXPECT_EQ(keyed.label, QString()) << "an empty label is kept";
    EXPECT_EQ(keyed.deviceName, QStringLiteral("Camera 9"));
    EXPECT_EQ(keyed.key, QStringLiteral("T1"));
}

TEST_F(FloorPlanMarks, ABrokenEntitySkipsOnlyItselfAndOtherKindsHaveNoInfo)
{
    const QString broken = uuid('d', 1);
    const QString good = uuid('d', 2);
    const QString view = uuid('e', 1);
    device(broken, QStringLiteral("SN-1"));
    device(good, QStringLiteral("SN-2"));
    for (const QString& id : {broken, good}) {
        contains("DEVICE", id);
        serverAttribute(id, "floorPlanMarker", Json::parse(R"({"x": 1, "y": 1})"), "DEVICE");
    }
    // A number where text is expected makes this device's information fail. Its position is valid,
    // yet the whole mark is dropped instead of being shown without information.
    serverAttribute(broken, "deviceName", 42, "DEVICE");
    // An entity view is neither a device nor a point, so it keeps its mark but hasInfo() is false.
    contains("ENTITY_VIEW", view);
    serverAttribute(view, "floorPlanMarker", Json::parse(R"({"x": 3, "y": 4})"), "ENTITY_VIEW");

    const auto marks = load();
    ASSERT_EQ(marks.size(), 2);
    EXPECT_EQ(marks[0].marker.id.id(), good);
    EXPECT_EQ(marks[1].marker.id.id(), view);
    EXPECT_FALSE(marks[1].hasInfo());
    EXPECT_TRUE(logs.contains(QStringLiteral("加载点位 %1 失败").arg(broken)));
}

TEST_F(FloorPlanMarks, AFailedListingIsRaised)
{
    // Without the listing there are no entities to skip, so this error reaches the caller, unlike
    // one that belongs to a single entity.
    cloud.failNext("GET", QStringLiteral("/api/relations"), support::FakeCloud::errorReply(500, 2, "down"));
    EXPECT_ANY_THROW(load());
}

TEST_F(FloorPlanMarks, RequestsOneEntityAfterAnotherInRelationOrder)
{
    // N placed devices, M placed points (each bound through a device without a
    // display name), one entity never placed.
    const int devices = 3;
    const int points = 2;
    QStringList order;
    for (int i = 1; i <= devices; ++i) {
        const QString id = uuid('d', i);
        device(id, QStringLiteral("SN-%1").arg(i));
        contains("DEVICE", id);
        serverAttribute(id, "floorPlanMarker", Json::parse(R"({"x": 1, "y": 1})"), "DEVICE");
        order.append(id);
        // Points are slipped in between devices, giving d1, b1, d2, b2, d3, so a loader that
        // grouped its results by kind would fail the order check.
        if (i <= points) {
            const QString point = uuid('b', i);
            asset(point, "MonitoringPoint", QStringLiteral("pt-%1").arg(i));
            contains("ASSET", point);
            serverAttribute(point, "floorPlanMarker", Json::parse(R"({"x": 2, "y": 2})"));
            relation("DEVICE", id, "ASSET", point, "Measures", Json::parse(R"({"device": {"fields": ["a"]}})"));
            order.append(point);
        }
    }
    const QString unplaced = uuid('b', 9);
    asset(unplaced, "MonitoringPoint", QStringLiteral("pt-9"));
    contains("ASSET", unplaced);
    // Emptied here so that the count below covers load() alone, which comes to 1 + 3 * 2 + 2 * 5 +
    // 1 = 18.
    cloud.http().clearRequests();

    const auto marks = load();
    QStringList got;
    for (const auto& mark : marks)
        got.append(mark.marker.id.id());
    EXPECT_EQ(got, order);
    // The listing; per device an attribute and a device read; per point an attribute,
    // an asset and a relation read, the feeding device's name and the device itself;
    // one attribute read for the unplaced one.
    EXPECT_EQ(cloud.http().requests().size(), 1 + devices * 2 + points * 5 + 1);
}

}  // namespace
