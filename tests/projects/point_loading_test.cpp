// Monitoring points and their device bindings, against the fake platform.

#include "projects/cloud_fixture.h"

#include "cloud/error/thingsboard_error.h"
#include "cloud/model/entity_relation.h"
#include "cloud/service/entity_relation_service.h"
#include "services/project/measures_binding.h"
#include "services/project/monitoring_point.h"

namespace {

using client::Json;
using client::MonitoringPoint;
using projects_test::uuid;

// Each case stores assets, attributes and relations in the fake platform and reads them back
// through MonitoringPoint, either one point at a time with load() or as the list of a project.
class PointLoading : public projects_test::CloudFixture {
protected:
    // An empty result means that the id leads to no monitoring point.
    std::optional<MonitoringPoint> load(const QString& id)
    {
        return support::await(MonitoringPoint::loadPoint(cloud::AssetId(id), *client));
    }

    const QString kPoint = uuid('a', 1);
    const QString kDevice = uuid('d', 1);
};

TEST_F(PointLoading, APointReadsItsAssetAndAttributes)
{
    // The stored record is kept because its createdTime is compared with the loaded point at the
    // end.
    client::Json record = asset(kPoint, "MonitoringPoint", QStringLiteral("pt-1"), QStringLiteral("  Crest  "));
    serverAttribute(kPoint, "fields", Json::parse(R"(["dx","dy"])"));
    // No device is stored in this test, so the name can only come from this attribute, trimmed
    // like the label.
    serverAttribute(kPoint, "deviceLabel", " Deck ");
    const auto point = load(kPoint);
    ASSERT_TRUE(point);
    EXPECT_EQ(point->name, QStringLiteral("pt-1"));
    EXPECT_EQ(point->label, QStringLiteral("Crest"));
    EXPECT_EQ(point->fields, (QStringList{QStringLiteral("dx"), QStringLiteral("dy")}));
    EXPECT_EQ(point->deviceName, QStringLiteral("Deck"));
    EXPECT_EQ(point->createdTime, record["createdTime"].get<qint64>());
}

// The asset's type is settled before anything else is read. A wrong type and an unknown id both
// end there with an empty result instead of an exception, and the loop over the requests proves
// that no attribute read followed.
TEST_F(PointLoading, AnAssetOfAnotherTypeGivesNothingAndReadsNoAttribute)
{
    asset(kPoint, "MonitoringProject", QStringLiteral("mp-1"));
    EXPECT_FALSE(load(kPoint));
    EXPECT_FALSE(load(uuid('a', 7))) << "no asset";
    for (const auto& request : cloud.http().requests())
        EXPECT_FALSE(request.path.contains(QStringLiteral("/values/attributes"))) << request.path.toStdString();
}

TEST_F(PointLoading, ABlankLabelFallsBackToTheName)
{
    // The label is trimmed before it is tested, so three spaces count as no label.
    asset(kPoint, "MonitoringPoint", QStringLiteral("pt-1"), QStringLiteral("   "));
    EXPECT_EQ(load(kPoint)->label, QStringLiteral("pt-1"));
}

// The rows walk down the order of sources: deviceLabel (see the first test), deviceName, the
// device named by boundDeviceId, then the device with a Measures relation to the point. A source
// that is blank or leads nowhere passes the turn to the next.
TEST_F(PointLoading, TheDeviceNameComesFromTheFirstSourceThatGivesOne)
{
    // The two devices have different names, so the result tells which source was used.
    device(kDevice, QStringLiteral("WY0101"));
    device(uuid('d', 2), QStringLiteral("RG0202"));
    const std::string bound = client::str(kDevice);
    struct Case {
        const char* what;
        // Writes this row's sources onto a freshly stored point.
        std::function<void(const QString& point)> store;
        std::optional<QString> name;
    };
    // The bound id is accepted as plain text, as an object with an id, and as text holding such an
    // object, with spaces around it trimmed. In the fifth row the id matches no device, and the
    // relation from an asset is passed over because only a device can measure.
    const Case cases[] = {
        {"deviceName over a bound id", [&](const QString& point) {
             serverAttribute(point, "deviceLabel", "  ");
             serverAttribute(point, "deviceName", " Named ");
             serverAttribute(point, "boundDeviceId", bound);
         }, QStringLiteral("Named")},
        {"bound id as text", [&](const QString& point) { serverAttribute(point, "boundDeviceId", " " + bound + " "); },
         QStringLiteral("WY0101")},
        {"bound id as object", [&](const QString& point) {
             serverAttribute(point, "boundDeviceId", Json::parse(R"({"entityType":"DEVICE","id":"  )" + bound + R"( "})"));
         }, QStringLiteral("WY0101")},
        {"bound id as JSON text", [&](const QString& point) {
             serverAttribute(point, "boundDeviceId", R"({"id":")" + bound + R"("})");
         }, QStringLiteral("WY0101")},
        {"unknown bound id, then the measuring device", [&](const QString& point) {
             serverAttribute(point, "boundDeviceId", client::str(uuid('d', 9)));
             relation("ASSET", uuid('a', 99), "ASSET", point, "Measures");
             relation("DEVICE", uuid('d', 2), "ASSET", point, "Measures");
         }, QStringLiteral("RG0202")},
        {"nothing", [](const QString&) {}, std::nullopt},
    };
    int n = 10;
    for (const Case& c : cases) {
        // Each row gets its own point, numbered 11 to 16, so attributes from one row cannot leak
        // into the next.
        const QString point = uuid('a', ++n);
        asset(point, "MonitoringPoint", QStringLiteral("pt-%1").arg(n));
        c.store(point);
        const auto loaded = load(point);
        ASSERT_TRUE(loaded) << c.what;
        EXPECT_EQ(loaded->deviceName, c.name) << c.what;
    }
}

TEST_F(PointLoading, AProjectsPointsAreItsContainedPointAssetsInLabelOrder)
{
    const QString project = uuid('a', 100);
    asset(project, "MonitoringProject", QStringLiteral("mp-1"));
    // The label order is the reverse of the storing order, so an unsorted list would fail.
    asset(uuid('a', 1), "MonitoringPoint", QStringLiteral("pt-1"), QStringLiteral("b point"));
    asset(uuid('a', 2), "MonitoringPoint", QStringLiteral("pt-2"), QStringLiteral("A point"));
    // If the type were not checked, this label would sort ahead of both points.
    asset(uuid('a', 3), "MonitoringProject", QStringLiteral("mp-3"), QStringLiteral("0 not a point"));
    device(kDevice, QStringLiteral("WY0101"));
    // The fourth id has a relation but no asset; it is left out without failing the whole list.
    for (int n : {1, 2, 3, 4})
        relation("ASSET", project, "ASSET", uuid('a', n), "Contains");  // 4 was deleted
    relation("ASSET", project, "DEVICE", kDevice, "Contains");

    const auto points = support::await(MonitoringPoint::loadPointsForProject(cloud::AssetId(project), *client));
    QStringList labels;
    for (const auto& p : points)
        labels << p.label;
    EXPECT_EQ(labels, (QStringList{QStringLiteral("A point"), QStringLiteral("b point")}));

    // A failed listing must be raised, since an empty list would look like a project without
    // points.
    cloud.failNext("GET", QStringLiteral("/api/relations"), support::FakeCloud::errorReply(500, 2, QStringLiteral("x")));
    EXPECT_TRUE(support::failureOf<cloud::ThingsboardError>(
        MonitoringPoint::loadPointsForProject(cloud::AssetId(project), *client)));
}

// Many points of a project name the same device: it is read once, not once a point.
TEST_F(PointLoading, AProjectReadsEachDeviceItsPointsNameOnce)
{
    const QString project = uuid('a', 100);
    asset(project, "MonitoringProject", QStringLiteral("mp-1"));
    device(kDevice, QStringLiteral("WY0101"));
    device(uuid('d', 2), QStringLiteral("RG0202"));
    for (int n = 1; n <= 6; ++n) {
        const QString point = uuid('a', n);
        asset(point, "MonitoringPoint", QStringLiteral("pt-%1").arg(n));
        relation("ASSET", project, "ASSET", point, "Contains");
        // Three bound by id, three through the device measuring them.
        if (n <= 3)
            serverAttribute(point, "boundDeviceId", client::str(kDevice));
        else
            relation("DEVICE", uuid('d', 2), "ASSET", point, "Measures");
    }
    // A point bound to a device that is gone falls back to the measuring one.
    const QString strayed = uuid('a', 7);
    asset(strayed, "MonitoringPoint", QStringLiteral("pt-7"));
    relation("ASSET", project, "ASSET", strayed, "Contains");
    // The missing device also has to be asked for once before the fallback can apply.
    serverAttribute(strayed, "boundDeviceId", client::str(uuid('d', 9)));
    relation("DEVICE", kDevice, "ASSET", strayed, "Measures");

    const auto points = support::await(MonitoringPoint::loadPointsForProject(cloud::AssetId(project), *client));
    ASSERT_EQ(points.size(), 7);
    // The names are compared as text, which works while the numbers have one digit; "pt-10" would
    // sort before "pt-3".
    for (const auto& p : points)
        EXPECT_EQ(p.deviceName, p.name <= QStringLiteral("pt-3") || p.name == QStringLiteral("pt-7")
                                    ? QStringLiteral("WY0101")
                                    : QStringLiteral("RG0202"))
            << p.name.toStdString();
    // Counts device reads by path. Four points lead to kDevice and three to the second device, yet
    // each path may appear only once.
    QMap<QString, int> reads;
    for (const auto& request : cloud.http().requests()) {
        if (request.method == "GET" && request.path.startsWith(QStringLiteral("/api/device/")))
            ++reads[request.path];
    }
    // Comparing the whole map also catches a read of any further device.
    EXPECT_EQ(reads, (QMap<QString, int>{{QStringLiteral("/api/device/") + kDevice, 1},
                                         {QStringLiteral("/api/device/") + uuid('d', 2), 1},
                                         {QStringLiteral("/api/device/") + uuid('d', 9), 1}}));
}

TEST_F(PointLoading, BindingsReadObjectsAndTextsAndSkipOtherSources)
{
    asset(kPoint, "MonitoringPoint", QStringLiteral("pt-1"));
    // Fields given as an object contribute their values, and a repeated value is kept once: dx,
    // dy, dx becomes dx, dy. The numeric key 3 is read as the text "3".
    relation("DEVICE", uuid('d', 1), "ASSET", kPoint, "Measures",
             Json::parse(R"({"channel":{"key":3,"fields":{"dx3d":"dx","dy3d":"dy","dz3d":"dx"}}})"));
    // The whole additional information is stored as text here and still parsed.
    relation("DEVICE", uuid('d', 2), "ASSET", kPoint, "Measures",
             Json(R"({"device":{"fields":["rainfall"]}})"));
    // Here only the channel part is text. It is parsed too, and it takes precedence over the
    // device part beside it.
    relation("DEVICE", uuid('d', 3), "ASSET", kPoint, "Measures",
             Json::parse(R"({"channel":"{\"key\":\"7\",\"fields\":[\"dx\"]}","device":{"fields":["no"]}})"));
    // A relation without additional information still yields a binding, with no fields.
    relation("DEVICE", uuid('d', 4), "ASSET", kPoint, "Measures");
    // The source is an asset, so this fifth relation is skipped and four bindings remain.
    relation("ASSET", uuid('a', 9), "ASSET", kPoint, "Measures", Json::parse(R"({"device":{"fields":["x"]}})"));

    const auto bindings =
        support::await(MonitoringPoint::loadDevicesFormMonitoringPoint(cloud::AssetId(kPoint), *client));
    ASSERT_EQ(bindings.size(), 4);
    EXPECT_EQ(bindings[0].deviceId.id(), uuid('d', 1));
    EXPECT_EQ(bindings[0].key, QStringLiteral("3"));
    EXPECT_EQ(bindings[0].fields, (QStringList{QStringLiteral("dx"), QStringLiteral("dy")}));
    EXPECT_EQ(bindings[1].key, QString());
    EXPECT_EQ(bindings[1].fields, QStringList{QStringLiteral("rainfall")});
    EXPECT_EQ(bindings[2].key, QStringLiteral("7"));
    EXPECT_EQ(bindings[2].fields, QStringList{QStringLiteral("dx")});
    EXPECT_EQ(bindings[3].fields, QStringList());
}

TEST_F(PointLoading, WrittenMeasuresInformationReadsBackUnchanged)
{
    struct Case {
        const char* type;
        client::CoordinateSystem system;
        QString key;
    };
    // Not in alphabetical order, so the comparison also shows that the order of the fields
    // survives.
    const QStringList codes{QStringLiteral("dy"), QStringLiteral("dx")};
    // Every row passes channel "3" when writing. T8L stores it under either coordinate system,
    // while for rain-gauge it is dropped and the key reads back empty.
    for (const Case& c : {Case{"T8L", client::CoordinateSystem::global, QStringLiteral("3")},
                          Case{"T8L", client::CoordinateSystem::local, QStringLiteral("3")},
                          Case{"rain-gauge", client::CoordinateSystem::global, QString()}}) {
        // The device and point are the same on each turn, so a later relation has to take the
        // place of the earlier one for the count to stay at one.
        const QString point = uuid('a', 50);
        asset(point, "MonitoringPoint", QStringLiteral("pt-50"));
        const cloud::EntityRelation written(cloud::DeviceId(kDevice), cloud::AssetId(point), QStringLiteral("Measures"),
                                            cloud::RelationTypeGroup::COMMON,
                                            client::measuresAdditionalInfo(QString::fromLatin1(c.type), c.system,
                                                                           QStringLiteral("3"), codes));
        support::await(client->getEntityRelationService().saveRelation(written));
        const auto bindings =
            support::await(MonitoringPoint::loadDevicesFormMonitoringPoint(cloud::AssetId(point), *client));
        ASSERT_EQ(bindings.size(), 1) << c.type;
        EXPECT_EQ(bindings[0].key, c.key) << c.type;
        EXPECT_EQ(bindings[0].fields, codes) << c.type;
    }
}

}  // namespace
