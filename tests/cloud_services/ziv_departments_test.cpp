/*
 * Tests how department records from the cloud become an ordered list with levels, and how the
 * department that owns an asset or device is found. The tree cases serve a reply, fetch the
 * departments and compare them as short name@level texts; one more test hands records with shared
 * ids straight to the list builder. The owner cases store an asset and a device in the fake cloud,
 * look both up by id and check the requests sent as well as the result. Replies and records must
 * be in place before the call that reads them.
 */
#include "ziv_fixture.h"

#include <QSet>

#include <algorithm>
#include <ostream>

namespace {

using namespace cloud;
using cloud_services_test::kAlarmId;
using cloud_services_test::kAssetId;
using cloud_services_test::kDeviceId;
using cloud_services_test::ZivFixture;
using client::Json;
using support::await;
using support::FakeCloud;

const QString kFindPage = QStringLiteral("ZivAuthDept__findPage");

// "name@level" of each department in list order.
QStringList shape(const QList<ZivDepartment>& list)
{
    QStringList out;
    for (const auto& d : list)
        out << QStringLiteral("%1@%2").arg(d.name).arg(d.level);
    return out;
}

// Splits at blanks, so a department name in the tree table must not contain one; an empty text
// gives an empty list. Decoding as UTF-8 matters for the row that expects Ä.
QStringList words(const char* text) { return QString::fromUtf8(text).split(QLatin1Char(' '), Qt::SkipEmptyParts); }

// ---- the tree list ------------------------------------------------------------------------

struct TreeCase {
    const char* name;
    const char* items;  // the "items" of the reply
    const char* expected;  // "name@level" in order, blank-separated
};

void PrintTo(const TreeCase& c, std::ostream* os) { *os << c.name; }

class DepartmentTree : public ZivFixture, public testing::WithParamInterface<TreeCase> {};

TEST_P(DepartmentTree, Order)
{
    const auto& c = GetParam();
    Json data = Json::object();
    data["items"] = Json::parse(c.items);
    // A total that fits no row: the list has to follow the items and ignore this number.
    data["total"] = 99;
    cloud.serveZiv(kFindPage, FakeCloud::zivOk(data));
    EXPECT_EQ(shape(await(zivServices.ziv.getDepartments())), words(c.expected));
}

// In the first row Alpha is a root, and its children sort as Bb, Bravo because b comes before r.
// Delta names a parent that is not in the list and so becomes a root too. Code unit order gives B
// (0x42), a (0x61), b (0x62), Ä (0xC4), with no regard to language. Self and the pair P and Q
// cannot be reached from a root and drop out. With the repeated id, A lists B, B lists A2 at level
// 2, and the children of "a" are not listed again.
const TreeCase kTrees[] = {
    {"children_sorted_under_parent_orphan_is_root",
     R"([{"id":"d","deptName":"Delta","parentId":"x"},{"id":"b","deptName":"Bravo","parentId":"a"},)"
     R"({"id":"a","deptName":"Alpha"},{"id":"c","deptName":"Bb","parentId":"a"}])",
     "Alpha@0 Bb@1 Bravo@1 Delta@0"},
    {"grandchildren_before_the_next_sibling",
     R"([{"id":"r","deptName":"Root"},{"id":"k2","deptName":"K2","parentId":"r"},)"
     R"({"id":"k1","deptName":"K1","parentId":"r"},{"id":"g","deptName":"G","parentId":"k1"}])",
     "Root@0 K1@1 G@2 K2@1"},
    {"names_compare_by_code_units",
     R"([{"id":"1","deptName":"b"},{"id":"2","deptName":"B"},{"id":"3","deptName":"\u00c4"},{"id":"4","deptName":"a"}])",
     "B@0 a@0 b@0 Ä@0"},
    {"self_parent_and_cycle_left_out",
     R"([{"id":"s","deptName":"Self","parentId":"s"},{"id":"p","deptName":"P","parentId":"q"},)"
     R"({"id":"q","deptName":"Q","parentId":"p"},{"id":"ok","deptName":"Ok"}])",
     "Ok@0"},
    {"blank_parent_is_a_root", R"([{"id":"a","deptName":"A","parentId":"  "},{"id":"b","deptName":"B","parentId":"a"}])",
     "A@0 B@1"},
    {"unreadable_records_dropped",
     R"([7,"x",null,{"id":"","deptName":"NoId"},{"id":"n"},{"id":"z","deptName":"  ","name":"Named"},)"
     R"({"id":" t ","deptName":" Trimmed "},{"id":5,"name":"Numbered"}])",
     "Numbered@0 Trimmed@0"},
    {"name_falls_back_only_when_dept_name_is_absent_or_null",
     R"([{"id":"a","deptName":null,"name":"FromName"},{"id":"b","name":"Only"}])", "FromName@0 Only@0"},
    // A repeated id with a cycle through it would otherwise walk forever.
    {"repeated_id_in_a_cycle_lists_children_once",
     R"([{"id":"a","deptName":"A"},{"id":"b","deptName":"B","parentId":"a"},{"id":"a","deptName":"A2","parentId":"b"}])",
     "A@0 B@1 A2@2"},
};

INSTANTIATE_TEST_SUITE_P(Replies, DepartmentTree, testing::ValuesIn(kTrees),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DepartmentTreeList, RepeatedIdsCannotMultiplyTheList)
{
    // Two departments per level sharing one id, each level's parent the id above:
    // listing each id's children under every holder would double the list per level.
    QList<ZivDepartment> departments;
    // Level 0 has no parent, which gives two roots with the id L0. Doubling at each level would
    // put 2 to the power of 40 entries on the last one; the list must hold just the 40 times 2, or
    // 80, records put in.
    for (int level = 0; level < 40; ++level) {
        for (int copy = 0; copy < 2; ++copy) {
            ZivDepartment d;
            d.id = QStringLiteral("L%1").arg(level);
            d.name = QStringLiteral("L%1-%2").arg(level).arg(copy);
            if (level > 0)
                d.parentId = QStringLiteral("L%1").arg(level - 1);
            departments.append(d);
        }
    }
    const auto list = buildDepartmentTreeList(departments);
    QSet<QString> names;
    int deepest = 0;
    for (const auto& d : list) {
        names.insert(d.name);
        deepest = std::max(deepest, d.level);
    }
    // Size and distinct names are checked together, since the size alone would also match if one
    // record were listed twice and another lost.
    EXPECT_EQ(list.size(), departments.size());
    EXPECT_EQ(names.size(), departments.size());
    // Levels count from 0, so 40 nested levels end at 39.
    EXPECT_EQ(deepest, 39);
}

TEST_F(ZivFixture, DepartmentRepliesWithoutItemsGiveNone)
{
    // A bare array, an items member that is an object, null, and a text. All four give an empty
    // list and no error, unlike the workorder pages, which refuse a reply that is no object.
    for (const char* data : {R"([{"id":"a","deptName":"A"}])", R"({"items":{"id":"a"}})", "null", R"("items")"}) {
        cloud.serveZiv(kFindPage, FakeCloud::zivOk(Json::parse(data)));
        EXPECT_TRUE(await(zivServices.ziv.getDepartments()).isEmpty()) << data;
    }
}

TEST(ZivDepartmentModel, PickerTextAndOwnerOrgNames)
{
    ZivDepartment d;
    d.name = QStringLiteral("Site");
    d.level = 2;
    // Level 2 puts four blanks in front of the name.
    EXPECT_EQ(d.pickerText(), QStringLiteral("    Site"));

    // The same record goes through both readers. fromJson looks at deptName first, and a blank one
    // gives an empty name even though name is filled; fromOwnerOrg looks at name first and finds
    // Named. A parentId of blanks counts as no parent.
    const Json record = Json::parse(R"({"id":"a","deptName":"  ","name":"Named","parentId":" "})");
    EXPECT_EQ(ZivDepartment::fromJson(record).name, QString());
    EXPECT_EQ(ZivDepartment::fromOwnerOrg(record).name, QStringLiteral("Named"));
    EXPECT_EQ(ZivDepartment::fromJson(record).parentId, std::nullopt);
    // The owner reader does fall back to deptName when name is null.
    EXPECT_EQ(ZivDepartment::fromOwnerOrg(Json::parse(R"({"id":"a","name":null,"deptName":"D"})")).name,
              QStringLiteral("D"));
}

// ---- owner departments -------------------------------------------------------------------

struct OwnerCase {
    const char* name;
    const char* ownerOrg;  // JSON text of the member; nullptr: absent
    // An empty optional means that no owner is expected. It is separate from the nullptr of
    // ownerOrg, which leaves the member out of the record.
    std::optional<const char*> expected;  // "id/name"
};

void PrintTo(const OwnerCase& c, std::ostream* os) { *os << c.name; }

class OwnerDepartment : public ZivFixture, public testing::WithParamInterface<OwnerCase> {};

TEST_P(OwnerDepartment, OfAssetAndDevice)
{
    const auto& c = GetParam();
    Json asset = Json::parse(R"({"name":"Bridge 4","type":"project"})");
    asset["id"] = FakeCloud::entityId(QStringLiteral("ASSET"), kAssetId);
    Json device = Json::parse(R"({"name":"M7-1","type":"M7"})");
    device["id"] = FakeCloud::entityId(QStringLiteral("DEVICE"), kDeviceId);
    // Both records get the same member, so asset and device must lead to the same answer.
    if (c.ownerOrg) {
        asset["ownerOrg"] = Json::parse(c.ownerOrg);
        device["ownerOrg"] = Json::parse(c.ownerOrg);
    }
    cloud.putAsset(asset);
    cloud.putDevice(device);
    // Cleared once the records are stored, so the log checked at the end holds just the two
    // lookups.
    cloud.http().clearRequests();

    for (const EntityId& id : {EntityId::fromTypeAndUuid(EntityType::ASSET, kAssetId),
                               EntityId::fromTypeAndUuid(EntityType::DEVICE, kDeviceId)}) {
        const auto owner = await(zivServices.ziv.getEntityOwnerDepartment(id));
        // Presence is compared first and a mismatch ends the test, so the expected text is
        // dereferenced only when there is one.
        ASSERT_EQ(owner.has_value(), c.expected.has_value()) << id.toString().toStdString();
        if (owner) {
            EXPECT_EQ(owner->id + QLatin1Char('/') + owner->name, QString::fromUtf8(*c.expected));
        }
    }
    // One request for each lookup, in loop order, and both go to the info form of the record.
    const auto& requests = cloud.http().requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].path, QStringLiteral("/api/asset/info/") + kAssetId);
    EXPECT_EQ(requests[1].path, QStringLiteral("/api/device/info/") + kDeviceId);
}

// An owner needs an id and a name that is not blank; a record without either gives no owner and no
// error. " Ops " is trimmed to Ops, and deptName counts only when name gives way to it, as with
// null.
const OwnerCase kOwners[] = {
    {"owner_org_read", R"({"id":"dept-1","name":" Ops ","deptName":"ignored"})", "dept-1/Ops"},
    {"dept_name_when_name_is_null", R"({"id":"dept-1","name":null,"deptName":"Ops"})", "dept-1/Ops"},
    {"no_owner_org", nullptr, std::nullopt},
    {"owner_org_not_an_object", R"("dept-1")", std::nullopt},
    {"owner_without_id", R"({"name":"Ops"})", std::nullopt},
    {"owner_with_blank_name", R"({"id":"dept-1","name":"  "})", std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Records, OwnerDepartment, testing::ValuesIn(kOwners),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ZivFixture, OwnerDepartmentOfOtherTypesSendsNothing)
{
    cloud.http().clearRequests();
    // The same uuid does for all three types because no record is looked up: the type alone
    // decides that there is no owner department.
    for (const EntityType type : {EntityType::ALARM, EntityType::USER, EntityType::CUSTOMER}) {
        EXPECT_FALSE(await(zivServices.ziv.getEntityOwnerDepartment(EntityId::fromTypeAndUuid(type, kAlarmId))));
    }
    EXPECT_TRUE(cloud.http().requests().isEmpty());
}

TEST_F(ZivFixture, OwnerDepartmentOfAnUnknownAssetIsTheClientsError)
{
    // No asset is stored under this id. The lookup error is passed on and not turned into an
    // absent owner, so a caller can tell an unknown asset from one without a department.
    const auto failure = support::failureOf<ThingsboardError>(
        zivServices.ziv.getEntityOwnerDepartment(EntityId::fromTypeAndUuid(EntityType::ASSET, kAssetId)));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->errorCode, ThingsBoardErrorCode::itemNotFound);
}

}  // namespace
