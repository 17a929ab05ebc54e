// The fusion list as the user sees it: the fusions of the open instrument loaded
// from the platform both ways, the role switch and the search, and the delete,
// calibrate, add and edit actions of its cards.

#include "fusion_fixture.h"

#include "state/wy_device_event.h"
#include "ui/components/elided_label.h"
#include "ui/pages/fusion/fusion_card.h"
#include "ui/pages/fusion/fusion_manage_page.h"
#include "view_models/fusion/fusion_manage_model.h"

#include <QSignalSpy>

namespace fusiontest {
namespace {

using client::FusionItem;
using client::FusionManagePage;
using client::FusionRole;
using client::Json;

// One stored pair with fixed numbers, in which only the target key and the peer field vary.
// "invertXDirection" is left out on purpose for the tests: the loader has to report it as having
// no value rather than as false.
Json pairJson(const char* targetKey, const char* peerXField)
{
    Json pair = Json::parse(R"({"primaryXField": "", "primaryYField": "", "peerYField": "", "c1_t_d": 3,
        "c1_t_h": 0.5, "c2_t_d": 4, "c2_t_h": -1.25, "rotationAxisXAngle": 30, "clockwise": false,
        "switch3DXY": true, "dm_3d_coff": [1, 0, 0, 0, 1, 0]})");
    pair["targetKey"] = targetKey;
    pair["peerXField"] = peerXField;
    return pair;
}

// 12.5 m, 3 m, 2500 ms; pairs A1 (twice), a blank key, A3.
Json recordJson()
{
    Json record{{"c1_c2_d", 12.5}, {"c1_c2_h", 3.0}, {"allowAggWindow", 2500}};
    // The blanks around the keys and fields test trimming. Read back, the pairs are A1 to B1, A1
    // to B2 and A3 to A3, the last because an empty peer field falls back to the pair's own key.
    record["pairs"] = Json::array({pairJson(" A1 ", "B1.dx"), pairJson("A1", " B2.x "), pairJson("  ", "B9.dx"),
                                   pairJson("A3", "")});
    return record;
}

class ListFixture : public FusionFixture {
protected:
    // Runs before the base destructor, so the list is gone before the router and the services it
    // uses.
    ~ListFixture() override { delete list.data(); }

    // A "3D_Fusion" relation; `info` absent leaves out "additionalInfo".
    void relate(const QString& fromType, const QString& fromId, const QString& toType, const QString& toId,
                std::optional<Json> info = std::nullopt)
    {
        Json relation{{"type", "3D_Fusion"}, {"typeGroup", "COMMON"}};
        relation["from"] = support::FakeCloud::entityId(fromType, fromId);
        relation["to"] = support::FakeCloud::entityId(toType, toId);
        // Leaving the key out and storing a JSON null are two different inputs; passing Json()
        // gives the second.
        if (info)
            relation["additionalInfo"] = *info;
        cloud.putRelation(relation);
    }
    // In a relation "from" is the master and "to" the slave, so here the current instrument is the
    // master of `peer`.
    void masterOf(int peer, std::optional<Json> info = std::nullopt)
    {
        relate(QStringLiteral("DEVICE"), kCurrentCloudId, QStringLiteral("DEVICE"), deviceId(peer), std::move(info));
    }
    void slaveOf(int peer, std::optional<Json> info = std::nullopt)
    {
        relate(QStringLiteral("DEVICE"), deviceId(peer), QStringLiteral("DEVICE"), kCurrentCloudId, std::move(info));
    }

    // Pushes the list; it starts its first load. True once that load applied.
    [[nodiscard]] bool openList()
    {
        // The callback stands in for the editor: it records the data it was given and answers
        // editorAnswer at once, so no editor page is shown.
        list = new FusionManagePage(*services, holders.device,
                                    [this](QWidget*, std::optional<client::FusionSaveInitialData> data)
                                        -> QCoro::Task<bool> {
                                        editorOpened.append(std::move(data));
                                        co_return editorAnswer;
                                    });
        // Connected before the push, because the push starts the load and a change signalled
        // earlier would be missed.
        QSignalSpy applied(&list->model(), &client::FusionManageModel::changed);
        client::launch(stage.router->pushPage(list), QStringLiteral("push"));
        return support::waitUntil([&] { return applied.count() > 0; });
    }

    [[nodiscard]] client::FusionManageModel& listModel() { return list->model(); }

    [[nodiscard]] QList<client::FusionCard*> cards() const
    {
        return list ? list->findChildren<client::FusionCard*>() : QList<client::FusionCard*>();
    }
    // Reads the cards as they are, without running the event loop, so a caller that expects a
    // later redraw has to wait first.
    [[nodiscard]] QStringList shownPairs() const
    {
        QStringList out;
        for (auto* card : cards()) {
            out << card->findChild<client::ElidedLabel*>(QStringLiteral("masterName"))->text() + QStringLiteral(" -> ")
                       + card->findChild<client::ElidedLabel*>(QStringLiteral("slaveName"))->text();
        }
        return out;
    }
    // A label the list shows now (a redraw shows new ones from the event loop).
    [[nodiscard]] QString note(const char* name) const
    {
        // Lets a pending redraw finish, so that the label found is the new one. A missing, a
        // hidden and an empty label all give an empty string.
        support::processEvents();
        auto* label = list->findChild<QLabel*>(QString::fromLatin1(name));
        return label && !label->isHidden() ? label->text() : QString();
    }

    void click(const char* name) const
    {
        auto* button = list->findChild<QPushButton*>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        button->click();
        support::processEvents();
    }
    // Taps an action of the card that shows this slave (or master) name.
    void tapOnCard(const QString& name, const char* action) const
    {
        // Takes the first card with a matching label. "pier" stands on each card of the open
        // instrument, so pass the peer's name to reach a certain one.
        for (auto* card : cards()) {
            for (auto* label : card->findChildren<client::ElidedLabel*>()) {
                if (label->text() == name) {
                    card->findChild<QPushButton*>(QString::fromLatin1(action))->click();
                    support::processEvents();
                    // Leaves at once, since the action may have redrawn the list and the card
                    // pointers held by the loops may no longer be valid.
                    return;
                }
            }
        }
        ADD_FAILURE() << "no card shows " << name.toStdString();
    }

    [[nodiscard]] qsizetype relationQueries() const
    {
        // A load that has a cloud id makes two of these queries, one for each way, so 2 means one
        // load and 4 means a reload.
        return cloud.http().requestsTo(QStringLiteral("/api/relations")).size();
    }

    QPointer<FusionManagePage> list;
    QList<std::optional<client::FusionSaveInitialData>> editorOpened;
    bool editorAnswer = false;
};

TEST_F(ListFixture, LoadsBothWaysWithNamesRecordsAndFallbacks)
{
    // The row has to be saved before the list opens, because the load takes the instrument's cloud
    // id and its name "pier" from it.
    saveRow();
    masterOf(2, recordJson());
    relate(QStringLiteral("DEVICE"), kCurrentCloudId, QStringLiteral("ASSET"), QStringLiteral("a-1"), recordJson());
    masterOf(404);                                   // no such device, no info
    masterOf(12, Json(recordJson().dump()));         // info as its JSON text; name lookup fails
    slaveOf(4, Json());                              // null
    slaveOf(6, Json::parse(R"({"c1_c2_h": 1})"));    // unreadable
    slaveOf(8, Json("{oops"));                       // not JSON: left out
    relate(QStringLiteral("ASSET"), QStringLiteral("a-2"), QStringLiteral("DEVICE"), kCurrentCloudId);
    // A failed lookup is not repeated: the count further down still finds one request for this
    // device, and the item stays with a fallback name.
    cloud.failNext("GET", QStringLiteral("/api/device/") + deviceId(12),
                   support::FakeCloud::errorReply(500, 2, QStringLiteral("boom")), 3);
    ASSERT_TRUE(openList());

    const auto& items = listModel().items();
    // Eight relations were stored; the two with an asset at one end and the one whose text is not
    // JSON are left out, which leaves five.
    ASSERT_EQ(items.size(), 5);
    EXPECT_EQ(listModel().currentCloudId(), kCurrentCloudId);
    // The relations where the instrument is master come first, then those where it is slave, each
    // group in the order stored above.
    const QStringList expectedNames{"pier -> dev 002", "pier -> Unknown Device",
                                    "pier -> Unknown Device", "dev 004 -> pier", "dev 006 -> pier"};
    QStringList names;
    for (const FusionItem& item : items)
        names << item.masterName + QStringLiteral(" -> ") + item.slaveName;
    EXPECT_EQ(names, expectedNames);
    // The name is unknown but the id is kept, so the item can still be edited or deleted.
    EXPECT_EQ(items[1].initialData.slaveDeviceId, deviceId(404));
    EXPECT_EQ(items[3].initialData.masterDeviceId, deviceId(4));
    EXPECT_EQ(items[3].initialData.slaveDeviceId, kCurrentCloudId);

    // The record, read from an object and from its text alike.
    for (const int row : {0, 2}) {
        const FusionItem& item = items[row];
        EXPECT_EQ(item.initialData.c1C2D, 12.5);
        EXPECT_EQ(item.initialData.c1C2H, 3.0);
        EXPECT_EQ(item.initialData.allowAggWindow, 2500);
        // The keys shown as tags are trimmed and listed once, although two pairs use A1.
        EXPECT_EQ(item.targetKeys, (QStringList{"A1", "A3"}));
        ASSERT_EQ(item.initialData.pairs.size(), 3) << "the blank key skipped, the repeated one kept";
        const auto& pair = item.initialData.pairs[0];
        EXPECT_EQ(pair.masterTargetId, QStringLiteral("A1"));
        EXPECT_EQ(pair.slaveTargetId, QStringLiteral("B1"));
        // " B2.x " loses its blanks and then its ".x".
        EXPECT_EQ(item.initialData.pairs[1].slaveTargetId, QStringLiteral("B2"));
        EXPECT_EQ(item.initialData.pairs[2].slaveTargetId, QStringLiteral("A3"));
        EXPECT_EQ(pair.c1TD, 3);
        EXPECT_EQ(pair.c2TH, -1.25);
        EXPECT_EQ(pair.rotationAxisXAngle, 30);
        EXPECT_FALSE(pair.clockwise);
        EXPECT_EQ(pair.switch3DXY, std::optional<bool>(true));
        // A missing switch stays without a value, unlike "switch3DXY", which was stored as true.
        EXPECT_EQ(pair.invertXDirection, std::nullopt);
        EXPECT_EQ(pair.dm3dCoff, (QList<double>{1, 0, 0, 0, 1, 0}));
    }
    // Absent, null and unreadable: the defaults and no pairs.
    for (const int row : {1, 3, 4}) {
        // Row 4 had "c1_c2_h" set to 1 but lacked the rest, and still reads 0: a record is taken
        // whole or not at all.
        const auto& data = items[row].initialData;
        EXPECT_EQ(data.c1C2D, 0);
        EXPECT_EQ(data.c1C2H, 0);
        EXPECT_EQ(data.allowAggWindow, 3000);
        EXPECT_TRUE(data.pairs.isEmpty());
        EXPECT_TRUE(items[row].targetKeys.isEmpty());
    }
    // Only d-006, on the slave side, has a record that fails to read; a missing or null record is
    // not logged as a failure.
    EXPECT_TRUE(logs.contains(QStringLiteral("解析融合配置失败(slave): ")));
    EXPECT_FALSE(logs.contains(QStringLiteral("解析融合配置失败(master)")));
    EXPECT_TRUE(logs.contains(QStringLiteral("加载融合设备 d-012 失败: ")));
    EXPECT_TRUE(logs.contains(QStringLiteral("Relation left out, its additionalInfo does not read")));

    // One query each way; one lookup per device peer, none for the assets.
    EXPECT_EQ(relationQueries(), 2);
    for (const char* peer : {"d-002", "d-404", "d-012", "d-004", "d-006"})
        EXPECT_EQ(cloud.http().requestsTo(QStringLiteral("/api/device/") + QString::fromLatin1(peer)).size(), 1) << peer;
    EXPECT_TRUE(cloud.http().requestsTo(QStringLiteral("/api/device/a-1")).isEmpty());
    // Its relation was dropped for the unreadable text before any name was looked up.
    EXPECT_TRUE(cloud.http().requestsTo(QStringLiteral("/api/device/") + deviceId(8)).isEmpty());

    // On screen: the master side first, the card's numbers without trailing zeros.
    EXPECT_EQ(shownPairs(), expectedNames.mid(0, 3));
    QStringList facts;
    for (auto* label : cards().first()->findChildren<QLabel*>(QStringLiteral("fact")))
        facts << label->text();
    EXPECT_EQ(facts, (QStringList{"Device distance: 12.5m", "Device height difference: 3m", "Aggregation window: 2500 ms"}));
    QStringList tags;
    for (auto* label : cards().first()->findChildren<QLabel*>(QStringLiteral("targetTag")))
        tags << label->text();
    EXPECT_EQ(tags, (QStringList{"A1", "A3"}));
    EXPECT_EQ(note("noMore"), QStringLiteral("-- No more --"));
    // Failed lookups and unreadable records go to the log and do not disturb the user.
    EXPECT_EQ(toast(), QString());
}

// Role and search only filter what was loaded: no request.
TEST_F(ListFixture, RoleAndSearchFilterWithoutRequests)
{
    saveRow();
    masterOf(2);
    masterOf(3);
    slaveOf(5);
    ASSERT_TRUE(openList());
    // Counted after the first load, so any request from the steps below would show as a
    // difference.
    const auto before = cloud.http().requests().size();
    auto* search = list->findChild<QLineEdit*>(QStringLiteral("search"));
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->placeholderText(), QStringLiteral("Search device name or UUID"));

    struct Step {
        const char* role;
        const char* search;
        QStringList shown;
    };
    // Search ignores case and outer blanks and looks at names and ids on both sides: "C-CURR"
    // finds both rows through the instrument's own id "c-current", and a search of blanks filters
    // nothing.
    const QList<Step> steps{
        {"asMaster", "", {"pier -> dev 002", "pier -> Dev 003"}},
        {"asMaster", "DEV 003", {"pier -> Dev 003"}},
        {"asMaster", "d-002", {"pier -> dev 002"}},
        {"asMaster", "C-CURR", {"pier -> dev 002", "pier -> Dev 003"}},
        {"asMaster", "   ", {"pier -> dev 002", "pier -> Dev 003"}},
        {"asSlave", "   ", {"Dev 005 -> pier"}},
        {"asSlave", "PIER", {"Dev 005 -> pier"}},
        {"asSlave", "dev 002", {}},
    };
    for (const Step& step : steps) {
        // The text of the previous step is still in the field at this point. From the fifth step
        // to the sixth it does not change at all, so there the role switch alone has to redraw the
        // list.
        click(step.role);
        search->setText(QString::fromLatin1(step.search));
        EXPECT_EQ(shownPairs(), step.shown) << step.role << " '" << step.search << "'";
        // The two notes exclude each other: the empty text appears without cards, the end mark
        // only below some.
        EXPECT_EQ(note("emptyText"), step.shown.isEmpty() ? QStringLiteral("No matching fusion configs") : QString());
        EXPECT_EQ(note("noMore"), step.shown.isEmpty() ? QString() : QStringLiteral("-- No more --"));
    }
    EXPECT_EQ(cloud.http().requests().size(), before);
}

TEST(FusionFilter, RoleThenSearchOverBothNamesAndIds)
{
    const auto item = [](const char* master, const char* masterId, const char* slave, const char* slaveId) {
        FusionItem out;
        out.masterName = QString::fromUtf8(master);
        out.slaveName = QString::fromUtf8(slave);
        out.initialData.masterDeviceId = QString::fromLatin1(masterId);
        out.initialData.slaveDeviceId = QString::fromLatin1(slaveId);
        return out;
    };
    // The instrument is "ME": master in the first item and slave in the second. The third has a
    // trailing blank in its master id and belongs to neither role, because ids are compared
    // exactly.
    const QList<FusionItem> items{item("Pier", "ME", "North", "AB-1"), item("South", "CD-2", "Pier", "ME"),
                                  item("Pier", "ME ", "West", "EF-3")};
    struct Case {
        FusionRole role;
        const char* search;
        QStringList slaveIds;
    };
    // The role is applied before the search. "south" finds nothing for the master, although the
    // second item carries that name, and "  PIER " gives only the first item, although the second
    // also shows "Pier".
    const QList<Case> cases{
        {FusionRole::master, "", {"AB-1"}},  // "ME " is not the id
        {FusionRole::master, "north", {"AB-1"}},
        {FusionRole::master, "ab-", {"AB-1"}},
        {FusionRole::master, "  PIER ", {"AB-1"}},
        {FusionRole::master, "south", {}},
        {FusionRole::slave, "", {"ME"}},
        {FusionRole::slave, "cd-2", {"ME"}},
        {FusionRole::slave, "sOuTh", {"ME"}},
        {FusionRole::slave, "north", {}},
    };
    for (const Case& c : cases) {
        QStringList got;
        for (const FusionItem& shown : client::filterFusionItems(items, QStringLiteral("ME"), c.role,
                                                                 QString::fromLatin1(c.search)))
            got << shown.initialData.slaveDeviceId;
        EXPECT_EQ(got, c.slaveIds) << c.search;
    }
}

TEST(FusionPeerTargetKey, TheSlaveTargetOfAPair)
{
    struct Case {
        const char* field;
        const char* expected;
    };
    // One ending of .dx, .dy, .x or .y is removed, in lower case only and only once, so "B.dx.dx"
    // keeps "B.dx". Blanks are trimmed before and after that, as "B7 .dx" shows. An ending with
    // nothing before it is kept as it is, and a blank field gives the pair's own key, here A1.
    const Case cases[] = {
        {"B7.dx", "B7"},  {" B7.dy ", "B7"}, {"B7 .dx", "B7"}, {"B7.x", "B7"}, {"B7.y", "B7"},
        {"B7", "B7"},     {" B7.z ", "B7.z"}, {"", "A1"},       {"   ", "A1"}, {".dx", ".dx"},
        {" .dy", ".dy"},  {".x", ".x"},       {"B7.DX", "B7.DX"}, {"B.dx.dx", "B.dx"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(client::parsePeerTargetKey(QString::fromLatin1(c.field), QStringLiteral("A1")),
                  QString::fromLatin1(c.expected))
            << "'" << c.field << "'";
}

struct EmptyCase {
    const char* name;
    bool saved;
    // No value stores a row without a cloud id; it is not looked at when no row is saved.
    std::optional<QString> savedUuid;
    bool queryFails;
    // Relation queries expected: none without a usable cloud id, otherwise one for each way.
    qsizetype queries;
};

class EmptyList : public ListFixture, public testing::WithParamInterface<EmptyCase> {};

TEST_P(EmptyList, ShowsTheEmptyTextAndNoMessage)
{
    if (GetParam().saved)
        saveRow(GetParam().savedUuid);
    // The platform does hold a relation, so an empty list can only come from the missing id or the
    // failed query.
    masterOf(2);
    if (GetParam().queryFails)
        cloud.failNext("GET", QStringLiteral("/api/relations"),
                       support::FakeCloud::errorReply(500, 2, QStringLiteral("down")), 2);
    ASSERT_TRUE(openList());
    EXPECT_TRUE(listModel().items().isEmpty());
    // Empty in the failing case too, although the row names a cloud device: a load that fails does
    // not publish the id it used.
    EXPECT_EQ(listModel().currentCloudId(), QString());
    EXPECT_EQ(note("emptyText"), QStringLiteral("No matching fusion configs"));
    EXPECT_EQ(relationQueries(), GetParam().queries);
    // The log entry appears only for a failed query; a missing or blank cloud id is a normal state
    // and passes silently.
    EXPECT_EQ(logs.contains(QStringLiteral("加载融合配置失败: ")), GetParam().queryFails);
    EXPECT_EQ(toast(), QString());
    click("asSlave");
    EXPECT_EQ(note("emptyText"), QStringLiteral("No matching fusion configs"));
}

// The last argument turns each row's name into the test's name, so names must be unique and made
// of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Rows, EmptyList,
                         testing::Values(EmptyCase{"noSavedRow", false, std::nullopt, false, 0},
                                         EmptyCase{"noCloudId", true, std::nullopt, false, 0},
                                         EmptyCase{"blankCloudId", true, QStringLiteral("  "), false, 0},
                                         EmptyCase{"queryFails", true, kCurrentCloudId, true, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ListFixture, HeaderNamesTheInstrumentAndFollowsItsState)
{
    saveRow();
    ASSERT_TRUE(openList());
    auto* header = list->findChild<QLabel*>(QStringLiteral("headerName"));
    ASSERT_NE(header, nullptr);
    // Before any attribute arrives, the header shows the device id.
    EXPECT_EQ(header->text(), kDeviceId);
    client::WyDeviceAttribute attribute;
    attribute.model = QStringLiteral("M7");
    attribute.deviceName = QStringLiteral("North pier");
    holders.device.add(client::UpdateDeviceAttributes{attribute});
    // The event is handled later by the event loop, so the new text is awaited rather than read at
    // once.
    ASSERT_TRUE(support::waitUntil([&] { return header->text() == QStringLiteral("North pier"); }));
    // An empty name brings back the id, not a blank header.
    attribute.deviceName.clear();
    holders.device.add(client::UpdateDeviceAttributes{attribute});
    ASSERT_TRUE(support::waitUntil([&] { return header->text() == kDeviceId; }));
}

struct ActionCase {
    const char* name;
    // When set, it replaces the platform's answer to the action's one request.
    std::optional<support::FakeResponse> reply;  // none: the fake's own
    // Only the beginning is compared, because the detail after "Delete failed: " on a dropped
    // connection is not fixed here.
    const char* toast;   // what the toast begins with
    bool reloads;
};

class Delete : public ListFixture, public testing::WithParamInterface<ActionCase> {};

TEST_P(Delete, AsksThenDeletesMasterToSlaveAndReloadsOnSuccess)
{
    saveRow();
    // Two relations, one in each role: the slave one is deleted, and the other shows that the
    // reload really read the platform again.
    slaveOf(3);
    masterOf(2);
    ASSERT_TRUE(openList());
    click("asSlave");
    dialogs.confirmAnswer = true;
    const QString path = QStringLiteral("/api/relation");
    // Set up after the list has loaded and before the tap that sends the request.
    if (GetParam().reply)
        cloud.failNext("DELETE", path, *GetParam().reply);
    tapOnCard(QStringLiteral("Dev 003"), "delete");
    ASSERT_EQ(dialogs.confirms.size(), 1);
    EXPECT_EQ(dialogs.confirms[0].title, QStringLiteral("Delete this fusion relation?"));
    EXPECT_EQ(dialogs.confirms[0].message, QStringLiteral("Delete fusion relation \"Dev 003 -> pier\"?"));
    EXPECT_TRUE(dialogs.confirms[0].danger);
    ASSERT_TRUE(support::waitUntil([&] { return !toast().isEmpty(); }));
    EXPECT_TRUE(toast().startsWith(QString::fromUtf8(GetParam().toast))) << toast().toStdString();

    const auto deletes = requests("DELETE", path);
    ASSERT_EQ(deletes.size(), 1);
    // The peer is the master here, so it is "from" even though the delete was started on the slave
    // side.
    EXPECT_EQ(deletes[0].query.queryItemValue(QStringLiteral("fromId")), deviceId(3));
    EXPECT_EQ(deletes[0].query.queryItemValue(QStringLiteral("toId")), kCurrentCloudId);
    EXPECT_EQ(deletes[0].query.queryItemValue(QStringLiteral("relationType")), QStringLiteral("3D_Fusion"));
    if (GetParam().reloads) {
        ASSERT_TRUE(support::waitUntil([&] { return listModel().items().size() == 1; }));
        // Two queries from the first load and two from the reload.
        EXPECT_EQ(relationQueries(), 4);
        // The relation left over has the instrument as master, and the list is still in the slave
        // role, so no card is shown.
        EXPECT_EQ(shownPairs(), QStringList());
        EXPECT_EQ(note("emptyText"), QStringLiteral("No matching fusion configs"));
    } else {
        // Gives an unwanted reload the chance to start before the queries are counted.
        support::processEvents();
        EXPECT_EQ(relationQueries(), 2);
        EXPECT_EQ(shownPairs(), QStringList{"Dev 003 -> pier"});
        EXPECT_TRUE(logs.contains(QStringLiteral("删除融合关系失败(master=d-003, slave=c-current): ")));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, Delete,
    testing::Values(ActionCase{"deleted", std::nullopt, "Deleted successfully", true},
                    ActionCase{"refused", support::FakeCloud::errorReply(500, 2, QStringLiteral("storage down")),
                               "Delete failed: storage down", false},
                    ActionCase{"dropped", support::FakeResponse::drop(), "Delete failed: ", false}),
    [](const auto& info) { return std::string(info.param.name); });

class Calibrate : public ListFixture, public testing::WithParamInterface<ActionCase> {};

// From the slave side too, the value goes to the fusion's master.
TEST_P(Calibrate, SendsTheValueToTheMaster)
{
    saveRow();
    slaveOf(3);
    ASSERT_TRUE(openList());
    click("asSlave");
    dialogs.confirmAnswer = true;
    // The path names d-003, the peer, and not the open instrument, which is the slave in this
    // fusion.
    const QString path = QStringLiteral("/api/plugins/telemetry/DEVICE/d-003/timeseries/ANY");
    if (GetParam().reply)
        cloud.failNext("POST", path, *GetParam().reply);
    tapOnCard(QStringLiteral("Dev 003"), "calibrate");
    ASSERT_EQ(dialogs.confirms.size(), 1);
    EXPECT_EQ(dialogs.confirms[0].title, QStringLiteral("Confirm Calibration?"));
    EXPECT_EQ(dialogs.confirms[0].message, QStringLiteral("All fusion pairs for this device will be recalibrated. Continue?"));
    EXPECT_FALSE(dialogs.confirms[0].danger);
    ASSERT_TRUE(support::waitUntil([&] { return !toast().isEmpty(); }));
    EXPECT_TRUE(toast().startsWith(QString::fromUtf8(GetParam().toast))) << toast().toStdString();
    const auto posts = requests("POST", path);
    // One request in the failing rows too: a command that was refused or lost is not sent again.
    ASSERT_EQ(posts.size(), 1);
    EXPECT_EQ(posts[0].json(), Json::parse(R"({"calibrate3D": true})"));
    EXPECT_TRUE(requests("POST", QStringLiteral("/api/plugins/telemetry/DEVICE/c-current/timeseries/ANY")).isEmpty());
    EXPECT_EQ(relationQueries(), 2) << "no reload";
}

// Both failures give the same text; the platform's own message "down" is not passed on, while a
// refused delete does show it.
INSTANTIATE_TEST_SUITE_P(
    Rows, Calibrate,
    testing::Values(ActionCase{"sent", std::nullopt, "Calibration command sent", false},
                    ActionCase{"refused", support::FakeCloud::errorReply(500, 2, QStringLiteral("down")),
                               "Calibration failed: command send failed", false},
                    ActionCase{"dropped", support::FakeResponse::drop(), "Calibration failed: command send failed",
                               false}),
    [](const auto& info) { return std::string(info.param.name); });

// Declined questions do nothing; a blank id stops before any request.
TEST_F(ListFixture, DeclinedOrBlankIdsSendNothing)
{
    saveRow();
    masterOf(2);
    // A master id made of blanks still gives an item. It comes second, after the master side, and
    // its name falls back to "Unknown Device".
    relate(QStringLiteral("DEVICE"), QStringLiteral("  "), QStringLiteral("DEVICE"), kCurrentCloudId);
    ASSERT_TRUE(openList());
    ASSERT_EQ(listModel().items().size(), 2);
    EXPECT_EQ(listModel().items()[1].masterName, QStringLiteral("Unknown Device"));
    const auto before = cloud.http().requests().size();

    dialogs.confirmAnswer = false;
    tapOnCard(QStringLiteral("dev 002"), "delete");
    tapOnCard(QStringLiteral("dev 002"), "calibrate");
    // Both actions asked, and after the two refusals neither a toast nor a request follows.
    EXPECT_EQ(dialogs.confirms.size(), 2);
    EXPECT_EQ(toast(), QString());

    click("asSlave");
    dialogs.confirmAnswer = true;
    // Calibrate checks the id before it asks, so the count of questions stays at 2; delete below
    // asks first and checks after the answer, so it rises to 3.
    tapOnCard(QStringLiteral("Unknown Device"), "calibrate");
    EXPECT_EQ(toast(), QStringLiteral("Master device UUID is empty. Cannot calibrate."));
    EXPECT_EQ(dialogs.confirms.size(), 2) << "no question first";
    tapOnCard(QStringLiteral("Unknown Device"), "delete");
    ASSERT_EQ(dialogs.confirms.size(), 3);
    EXPECT_EQ(toast(), QStringLiteral("Device UUID is empty. Cannot delete relation."));
    EXPECT_EQ(cloud.http().requests().size(), before);
}

// Add and edit open the editor; only a save (true) reloads.
TEST_F(ListFixture, EditorResultsDecideTheReload)
{
    saveRow();
    masterOf(2, recordJson());
    ASSERT_TRUE(openList());
    click("addFusion");
    ASSERT_EQ(editorOpened.size(), 1);
    // Adding passes no initial data, while editing passes the data of the tapped item.
    EXPECT_EQ(editorOpened[0], std::nullopt);
    tapOnCard(QStringLiteral("dev 002"), "edit");
    ASSERT_EQ(editorOpened.size(), 2);
    ASSERT_TRUE(editorOpened[1].has_value());
    EXPECT_EQ(*editorOpened[1], listModel().items()[0].initialData);
    // The editor answered false both times; running the events lets a mistaken reload show up in
    // the count.
    support::processEvents();
    EXPECT_EQ(relationQueries(), 2);

    editorAnswer = true;
    // Stored on the platform only, so the item appears in the list only if the save causes a
    // reload.
    masterOf(5);
    tapOnCard(QStringLiteral("dev 002"), "edit");
    ASSERT_TRUE(support::waitUntil([&] { return listModel().items().size() == 2; }));
    EXPECT_EQ(relationQueries(), 4);
}

// A slow load started before a delete must not bring back the list from before it.
TEST_F(ListFixture, OnlyTheNewestLoadApplies)
{
    saveRow();
    masterOf(2);
    masterOf(4);
    // Captured by reference and read at each query, so the test can switch between held and
    // immediate replies while the list is running.
    bool hold = false;
    cloud.serve("GET", QStringLiteral("/api/relations"), [&](const support::RecordedRequest& request) {
        const QString from = request.query.queryItemValue(QStringLiteral("fromId"));
        Json out = Json::array();
        // The reply is built when the query arrives, so a held one keeps the relations of that
        // moment, here the two from before the delete. A query by "toId" has no "fromId" and gets
        // an empty array.
        for (const Json& relation : cloud.relations()) {
            if (!from.isEmpty() && relation["from"]["id"] == client::str(from))
                out.push_back(relation);
        }
        const auto reply = support::FakeResponse::json(out);
        return hold ? reply.held() : reply;
    });
    ASSERT_TRUE(openList());
    ASSERT_EQ(listModel().items().size(), 2);

    hold = true;
    editorAnswer = true;
    click("addFusion");  // saved: a reload, held at the platform
    // Both queries of the reload are now waiting, which makes it the older load once the delete
    // starts its own.
    ASSERT_TRUE(support::waitUntil([&] { return cloud.http().heldCount() == 2; }));
    // The delete's reload must be answered at once, or it would be stuck behind the same hold.
    hold = false;
    dialogs.confirmAnswer = true;
    tapOnCard(QStringLiteral("dev 002"), "delete");
    // The newer load has applied: only d-004 is left.
    ASSERT_TRUE(support::waitUntil([&] { return listModel().items().size() == 1; }));

    cloud.http().releaseHeld();
    const QString lastPeer = QStringLiteral("/api/device/") + deviceId(4);
    // d-004 is looked up once by the first load, once by the reload after the delete and once by
    // the released load. The third lookup shows that the old load got past its relations and was
    // not merely still waiting.
    ASSERT_TRUE(support::waitUntil([&] { return cloud.http().requestsTo(lastPeer).size() == 3; }));
    // Time for the old load to finish; if its result were applied, the list would go back to two
    // items.
    support::processEvents(20);
    ASSERT_EQ(listModel().items().size(), 1);
    EXPECT_EQ(listModel().items()[0].slaveName, deviceName(4));
    EXPECT_EQ(shownPairs(), QStringList{"pier -> dev 004"});
}

}  // namespace
}  // namespace fusiontest
