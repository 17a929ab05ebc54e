// The device binding page driven as a user does: the device types from the
// dictionary, the paged device list, the marker placed on the plan, and the bind
// with its refusals.

#include "project_pages/pages_fixture.h"

#include "base/async.h"
#include "ui/components/app_bar.h"
#include "ui/pages/project/device_bind_page.h"
#include "ui/pages/project/floor_plan_box.h"

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

using client::DeviceBindPage;
using client::Json;
using project_pages_test::uuid;

// Device lists are requested here by POST. Tests use the path both to queue replies and to count
// the requests sent.
const QString kQueryPath = QStringLiteral("/api/entitiesQuery/find");

QByteArray png(int width, int height)
{
    return project_pages_test::png(width, height, Qt::darkCyan);
}

// A query page as the platform answers it, one row per name.
support::FakeResponse devicePage(const QStringList& names, bool hasNext = false)
{
    Json rows = Json::array();
    // Starts at 900 so that the ids of canned rows, from 901 up, do not meet the numbers given to
    // devices stored in the cloud.
    int n = 900;
    for (const QString& name : names) {
        Json row = Json::object();
        row["entityId"] = support::FakeCloud::entityId(QStringLiteral("DEVICE"), uuid('d', ++n));
        row["latest"]["ENTITY_FIELD"]["name"] = Json{{"ts", 0}, {"value", client::str(name)}};
        row["timeseries"] = Json::object();
        rows.push_back(std::move(row));
    }
    Json page = Json::object();
    page["data"] = rows;
    // The totals describe this one page whatever the caller asks for. Whether more pages follow is
    // told by hasNext alone.
    page["totalPages"] = 1;
    page["totalElements"] = rows.size();
    page["hasNext"] = hasNext;
    return support::FakeResponse::json(page);
}

// Each test fills the cloud first, then calls open(), then uses the pick and bind helpers, which
// act on the page that open() stored.
class DeviceBinding : public project_pages_test::PagesFixture {
protected:
    DeviceBinding()
    {
        projectId = project(1, QStringLiteral("North"));
        info = client::ProjectInfo{cloud::AssetId(projectId), QStringLiteral("North")};
    }

    // Stores the dictionary as an asset with its code and options as attributes, then has the
    // client load it. The load comes last because it has to find both attributes in place.
    void dictionary(const char* options)
    {
        Json asset = Json::object();
        asset["name"] = "metrics";
        asset["type"] = "SysDict";
        const Json stored = cloud.putAsset(asset);
        const QString id = client::qs(stored["id"]["id"].get<std::string>());
        attribute(id, "dictCode", "monitoring-metric");
        attribute(id, "dictOptions", options);
        (void)support::await(services->tbClient().loadSysDictionaries());
    }

    // The usual dictionary: "GNSS", "T8L" and "wy" (rows 0, 1, 2).
    void usualTypes()
    {
        // The lists "wy, T8L" and "wy,GNSS" give GNSS, T8L and wy once trimmed, merged and sorted,
        // with capitals ahead of small letters. The entry with enabled 0 still contributes its
        // types, and the one without metadata contributes none.
        dictionary(R"([{"code":"dx","enabled":1,"metadata":{"unit":"mm","deviceTypes":"wy, T8L"}},)"
                   R"({"code":"dy","enabled":0,"metadata":{"unit":"mm","deviceTypes":"wy,GNSS"}},{"code":"rain"}])");
    }

    // Puts the device on the platform without relating it to any project, so tests can count
    // relations from zero. The returned id is the one written into the record.
    QString device(int n, const QString& name, const char* type)
    {
        Json record = Json::object();
        record["id"] = support::FakeCloud::entityId(QStringLiteral("DEVICE"), uuid('d', n));
        record["name"] = client::str(name);
        record["type"] = type;
        cloud.putDevice(record);
        return uuid('d', n);
    }

    // Has to be called before open(), which hands the project info to the page. The stated size is
    // the image's real size, so the expected shape of the picture follows from the arguments.
    void withPlan(int width, int height)
    {
        const Json image = cloud.putImage(QStringLiteral("plan.png"), png(width, height));
        client::FloorPlan plan;
        plan.publicLink = client::qs(image["publicLink"].get<std::string>());
        plan.imageWidth = width;
        plan.imageHeight = height;
        info.floorPlans = QList<client::FloorPlan>{plan};
    }

    // The window owns the page, and the member pointer is only a handle for the helpers. No load
    // is awaited, since the devices are queried once a type is picked.
    DeviceBindPage& open()
    {
        page = new DeviceBindPage(*services, info, &window);
        page->resize(window.size());
        page->show();
        support::processEvents();
        return *page;
    }

    // Picks the type at `row` and, unless told not to, waits for its devices.
    void pickType(int row, bool wait = true)
    {
        // The row the fake picker will choose, set before the click because the picker is answered
        // while the click's action runs.
        dialogs.rowAnswer = row;
        QTest::mouseClick(page->typeSelector(), Qt::LeftButton);
        if (wait)
            EXPECT_TRUE(support::waitUntil([this] { return !page->isLoadingDevices(); }));
    }

    // Does not wait for a device load, so it can also be used to press the selector while the list
    // is loading and see the refusal.
    void pickDevice(int row)
    {
        dialogs.rowAnswer = row;
        QTest::mouseClick(page->deviceSelector(), Qt::LeftButton);
        support::processEvents();
    }

    QStringList deviceNames() const
    {
        QStringList names;
        for (const auto& d : page->devices())
            names << d.name;
        return names;
    }

    void bind(bool confirm = true)
    {
        dialogs.confirmAnswer = confirm;
        QTest::mouseClick(page->bindButton(), Qt::LeftButton);
        // The result is ignored because a bind that is refused or declined may be over already, in
        // which case the condition holds at once.
        support::waitUntil([this] { return !page->isBinding(); });
        support::processEvents();
    }

    // The path of the attribute write, used to refuse it, to count it, and to show that it was not
    // sent.
    QString markerPath(const QString& id) const
    {
        return QStringLiteral("/api/plugins/telemetry/DEVICE/%1/attributes/SERVER_SCOPE").arg(id);
    }

    // Counts Contains relations to the device from any project, so a device held by two projects
    // gives 2.
    int containsRelations(const QString& to) const
    {
        int n = 0;
        for (const Json& r : cloud.relations())
            n += r["to"].value("id", "") == client::str(to) && r.value("type", "") == "Contains";
        return n;
    }

    QString projectId;
    // An empty placeholder, replaced in the constructor body once the project has been created and
    // its id is known.
    client::ProjectInfo info{cloud::AssetId(QString()), QString()};
    // Null until open() has run, so the helpers that use the page must come after it.
    DeviceBindPage* page = nullptr;
};

// Before anything is picked, the marker stands at (10, 10), both selectors show their prompt, and
// the box reports the empty state because the project has no plan.
TEST_F(DeviceBinding, StartsEmptyWithEveryMetricDeviceTypeOnceInOrder)
{
    usualTypes();
    open();
    EXPECT_EQ(page->appBar()->title(), QStringLiteral("Bound Device"));
    EXPECT_EQ(page->mapHeader()->text(), QStringLiteral("Marker Map (X:10.00 Y:10.00)"));
    EXPECT_EQ(page->deviceTypes(), (QStringList{"GNSS", "T8L", "wy"}));
    EXPECT_EQ(page->typeSelector()->text(), QStringLiteral("Please select"));
    EXPECT_EQ(page->deviceSelector()->text(), QStringLiteral("Please select"));
    EXPECT_FALSE(page->chosenType());
    EXPECT_EQ(page->map()->state(), client::FloorPlanBox::State::empty) << "no plan: \"No floor plan\"";

    // Row 2 is "wy" in the sorted list, and the picker must offer the types in that same order for
    // the row number to mean the same.
    pickType(2);
    ASSERT_EQ(dialogs.pickers.size(), 1);
    EXPECT_EQ(dialogs.pickers[0].title, QStringLiteral("Select Device Type"));
    EXPECT_EQ(dialogs.pickers[0].options, (QStringList{"GNSS", "T8L", "wy"}));
    EXPECT_EQ(page->typeSelector()->text(), QStringLiteral("wy"));
}

TEST_F(DeviceBinding, WithoutTheDictionaryThereAreNoTypes)
{
    open();
    // Waiting makes no sense here: with no types the press ends in a toast, and neither a picker
    // nor a device load follows.
    pickType(0, false);
    support::processEvents();
    EXPECT_TRUE(dialogs.pickers.isEmpty());
    EXPECT_EQ(toastText(), QStringLiteral("No device types"));
}

TEST_F(DeviceBinding, TheSameTypeKeepsTheDeviceAnotherClearsItAndQueriesAgain)
{
    usualTypes();
    // Stored out of order, with one nameless device and one of another type, so the list has to be
    // sorted and filtered to become A-1 and B-2.
    device(1, QStringLiteral("B-2"), "wy");
    device(2, QStringLiteral("A-1"), "wy");
    device(3, QString(), "wy");
    device(4, QStringLiteral("T-1"), "T8L");
    open();
    pickType(2);
    EXPECT_EQ(deviceNames(), (QStringList{"A-1", "B-2"})) << "sorted by the platform, the nameless left out";
    pickDevice(1);
    ASSERT_TRUE(page->chosenDevice());
    EXPECT_EQ(page->deviceSelector()->text(), QStringLiteral("B-2"));
    EXPECT_EQ(dialogs.pickers.last().title, QStringLiteral("Select device"));

    // The count before picking the same type again. An unchanged count shows that the list was
    // kept, not fetched anew with the same content.
    const auto queries = cloud.http().requestsTo(kQueryPath).size();
    pickType(2);
    EXPECT_EQ(cloud.http().requestsTo(kQueryPath).size(), queries) << "the same type asks nothing";
    ASSERT_TRUE(page->chosenDevice());
    EXPECT_EQ(page->chosenDevice()->name, QStringLiteral("B-2"));

    // The call queues the next reply whether or not it is a failure. Here it is a valid page, held
    // back so that the state during loading can be examined.
    cloud.failNext("POST", kQueryPath, devicePage({QStringLiteral("T-1")}).held());
    pickType(1, false);
    EXPECT_TRUE(support::waitUntil([this] { return cloud.http().heldCount() == 1; }));
    // The old choice must go as soon as the type changes, while the new list is still on its way.
    // Otherwise a device of the former type could be bound.
    EXPECT_FALSE(page->chosenDevice());
    EXPECT_TRUE(page->isLoadingDevices());
    EXPECT_EQ(page->deviceSelector()->text(), QStringLiteral("Loading..."));
    cloud.http().releaseHeld();
    EXPECT_TRUE(support::waitUntil([this] { return !page->isLoadingDevices(); }));
    EXPECT_EQ(deviceNames(), QStringList{"T-1"});
    EXPECT_EQ(page->deviceSelector()->text(), QStringLiteral("Please select"));
    EXPECT_EQ(page->marker(), QPointF(10, 10)) << "choices never move the marker";
}

TEST_F(DeviceBinding, ReadsFiftyAPageWhileThePlatformHasMore)
{
    usualTypes();
    // With 51 devices and 50 to a page, the first page is full and the second holds one. Padded
    // numbers make the order by name equal the order by number, from D00 to D50.
    for (int i = 0; i < 51; ++i)
        device(100 + i, QStringLiteral("D%1").arg(i, 2, 10, QLatin1Char('0')), "wy");
    open();
    pickType(2);
    ASSERT_EQ(page->devices().size(), 51);
    EXPECT_EQ(page->devices().first().name, QStringLiteral("D00"));
    EXPECT_EQ(page->devices().last().name, QStringLiteral("D50"));
    QList<Json> sent;
    for (const auto& request : cloud.http().requestsTo(kQueryPath)) {
        const Json body = Json::parse(request.body.toStdString());
        // Other queries may use the same path, so only those that filter by device type are
        // counted.
        if (body["entityFilter"].value("type", "") == "deviceType")
            sent.append(body);
    }
    // Exactly two requests: the page must go on while more is reported and stop once the platform
    // says there is none.
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0]["entityFilter"]["deviceTypes"], Json::array({"wy"}));
    EXPECT_EQ(sent[0]["pageLink"]["pageSize"], 50);
    EXPECT_EQ(sent[0]["pageLink"]["page"], 0);
    EXPECT_EQ(sent[1]["pageLink"]["page"], 1);
    EXPECT_EQ(sent[0]["pageLink"]["sortOrder"]["key"], (Json{{"type", "ENTITY_FIELD"}, {"key", "name"}}));
    EXPECT_EQ(sent[0]["pageLink"]["sortOrder"]["direction"], "ASC");
    EXPECT_EQ(sent[0]["entityFields"], Json::array({Json{{"type", "ENTITY_FIELD"}, {"key", "name"}}}));
}

// Runs through the reasons in turn: no type chosen, list still loading, list empty, and list
// failed to load.
TEST_F(DeviceBinding, TheDevicePickerSaysWhyItCannotOpen)
{
    usualTypes();
    open();
    pickDevice(0);
    EXPECT_EQ(toastText(), QStringLiteral("Select a device type first"));

    cloud.failNext("POST", kQueryPath, devicePage({QStringLiteral("X")}).held());
    pickType(0, false);
    EXPECT_TRUE(support::waitUntil([this] { return cloud.http().heldCount() == 1; }));
    pickDevice(0);
    EXPECT_EQ(toastText(), QStringLiteral("Device list is loading, please wait"));
    cloud.http().releaseHeld();
    EXPECT_TRUE(support::waitUntil([this] { return !page->isLoadingDevices(); }));

    pickType(1);  // no T8L devices
    pickDevice(0);
    EXPECT_EQ(toastText(), QStringLiteral("No bindable devices for this type"));

    cloud.failNext("POST", kQueryPath, support::FakeCloud::errorReply(500, 2, QStringLiteral("boom")));
    pickType(2);
    EXPECT_EQ(toastText(), QStringLiteral("Failed to load device list"));
    EXPECT_TRUE(logs.contains(QStringLiteral("Error loading devices: ")));
    // After a failed load the list is empty and no longer loading, so the press gives the same
    // line as a type without devices.
    pickDevice(0);
    EXPECT_EQ(toastText(), QStringLiteral("No bindable devices for this type"));
    // Looks back over the whole test: the type picker was opened several times, but none of the
    // four refusals may have opened the device picker.
    EXPECT_TRUE(std::none_of(dialogs.pickers.begin(), dialogs.pickers.end(),
                             [](const auto& p) { return p.title == QStringLiteral("Select device"); }));
}

TEST_F(DeviceBinding, AnOlderTypesListNeverReplacesANewerOne)
{
    usualTypes();
    device(4, QStringLiteral("T-1"), "T8L");
    open();
    QSignalSpy ended(page, &DeviceBindPage::devicesLoaded);
    // The older type's answer is held, and its device name occurs nowhere else, so it would be
    // recognised if it slipped into the list.
    cloud.failNext("POST", kQueryPath, devicePage({QStringLiteral("Old-1")}).held());
    pickType(2, false);
    EXPECT_TRUE(support::waitUntil([this] { return cloud.http().heldCount() == 1; }));
    pickType(1);
    EXPECT_EQ(deviceNames(), QStringList{"T-1"});
    cloud.http().releaseHeld();
    // Two endings are expected, the newer load's and the overtaken one's. Waiting for both ensures
    // that the late answer has been handled before the list is checked again.
    EXPECT_TRUE(support::waitUntil([&] { return ended.size() == 2; }));
    EXPECT_EQ(deviceNames(), QStringList{"T-1"});
    EXPECT_EQ(page->chosenType(), QStringLiteral("T8L"));
}

TEST_F(DeviceBinding, AnOlderTypesEndLeavesTheNewerOneLoading)
{
    usualTypes();
    open();
    QSignalSpy ended(page, &DeviceBindPage::devicesLoaded);
    cloud.failNext("POST", kQueryPath, devicePage({QStringLiteral("Old-1")}).held());
    pickType(2, false);
    EXPECT_TRUE(support::waitUntil([this] { return cloud.http().heldCount() == 1; }));
    // The newer request never gets an answer, so the end that is seen below must be that of the
    // older load.
    cloud.failNext("POST", kQueryPath, support::FakeResponse::hang());
    pickType(1, false);
    // Makes sure the newer query is on its way before the older one is released.
    EXPECT_TRUE(support::waitUntil([this] { return cloud.http().requestsTo(kQueryPath).size() >= 2; }));
    cloud.http().releaseHeld();
    EXPECT_TRUE(support::waitUntil([&] { return ended.size() == 1; }));
    // An overtaken load must not clear the loading state, since that now belongs to the newer
    // load, nor put its own devices in the list.
    EXPECT_TRUE(page->isLoadingDevices());
    EXPECT_TRUE(page->devices().isEmpty());
    EXPECT_EQ(page->deviceSelector()->text(), QStringLiteral("Loading..."));
}

TEST_F(DeviceBinding, APressPlacesTheMarkerOnThePicture)
{
    withPlan(1000, 500);
    open();
    // The press is translated by the geometry of the picture, so the plan has to be on show before
    // its rectangle is read.
    EXPECT_TRUE(support::waitUntil([this] { return page->map()->state() == client::FloorPlanBox::State::shown; }));
    const QRectF picture = page->map()->geometry().picture();
    ASSERT_GT(picture.width(), 0);
    EXPECT_NEAR(picture.width() / picture.height(), 2.0, 0.01) << "the stated size's shape";

    // The marker's offset is taken off the press, so a press on the left edge would land outside
    // the picture. The position is held at 0 there.
    QTest::mousePress(page->map(), Qt::LeftButton, {}, picture.topLeft().toPoint() + QPoint(0, 60));
    EXPECT_EQ(page->marker().x(), 0);
    EXPECT_TRUE(page->mapHeader()->text().startsWith(QStringLiteral("Marker Map (X:0.00 Y:")));

    // Adding the offset in both directions cancels what the page takes off, so this press must
    // give the middle, 50 by 50. Half a unit is allowed for rounding to whole pixels.
    const QPointF middle = picture.center() + QPointF(client::FloorPlanGeometry::kMarkerOffset, client::FloorPlanGeometry::kMarkerOffset);
    QTest::mousePress(page->map(), Qt::LeftButton, {}, middle.toPoint());
    EXPECT_NEAR(page->marker().x(), 50, 0.5);
    EXPECT_NEAR(page->marker().y(), 50, 0.5);
    const QRectF disc = page->map()->geometry().markerRect(page->marker());
    EXPECT_NEAR(disc.left(), middle.toPoint().x(), 0.5) << "the marker's corner lands on the press";
    // Even at the far end, 100 by 100, the whole marker must fit inside the widget, so the picture
    // has to leave room for it.
    EXPECT_TRUE(QRectF(page->map()->rect()).contains(page->map()->geometry().markerRect({100, 100})));
}

TEST_F(DeviceBinding, WithoutAPlanTheWholeBoxTakesTheMarker)
{
    open();
    // Presses the last pixel of the box. The limits are loose because they only need to show that
    // positions are measured over the whole box.
    QTest::mousePress(page->map(), Qt::LeftButton, {}, QPoint(page->map()->width() - 1, page->map()->height() - 1));
    EXPECT_GT(page->marker().x(), 90);
    EXPECT_GT(page->marker().y(), 60);
}

// The checks run in a fixed order, type before device, and both come before the dialog. T8L has no
// devices here, so picking it gets past the first check and stops at the second.
TEST_F(DeviceBinding, BindChecksComeFirstAndADeclinedBindWritesNothing)
{
    usualTypes();
    device(1, QStringLiteral("A-1"), "wy");
    open();
    bind();
    EXPECT_EQ(toastText(), QStringLiteral("Select a device type"));
    pickType(1);
    bind();
    EXPECT_EQ(toastText(), QStringLiteral("Select a device to bind"));
    EXPECT_TRUE(dialogs.confirms.isEmpty());
    pickType(2);
    pickDevice(0);
    bind(false);
    ASSERT_EQ(dialogs.confirms.size(), 1);
    EXPECT_EQ(dialogs.confirms[0].title, QStringLiteral("Confirm Bind"));
    EXPECT_EQ(dialogs.confirms[0].message, QStringLiteral("Bind device \"A-1\" to project \"North\"?"));
    // A bind makes two writes, the relation and the marker attribute, so both must be absent after
    // a declined dialog.
    EXPECT_TRUE(cloud.relations().isEmpty());
    EXPECT_TRUE(cloud.http().requestsTo(markerPath(uuid('d', 1))).isEmpty());
}

TEST_F(DeviceBinding, ABindSavesTheRelationThenTheMarkerAndCloses)
{
    usualTypes();
    const QString id = device(1, QStringLiteral("A-1"), "wy");
    const QString other = project(2, QStringLiteral("South"));
    // The device already belongs to another project. Binding it here must add a relation and not
    // move the existing one.
    Json held = Json::object();
    held["from"] = support::FakeCloud::entityId(QStringLiteral("ASSET"), other);
    held["to"] = support::FakeCloud::entityId(QStringLiteral("DEVICE"), id);
    held["type"] = "Contains";
    cloud.putRelation(held);
    open();
    pickType(2);
    pickDevice(0);
    // Moves the marker before the bind, so that the stored position can be compared with the one
    // this press produced.
    QTest::mousePress(page->map(), Qt::LeftButton, {}, QPoint(112, 62));
    const QPointF marker = page->marker();
    QSignalSpy bound(page, &DeviceBindPage::bound);
    bind();
    ASSERT_EQ(bound.size(), 1);
    EXPECT_EQ(toastText(), QStringLiteral("Bound successfully"));
    EXPECT_EQ(containsRelations(id), 2) << "the other project keeps the device";
    // The count of two does not tell where the relations start, so one from this project in the
    // COMMON group is looked for explicitly.
    bool fromThis = false;
    for (const Json& r : cloud.relations())
        fromThis |= r["from"]["id"] == client::str(projectId) && r["to"]["id"] == client::str(id)
                    && r.value("typeGroup", "") == "COMMON";
    EXPECT_TRUE(fromThis);
    const auto stored = cloud.attribute(QStringLiteral("DEVICE"), id, QStringLiteral("SERVER_SCOPE"),
                                        QStringLiteral("floorPlanMarker"));
    ASSERT_TRUE(stored);
    EXPECT_EQ((*stored)["value"], (Json{{"x", marker.x()}, {"y", marker.y()}}));
    // The coordinates must be stored as floating-point numbers, which the comparison above does
    // not prove, since JSON numbers 10 and 10.0 compare equal.
    EXPECT_TRUE((*stored)["value"]["x"].is_number_float());
    const auto sent = cloud.http().requestsTo(markerPath(id));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(Json::parse(sent[0].body.toStdString()).begin().key(), "floorPlanMarker");
}

// Saving a relation that already exists must replace it: the bind succeeds as usual, and the count
// stays at 1.
TEST_F(DeviceBinding, BindingADeviceThisProjectHoldsKeepsOneRelation)
{
    usualTypes();
    const QString id = device(1, QStringLiteral("A-1"), "wy");
    Json held = Json::object();
    held["from"] = support::FakeCloud::entityId(QStringLiteral("ASSET"), projectId);
    held["to"] = support::FakeCloud::entityId(QStringLiteral("DEVICE"), id);
    held["type"] = "Contains";
    cloud.putRelation(held);
    open();
    pickType(2);
    pickDevice(0);
    bind();
    EXPECT_EQ(toastText(), QStringLiteral("Bound successfully"));
    EXPECT_EQ(containsRelations(id), 1);
}

struct Refusal {
    // Becomes the last part of the test's name, so it must be unique and made of letters and
    // digits.
    const char* name;
    bool relation;  // else the marker write
    const char* toast;
};

// Joins the fixture's helpers with a parameter, so the same test body runs once for each refused
// write.
class BindRefusals : public DeviceBinding, public testing::WithParamInterface<Refusal> {};

TEST_P(BindRefusals, FailTheBindAndAllowARetry)
{
    usualTypes();
    const QString id = device(1, QStringLiteral("A-1"), "wy");
    open();
    pickType(2);
    pickDevice(0);
    // Refuses one of the two writes, once. The other keeps its normal answer, so the marker case
    // leaves a saved relation behind after the failed bind.
    if (GetParam().relation)
        cloud.failNext("POST", QStringLiteral("/api/relation"),
                       support::FakeCloud::errorReply(500, 2, QStringLiteral("relation store down")));
    else
        cloud.failNext("POST", markerPath(id), support::FakeCloud::errorReply(400, 31, QStringLiteral("no")));
    // Watches both attempts, so a total of one at the end means that the failed bind did not
    // report success.
    QSignalSpy bound(page, &DeviceBindPage::bound);
    bind();
    EXPECT_TRUE(bound.isEmpty());
    // A refused relation shows the platform's own message, while a refused marker shows the page's
    // sentence in place of the platform's "no".
    EXPECT_TRUE(toastText().startsWith(QString::fromUtf8(GetParam().toast))) << toastText().toStdString();
    EXPECT_TRUE(logs.contains(QStringLiteral("Error binding device: ")));
    EXPECT_TRUE(page->bindButton()->isEnabled());
    EXPECT_TRUE(page->chosenDevice()) << "the page keeps its choices";
    if (GetParam().relation)
        EXPECT_TRUE(cloud.http().requestsTo(markerPath(id)).isEmpty()) << "no marker without the relation";

    // No new picks are made: the retry relies on the type and device the page has kept, and the
    // queued failure is used up.
    bind();
    EXPECT_EQ(bound.size(), 1);
    EXPECT_EQ(toastText(), QStringLiteral("Bound successfully"));
    // In the marker case the first attempt had already saved the relation, and the retry saves it
    // again. The count must still be 1.
    EXPECT_EQ(containsRelations(id), 1) << "the retry replaced the relation";
    EXPECT_TRUE(cloud.attribute(QStringLiteral("DEVICE"), id, QStringLiteral("SERVER_SCOPE"),
                                QStringLiteral("floorPlanMarker")));
}

INSTANTIATE_TEST_SUITE_P(
    Writes, BindRefusals,
    testing::Values(Refusal{"RelationSave", true, "Bind failed: relation store down"},
                    Refusal{"MarkerWrite", false, "Bind failed: the platform refused to store the marker position"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DeviceBinding, BindIsBusyWhileABindRuns)
{
    usualTypes();
    device(1, QStringLiteral("A-1"), "wy");
    open();
    pickType(2);
    pickDevice(0);
    // Holding the answer to the relation save keeps the bind running for as long as the checks
    // need.
    cloud.failNext("POST", QStringLiteral("/api/relation"), support::FakeCloud::emptyOk().held());
    dialogs.confirmAnswer = true;
    QTest::mouseClick(page->bindButton(), Qt::LeftButton);
    EXPECT_TRUE(support::waitUntil([this] { return cloud.http().heldCount() == 1; }));
    EXPECT_TRUE(page->isBinding());
    EXPECT_FALSE(page->bindButton()->isEnabled());
    // The handler is called directly because the disabled button would swallow a click. This shows
    // that the page guards itself and does not rely on the button alone.
    client::launch(page->handleBind(), QStringLiteral("second bind"));
    EXPECT_EQ(dialogs.confirms.size(), 1) << "a second bind is ignored while one runs";
    // Created before the release, so the signal cannot be missed. One signal is expected, from the
    // first bind.
    QSignalSpy bound(page, &DeviceBindPage::bound);
    cloud.http().releaseHeld();
    EXPECT_TRUE(support::waitUntil([&] { return bound.size() == 1; }));
}

}  // namespace
