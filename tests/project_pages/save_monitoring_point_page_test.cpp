// The monitoring point editor driven as a user does: the devices and targets it
// offers, the form, the stored point it loads, and the save with its checks, its
// writes and its failures part-way.

#include "project_pages/pages_fixture.h"

#include "base/async.h"

#include "ui/components/app_bar.h"
#include "ui/pages/alarm/threshold_setting.h"
#include "ui/pages/project/floor_plan_box.h"
#include "ui/pages/project/project_routes.h"
#include "ui/pages/project/save_monitoring_point_page.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

using client::Json;
using client::SaveMonitoringPointPage;
using Level = client::ThresholdSettingController::Level;
using project_pages_test::uuid;

// M7 and M9L are camera instruments; GNSS is not.
const char* kOptions = R"([{"code":"dx","enabled":1,"metadata":{"unit":"mm","deviceTypes":"M7,GNSS,M9L"}},)"
                       R"({"code":"dy","enabled":1,"metadata":{"unit":"mm","deviceTypes":"M7"}},)"
                       R"({"code":"rain","enabled":1,"metadata":{"unit":"mm","deviceTypes":"GNSS"}},)"
                       R"({"code":"off","enabled":0,"metadata":{"unit":"mm","deviceTypes":"M7"}}])";

// Shared setup for the editor tests. A test first fills the fake cloud with devices, points and
// attributes, then calls open(), drives the page through the click helpers and reads the outcome
// back from the cloud, the toast or the log. Records must be in place before open(), because the
// page loads its devices and its stored point when it is made.
class PointEditor : public project_pages_test::PagesFixture {
protected:
    PointEditor()
    {
        // The project comes first because both info and the later Contains relations are built
        // from its id.
        projectId = project(1, QStringLiteral("North"));
        info = client::ProjectInfo{cloud::AssetId(projectId), QStringLiteral("North")};
        // The metric dictionary is an asset whose two attributes hold its code and its options.
        // Both must be stored before loadSysDictionaries() runs at the end of this constructor,
        // since the editor's metric boxes come from these options.
        Json asset = Json::object();
        asset["name"] = "metrics";
        asset["type"] = "SysDict";
        const Json stored = cloud.putAsset(asset);
        const QString id = client::qs(stored["id"]["id"].get<std::string>());
        attribute(id, "dictCode", "monitoring-metric");
        attribute(id, "dictOptions", kOptions);
        (void)support::await(services->tbClient().loadSysDictionaries());
    }

    // Stores one relation straight in the fake cloud. Without info the record has no
    // additionalInfo key at all, as for a plain Contains.
    void relation(const QString& fromType, const QString& from, const QString& toType, const QString& to,
                  const char* type, std::optional<Json> info = std::nullopt)
    {
        Json r = Json::object();
        r["from"] = support::FakeCloud::entityId(fromType, from);
        r["to"] = support::FakeCloud::entityId(toType, to);
        r["type"] = type;
        r["typeGroup"] = "COMMON";
        // This info is the parameter, which hides the fixture's ProjectInfo member of the same
        // name.
        if (info)
            r["additionalInfo"] = *info;
        cloud.putRelation(r);
    }

    // A device of the project; `label` its `deviceName` attribute.
    QString device(int n, const QString& name, const char* type, const char* label = nullptr, bool contained = true)
    {
        // The id follows from n alone, so a test can name uuid('d', n) without keeping the return
        // value, and two devices of one test need different numbers.
        Json record = Json::object();
        record["id"] = support::FakeCloud::entityId(QStringLiteral("DEVICE"), uuid('d', n));
        record["name"] = client::str(name);
        record["type"] = type;
        cloud.putDevice(record);
        // A null label leaves the attribute unset, while a blank string is stored as it is. The
        // device list test needs both cases.
        if (label)
            deviceAttribute(uuid('d', n), "deviceName", label);
        // With contained false the device exists in the cloud but no relation ties it to the
        // project.
        if (contained)
            relation(QStringLiteral("ASSET"), projectId, QStringLiteral("DEVICE"), uuid('d', n), "Contains");
        return uuid('d', n);
    }

    // Value may be a JSON array or a string holding JSON text. The tests store a camera's targets
    // in both forms.
    void deviceAttribute(const QString& id, const char* key, Json value)
    {
        cloud.setAttribute(QStringLiteral("DEVICE"), id, QStringLiteral("SERVER_SCOPE"), QString::fromLatin1(key),
                           std::move(value));
    }

    // Builds targets whose name differs from their id: "2" gives {"id":"2","name":"T2"}. That lets
    // a test see that the picker lists ids and not names.
    static Json targetList(const QStringList& ids)
    {
        Json list = Json::array();
        for (const QString& id : ids)
            list.push_back(Json{{"id", client::str(id)}, {"name", client::str(QStringLiteral("T") + id)}});
        return list;
    }

    // A stored point bound to `deviceId` with `info`.
    client::MonitoringPoint storedPoint(int n, const QString& deviceId, const Json& info)
    {
        // Makes the asset, its Contains relation from the project and its Measures relation from
        // the device, with info as the binding's additionalInfo. The returned value carries just
        // id, name and label; marker, target, coordinate system and thresholds are attributes a
        // test adds before open().
        const QString id = uuid('p', n);
        Json record = Json::object();
        record["id"] = support::FakeCloud::entityId(QStringLiteral("ASSET"), id);
        record["name"] = "pt-stored";
        record["type"] = "MonitoringPoint";
        record["label"] = "Deck west";
        cloud.putAsset(record);
        relation(QStringLiteral("ASSET"), projectId, QStringLiteral("ASSET"), id, "Contains");
        relation(QStringLiteral("DEVICE"), deviceId, QStringLiteral("ASSET"), id, "Measures", info);
        return client::MonitoringPoint{cloud::AssetId(id), QStringLiteral("pt-stored"), QStringLiteral("Deck west"),
                                       std::nullopt, {}, 0};
    }

    // The binding form of a camera: key is the target id. For example channel("3", ["dx"]) gives
    // {"channel":{"key":"3","fields":["dx"],"prefix":"","separator":"."}}.
    static Json channel(const char* key, const Json& fields)
    {
        return Json{{"channel", {{"key", key}, {"fields", fields}, {"prefix", ""}, {"separator", "."}}}};
    }

    // Makes a new page on each call and points page at it. A test that adds a device after a first
    // open() calls it again so that the new page loads the longer list.
    SaveMonitoringPointPage& open(std::optional<client::MonitoringPoint> point = std::nullopt)
    {
        page = new SaveMonitoringPointPage(*services, info, std::move(point), &window);
        page->resize(window.size());
        page->show();
        // Both loads must end before a test reads the form, because an edited point fills its
        // fields from replies that arrive later. A test that wants to see the loading state has to
        // build the page itself, as this wait would run out.
        EXPECT_TRUE(support::waitUntil([this] { return !page->isLoadingDevices() && !page->isEditLoading(); }));
        support::processEvents();
        return *page;
    }

    // Counts by title, so target pickers opened in the same test are left out.
    int devicePickers() const
    {
        int n = 0;
        for (const auto& p : dialogs.pickers)
            n += p.title == QStringLiteral("Select device");
        return n;
    }

    // Row is an index into the sorted list the picker shows, not the order in which the devices
    // were made. Pass false for waitForTargets when the target reply is held or the click is
    // expected to be refused, since the wait could otherwise run out.
    void pickDevice(int row, bool waitForTargets = true)
    {
        // The answer must be set before the click, because the faked picker replies with it while
        // the click is being handled.
        dialogs.rowAnswer = row;
        QTest::mouseClick(page->deviceSelector(), Qt::LeftButton);
        if (waitForTargets)
            EXPECT_TRUE(support::waitUntil([this] { return !page->isLoadingTargets(); }));
        support::processEvents();
    }

    // Row counts in the order the picker shows: with ids "2" and "10" the list is "10", "2", so
    // row 1 picks "2".
    void pickTarget(int row)
    {
        dialogs.rowAnswer = row;
        QTest::mouseClick(page->targetSelector(), Qt::LeftButton);
        support::processEvents();
    }

    // Goes through click(), so a second call for the same code unticks it. A code without a box
    // changes nothing and reports nothing, so a typo shows up only in later expectations.
    void tick(const QString& code)
    {
        for (QCheckBox* box : page->metricBoxes()) {
            if (box->text() == code)
                box->click();
        }
    }

    QStringList boxTexts() const
    {
        QStringList out;
        for (QCheckBox* box : page->metricBoxes())
            out << box->text();
        return out;
    }

    // The result of the wait is not checked here, so a save that never ends shows up in the
    // caller's expectations on the toast, the signal or the cloud.
    void save()
    {
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        support::waitUntil([this] { return !page->isSaving(); });
        support::processEvents();
    }

    // Reads the relations the cloud holds now, so a deleted binding is gone from the result and a
    // duplicate would be counted twice.
    QList<Json> relationsTo(const QString& to, const char* type) const
    {
        QList<Json> out;
        for (const Json& r : cloud.relations()) {
            if (r["to"].value("id", "") == client::str(to) && r.value("type", "") == type)
                out << r;
        }
        return out;
    }

    // The point assets the project "Contains".
    QStringList projectPoints() const
    {
        QStringList out;
        for (const Json& r : cloud.relations()) {
            // The entity type is tested as well, because the project also has Contains relations
            // to its devices.
            if (r["from"].value("id", "") == client::str(projectId) && r.value("type", "") == "Contains"
                && r["to"].value("entityType", "") == "ASSET")
                out << client::qs(r["to"]["id"].get<std::string>());
        }
        return out;
    }

    // Counts recorded requests rather than stored relations. The method is checked because
    // bindings are written by POST to the same path.
    int relationDeletes() const
    {
        int n = 0;
        for (const auto& request : cloud.http().requestsTo(QStringLiteral("/api/relation")))
            n += request.method == "DELETE";
        return n;
    }

    // Attribute reads use a path ending in values/attributes, so they are not mixed in here.
    // Values that a test prepares with attribute() are not counted either.
    QList<support::RecordedRequest> attributeWrites(const QString& point) const
    {
        return cloud.http().requestsTo(
            QStringLiteral("/api/plugins/telemetry/ASSET/%1/attributes/SERVER_SCOPE").arg(point));
    }

    QString projectId;
    client::ProjectInfo info{cloud::AssetId(QString()), QString()};
    // Null until open() runs. The page is created with window as its parent, so tests do not
    // delete it at their end.
    SaveMonitoringPointPage* page = nullptr;
};

TEST_F(PointEditor, ANewPointStartsEmpty)
{
    open();
    EXPECT_EQ(page->appBar()->title(), QStringLiteral("Add Monitoring Point"));
    EXPECT_EQ(page->saveButton()->text(), QStringLiteral("Add"));
    EXPECT_EQ(page->mapHeader()->text(), QStringLiteral("Marker Map (X:10.00 Y:10.00)"));
    EXPECT_TRUE(page->localButton()->isChecked());
    EXPECT_EQ(page->coordinateSystem(), client::CoordinateSystem::local);
    EXPECT_EQ(page->deviceSelector()->text(), QStringLiteral("Please select"));
    EXPECT_FALSE(page->metricsRow()->isVisible());
    EXPECT_FALSE(page->thresholdTable());
    EXPECT_EQ(page->map()->state(), client::FloorPlanBox::State::empty);
    EXPECT_EQ(page->metrics().all.size(), 3) << "dx, dy, rain: the disabled option is left out";

    // Only the new choice is clicked; the local button was checked at the start, and
    // coordinateSystem() must follow the switch.
    page->globalButton()->click();
    EXPECT_EQ(page->coordinateSystem(), client::CoordinateSystem::global);
}

// "Monitoring Point Name ※" is the longest label: every label is as wide, none cut.
TEST_F(PointEditor, TheLabelColumnIsAsWideAsItsWidestLabel)
{
    open();
    const QList<QLabel*> labels = page->findChildren<QLabel*>(QStringLiteral("rowLabel"));
    // Guards the loops below, which would pass without checking anything if the object name no
    // longer matched.
    ASSERT_GE(labels.size(), 4);
    int widest = 0;
    for (const QLabel* label : labels)
        widest = std::max(widest, label->sizeHint().width());
    for (const QLabel* label : labels) {
        EXPECT_EQ(label->minimumWidth(), widest) << label->text().toStdString();
        // A hidden row has not been laid out, so its actual width says nothing. For those labels
        // the minimum width is the part that can be checked.
        if (label->isVisible())
            EXPECT_EQ(label->width(), widest) << label->text().toStdString();
    }
}

// Covers which devices are offered, under what name and in what order, and what the page does
// while the list is still on its way. The first page is used just for the loading state; the
// second one does the full load.
TEST_F(PointEditor, OffersTheProjectsDevicesWithMetricsByDisplayName)
{
    struct Row {
        QString name;
        const char* type;
        const char* label;
        bool offered;
    };
    const QList<Row> rows{
        {QStringLiteral("WY-200"), "M7", "beta", true},            // the label names it
        {QStringLiteral("  Alpha  "), "GNSS", nullptr, true},      // else the trimmed name
        {QStringLiteral("gamma"), "GNSS", "   ", true},            // a blank label counts as none
        {QStringLiteral("PLC-1"), "PLC", "Pump", false},           // no enabled metric names PLC
        {QStringLiteral("   "), "M7", nullptr, false},             // no usable name
        {QStringLiteral("Zeta"), "GNSS", nullptr, false},          // its read fails
    };
    for (int i = 0; i < rows.size(); ++i)
        device(i + 1, rows[i].name, rows[i].type, rows[i].label);
    // This failure stays queued for the second page: the first one is stopped at the held
    // relations request and never gets to read a device. It hits the last row, "Zeta".
    cloud.failNext("GET", QStringLiteral("/api/device/") + uuid('d', int(rows.size())),
                   support::FakeCloud::errorReply(500, 2, QStringLiteral("boom")));
    // A second Contains for device 1, which must still be listed once. The next line points to a
    // device that has no record, and device 50 exists but is not in the project.
    relation(QStringLiteral("ASSET"), projectId, QStringLiteral("DEVICE"), uuid('d', 1), "Contains");
    relation(QStringLiteral("ASSET"), projectId, QStringLiteral("DEVICE"), uuid('d', 99), "Contains");  // gone
    device(50, QStringLiteral("Elsewhere"), "M7", nullptr, false);
    cloud.failNext("GET", QStringLiteral("/api/relations"), support::FakeCloud::emptyOk().held());
    // Built by hand because open() waits for the loading to end, which the held reply prevents.
    page = new SaveMonitoringPointPage(*services, info, std::nullopt, &window);
    page->show();
    EXPECT_TRUE(support::waitUntil([this] { return cloud.http().heldCount() == 1; }));
    EXPECT_TRUE(page->isLoadingDevices());
    EXPECT_EQ(page->deviceSelector()->text(), QStringLiteral("Loading..."));
    pickDevice(0, false);
    EXPECT_EQ(toastText(), QStringLiteral("Device list is loading, please wait"));
    EXPECT_EQ(devicePickers(), 0);
    // The page goes before its reply is released, so the answer arrives when nobody is left to
    // take it. The pointer is stale from here until open() sets it again.
    delete page;
    cloud.http().releaseHeld();

    open();
    QStringList names;
    for (const auto& item : page->devices())
        names << item.displayName;
    EXPECT_EQ(names, (QStringList{"Alpha", "beta", "gamma"})) << "each once, case-insensitively sorted";
    // One failed device read is logged with its id and does not empty the list: the other devices
    // are still offered.
    EXPECT_TRUE(logs.contains(QStringLiteral("获取设备失败(deviceId=") + uuid('d', int(rows.size()))));
    pickDevice(0);
    ASSERT_EQ(devicePickers(), 1);
    EXPECT_EQ(dialogs.pickers.last().options, names);
}

// Walks through the refusals in turn: no devices, no device chosen, targets still loading, and
// targets loaded but without a usable id.
TEST_F(PointEditor, ThePickersSayWhyTheyCannotOpen)
{
    open();
    pickDevice(0);
    EXPECT_EQ(toastText(), QStringLiteral("No available devices in this project"));
    pickTarget(0);
    EXPECT_EQ(toastText(), QStringLiteral("Select a device first"));

    const QString camera = device(1, QStringLiteral("WY-1"), "M7");
    open();
    // Has the shape of an attribute read reply: a list of key, value and lastUpdateTs. Its two
    // targets have the ids " " and "".
    const Json blankIds = Json::array(
        {Json{{"key", "targets"}, {"value", targetList({QStringLiteral(" "), QString()})}, {"lastUpdateTs", 1}}});
    cloud.failNext("GET", QStringLiteral("/api/plugins/telemetry/DEVICE/%1/values/attributes").arg(camera),
                   support::FakeResponse::json(blankIds).held());
    // Waiting for the targets here would run out, since their reply is held until releaseHeld()
    // below.
    pickDevice(0, false);
    EXPECT_TRUE(support::waitUntil([this] { return cloud.http().heldCount() == 1; }));
    EXPECT_TRUE(page->targetRow()->isVisible());
    EXPECT_EQ(page->targetSelector()->text(), QStringLiteral("Loading..."));
    pickTarget(0);
    EXPECT_EQ(toastText(), QStringLiteral("Target list is loading, please wait"));
    cloud.http().releaseHeld();
    EXPECT_TRUE(support::waitUntil([this] { return !page->isLoadingTargets(); }));
    EXPECT_EQ(page->targetSelector()->text(), QStringLiteral("Please select"));
    pickTarget(0);
    // The page keeps both blank targets in its list but offers neither, so the picker stays closed
    // and the toast explains why.
    EXPECT_EQ(page->targets().size(), 2);
    EXPECT_EQ(toastText(), QStringLiteral("No available targets for this device")) << "only blank ids";
}

// The target and the ticked metrics belong to one device, while typed thresholds are kept by
// metric code and come back wherever that metric is shown again.
TEST_F(PointEditor, AnotherDeviceClearsTargetAndMetricsButNotThresholds)
{
    const QString camera = device(1, QStringLiteral("WY-1"), "M7", "Cam");
    device(2, QStringLiteral("GN-1"), "GNSS");
    deviceAttribute(camera, "targets", targetList({QStringLiteral("2"), QStringLiteral("10")}));
    open();
    pickDevice(0);  // "Cam"
    EXPECT_EQ(page->deviceSelector()->text(), QStringLiteral("Cam"));
    EXPECT_EQ(boxTexts(), (QStringList{"dx", "dy"}));
    pickTarget(1);
    EXPECT_EQ(dialogs.pickers.last().title, QStringLiteral("Select Target"));
    // Ids sort as text, so "10" stands before "2" and row 1 is "2".
    EXPECT_EQ(dialogs.pickers.last().options, (QStringList{"10", "2"}));
    EXPECT_EQ(page->targetSelector()->text(), QStringLiteral("2"));
    tick(QStringLiteral("dy"));
    ASSERT_TRUE(page->thresholdTable());
    // Two rows although only dy is ticked: the table has a row for every metric of the device
    // type, so a threshold can be typed for dx as well.
    EXPECT_EQ(page->thresholdTable()->rowCount(), 2);
    page->thresholdTable()->field(QStringLiteral("dx"), Level::alert)->setText(QStringLiteral("4"));

    pickDevice(0);  // the same device: nothing changes
    EXPECT_EQ(page->targetId(), QStringLiteral("2"));
    EXPECT_EQ(page->selectedCodes(), QSet<QString>{"dy"});

    pickDevice(1);  // "GN-1"
    EXPECT_EQ(page->deviceSelector()->text(), QStringLiteral("GN-1"));
    EXPECT_FALSE(page->targetId());
    EXPECT_TRUE(page->targets().isEmpty());
    EXPECT_TRUE(page->selectedCodes().isEmpty());
    EXPECT_FALSE(page->targetRow()->isVisible()) << "no target for a device that is no camera";
    // By the options above, GNSS is named by dx and rain but not by dy, which lists M7 alone.
    EXPECT_EQ(boxTexts(), (QStringList{"dx", "rain"}));
    // The table is there with no metric ticked, and dx, which both types share, still shows the 4
    // typed for the camera.
    ASSERT_TRUE(page->thresholdTable());
    EXPECT_EQ(page->thresholdTable()->field(QStringLiteral("dx"), Level::alert)->text(), QStringLiteral("4"));
}

// Two cameras are picked in quick succession and the first one's targets arrive last. The page
// must match a reply to the device now selected, or it would offer target "1" for a camera that
// has just "7".
TEST_F(PointEditor, ALateTargetReplyOfTheDeviceLeftIsDropped)
{
    const QString first = device(1, QStringLiteral("A-cam"), "M7");
    const QString second = device(2, QStringLiteral("B-cam"), "M9L");
    deviceAttribute(second, "targets", targetList({QStringLiteral("7")}));
    Json late = Json::array({Json{{"key", "targets"}, {"value", targetList({QStringLiteral("1")})}, {"lastUpdateTs", 1}}});
    open();
    cloud.failNext("GET", QStringLiteral("/api/plugins/telemetry/DEVICE/%1/values/attributes").arg(first),
                   support::FakeResponse::json(late).held());
    pickDevice(0, false);
    EXPECT_TRUE(support::waitUntil([this] { return cloud.http().heldCount() == 1; }));
    // This wait ends while the first reply is still held, so the loading state follows the current
    // device and not the one left behind.
    pickDevice(1);
    ASSERT_EQ(page->targets().size(), 1);
    EXPECT_EQ(page->targets()[0].targetId, QStringLiteral("7"));
    cloud.http().releaseHeld();
    EXPECT_TRUE(support::waitUntil([this] { return cloud.http().heldCount() == 0; }));
    // Gives the page the chance to handle the late reply before the checks. Without it they could
    // pass because nothing had arrived yet.
    support::processEvents();
    ASSERT_EQ(page->targets().size(), 1);
    EXPECT_EQ(page->targets()[0].targetId, QStringLiteral("7"));
    EXPECT_FALSE(page->isLoadingTargets());
}

// The press must land where the page's own geometry says it does, so that drawing a marker and
// placing one agree.
TEST_F(PointEditor, AMarkerPressUsesTheSharedGeometry)
{
    open();
    const client::FloorPlanGeometry geometry = page->map()->geometry();
    EXPECT_EQ(page->map()->height(), SaveMonitoringPointPage::kMapHeight);
    // Off the centre by 12 pixels each way, yet inside the picture, so that placeAt() has a value
    // to dereference below.
    const QPointF inside = geometry.picture().center() + QPointF(12, 12);
    QTest::mousePress(page->map(), Qt::LeftButton, {}, inside.toPoint());
    // Uses the same rounded point as the press: mouse events here carry whole pixels, and the
    // unrounded one could give a slightly different percentage.
    EXPECT_EQ(page->marker(), *geometry.placeAt(inside.toPoint()));
    EXPECT_TRUE(page->mapHeader()->text().startsWith(QStringLiteral("Marker Map (X:")));
    EXPECT_TRUE(QRectF(page->map()->rect()).contains(geometry.markerRect({100, 100})))
        << "a marker at 100 % stays visible";
}

TEST_F(PointEditor, EditingLoadsTheStoredValuesAndTheBindingsTarget)
{
    const QString camera = device(1, QStringLiteral("WY-1"), "M7", "Cam");
    deviceAttribute(camera, "targets", targetList({QStringLiteral("3"), QStringLiteral("1")}));
    // The stored order dy, rain, dx is mixed on purpose: the page must come back with the order of
    // the device type, dx before dy, and without rain.
    const auto point = storedPoint(1, camera, channel("3", Json::array({"dy", "rain", "dx"})));
    // Holds one value out of range and one missing: x 150 is limited to 100 and the absent y falls
    // back to the default 10, giving (100, 10).
    attribute(point.id.id(), "floorPlanMarker", R"({"x":150})");
    // Disagrees with the binding's key "3" on purpose, to show which of the two the page follows.
    attribute(point.id.id(), "targetId", "1");
    // The blanks around the value must be trimmed before it is compared, or the point would open
    // as local.
    attribute(point.id.id(), "coordinateSystem", " Global ");
    attribute(point.id.id(), "dxAlarmThreshold", 5);
    open(point);
    EXPECT_EQ(page->appBar()->title(), QStringLiteral("Edit Monitoring Point"));
    EXPECT_EQ(page->saveButton()->text(), QStringLiteral("Save"));
    // The name field shows the asset's label, not its name "pt-stored".
    EXPECT_EQ(page->nameField()->text(), QStringLiteral("Deck west"));
    EXPECT_EQ(page->marker(), QPointF(100, 10));
    EXPECT_EQ(page->mapHeader()->text(), QStringLiteral("Marker Map (X:100.00 Y:10.00)"));
    EXPECT_TRUE(page->globalButton()->isChecked());
    EXPECT_EQ(page->targetId(), QStringLiteral("3")) << "the binding's key wins over the attribute";
    EXPECT_EQ(page->previousDeviceId(), camera);
    EXPECT_EQ(page->deviceSelector()->text(), QStringLiteral("Cam"));
    EXPECT_EQ(page->orderedSelectedMetricCodes(), (QStringList{"dx", "dy"})) << "rain is no M7 metric";
    EXPECT_EQ(page->thresholds().text(QStringLiteral("dxAlarmThreshold")), QStringLiteral("5"));
}

TEST_F(PointEditor, ATargetTheInstrumentNoLongerHasIsCleared)
{
    const QString camera = device(1, QStringLiteral("WY-1"), "M7");
    // The targets are stored here as text, and as an object with the list under "targets", unlike
    // the plain array in the other tests. The page must read both. The list has just "1", while
    // the binding's key is "3".
    deviceAttribute(camera, "targets", Json{{"targets", targetList({QStringLiteral("1")})}}.dump());
    const auto point = storedPoint(1, camera, channel("3", Json::array({"dx"})));
    open(point);
    EXPECT_EQ(page->targets().size(), 1);
    EXPECT_FALSE(page->targetId());
    EXPECT_EQ(page->targetSelector()->text(), QStringLiteral("Please select"));
}

// The attribute read fails, so the bound device is not selected. The name is still there because
// it comes from the point handed to the page.
TEST_F(PointEditor, AFailedReadOfThePointSaysSo)
{
    const QString other = device(1, QStringLiteral("GN-1"), "GNSS");
    const auto point = storedPoint(1, other, Json{{"device", {{"fields", Json::array({"rain"})}}}});
    cloud.failNext("GET", QStringLiteral("/api/plugins/telemetry/ASSET/%1/values/attributes").arg(point.id.id()),
                   support::FakeCloud::errorReply(500, 2, QStringLiteral("boom")));
    open(point);
    EXPECT_TRUE(toastText().startsWith(QStringLiteral("Failed to load data: "))) << toastText().toStdString();
    EXPECT_TRUE(logs.contains(QStringLiteral("加载监测点数据失败(pointId=") + point.id.id()));
    EXPECT_FALSE(page->selectedDevice());
    EXPECT_EQ(page->nameField()->text(), QStringLiteral("Deck west"));
}

// Each step adds to the form left by the one before and clears the previous refusal, so the list
// order is the order of the checks. A new check needs its step at the matching place.
TEST_F(PointEditor, TheChecksComeInOrderAndWriteNothing)
{
    const QString camera = device(1, QStringLiteral("WY-1"), "M7");
    deviceAttribute(camera, "targets", targetList({QStringLiteral("1")}));
    open();
    struct Step {
        std::function<void()> before;
        QString toast;
    };
    const QList<Step> steps{
        {[] {}, QStringLiteral("Enter monitoring point name")},
        {[this] { page->nameField()->setText(QStringLiteral("  P1 ")); }, QStringLiteral("Select a bound device")},
        {[this] { pickDevice(0); }, QStringLiteral("Select at least one monitoring metric")},
        {[this] { tick(QStringLiteral("dx")); }, QStringLiteral("Select monitoring target")},
        {[this] {
             // Choosing the target passes the last form check, so the save reaches the thresholds,
             // where alert 9 with alarm 3 is refused.
             pickTarget(0);
             page->thresholdTable()->field(QStringLiteral("dx"), Level::alert)->setText(QStringLiteral("9"));
             page->thresholdTable()->field(QStringLiteral("dx"), Level::alarm)->setText(QStringLiteral("3"));
         },
         QString()},  // the table's own message
    };
    for (const Step& step : steps) {
        step.before();
        save();
        if (!step.toast.isEmpty())
            EXPECT_EQ(toastText(), step.toast);
        else
            EXPECT_FALSE(toastText().isEmpty());
    }
    // Checked once at the end: after five refused saves there is no request for an asset and no
    // point in the project.
    EXPECT_TRUE(cloud.http().requestsTo(QStringLiteral("/api/asset")).isEmpty());
    EXPECT_TRUE(projectPoints().isEmpty());
}

// One row of the write test: the device type and coordinate system to choose, and the exact JSON
// expected for the attributes and for the binding.
struct WriteCase {
    // Becomes the suffix of the test's name, so it may hold just letters, digits and underscores.
    const char* name;
    const char* type;
    bool global;
    Json attributes;  // without floorPlanMarker
    // The additionalInfo expected on the Measures relation.
    Json info;
};

class PointWrites : public PointEditor, public testing::WithParamInterface<WriteCase> {};

// Follows one save through all it leaves behind: the asset, a single attribute write and a single
// binding from the chosen device.
TEST_P(PointWrites, ANewPointWritesItsAttributesAndBinding)
{
    const WriteCase& c = GetParam();
    const QString id = device(1, QStringLiteral("Dev-1"), c.type, "Deck cam");
    deviceAttribute(id, "targets", targetList({QStringLiteral("3")}));
    open();
    page->nameField()->setText(QStringLiteral("  P1  "));
    if (c.global)
        page->globalButton()->click();
    pickDevice(0);
    // Only camera types show the target row. For GNSS the step is skipped and the expected
    // targetId is an empty string.
    if (page->targetRow()->isVisible())
        pickTarget(0);
    tick(page->metricBoxes().last()->text());  // ticked before dx, stored after it: the type's order
    tick(QStringLiteral("dx"));
    // Typed as text but expected in the write as the number 12.5. Levels left empty must not
    // appear among the attributes.
    page->thresholdTable()->field(QStringLiteral("dx"), Level::action)->setText(QStringLiteral("12.5"));
    QSignalSpy saved(page, &SaveMonitoringPointPage::saved);
    save();
    ASSERT_EQ(saved.size(), 1) << toastText().toStdString();
    EXPECT_EQ(toastText(), QStringLiteral("Monitoring point created"));

    const QStringList points = projectPoints();
    ASSERT_EQ(points.size(), 1);
    const auto asset = cloud.asset(points[0]);
    ASSERT_TRUE(asset);
    EXPECT_EQ((*asset)["type"], "MonitoringPoint");
    // The name typed as "  P1  " is stored trimmed, as the label. The asset's own name is
    // generated and starts with "pt-".
    EXPECT_EQ((*asset)["label"], "P1");
    EXPECT_TRUE(client::qs((*asset)["name"].get<std::string>()).startsWith(QStringLiteral("pt-")));

    const auto writes = attributeWrites(points[0]);
    ASSERT_EQ(writes.size(), 1);
    Json written = writes[0].json();
    EXPECT_EQ(written["floorPlanMarker"], (Json{{"x", 10.0}, {"y", 10.0}}));
    // Comparing JSON numbers treats 10 and 10.0 as equal, so the number's type needs a check of
    // its own.
    EXPECT_TRUE(written["floorPlanMarker"]["x"].is_number_float());
    written.erase("floorPlanMarker");
    // Compares the text, so that the order of the keys counts too. The marker was taken out above
    // because it has been checked separately.
    EXPECT_EQ(written.dump(), c.attributes.dump()) << "keys in their order";

    const auto measures = relationsTo(points[0], "Measures");
    ASSERT_EQ(measures.size(), 1);
    EXPECT_EQ(measures[0]["from"]["id"], client::str(id));
    EXPECT_EQ(measures[0]["additionalInfo"].dump(), c.info.dump());
}

// The three rows give the three binding forms. A local camera has its metrics as a list, a global
// one as a map such as "dx3d" to "dx", and another device has a "device" object without key,
// prefix or separator. The "fields" attribute stays a plain list in each.
INSTANTIATE_TEST_SUITE_P(
    Devices, PointWrites,
    testing::Values(
        WriteCase{"camera_local", "M7", false,
                  Json::parse(R"({"fields":["dx","dy"],"targetId":"3","deviceProfileName":"M7","deviceLabel":"Deck cam",)"
                              R"("deviceName":"Dev-1","coordinateSystem":"Local","dxActionThreshold":12.5})"),
                  Json::parse(R"({"channel":{"key":"3","fields":["dx","dy"],"prefix":"","separator":"."}})")},
        WriteCase{"camera_global", "M7", true,
                  Json::parse(R"({"fields":["dx","dy"],"targetId":"3","deviceProfileName":"M7","deviceLabel":"Deck cam",)"
                              R"("deviceName":"Dev-1","coordinateSystem":"Global","dxActionThreshold":12.5})"),
                  Json::parse(R"({"channel":{"key":"3","fields":{"dx3d":"dx","dy3d":"dy"},"prefix":"","separator":"."}})")},
        WriteCase{"other_device", "GNSS", false,
                  Json::parse(R"({"fields":["dx","rain"],"targetId":"","deviceProfileName":"GNSS","deviceLabel":"Deck cam",)"
                              R"("deviceName":"Dev-1","coordinateSystem":"Local","dxActionThreshold":12.5})"),
                  Json::parse(R"({"device":{"fields":["dx","rain"]}})")}),
    [](const auto& info) { return std::string(info.param.name); });

// An edit on the same device updates the binding in place without a delete, and sends thresholds
// only where the text changed.
TEST_F(PointEditor, KeepingTheDeviceRewritesTheBindingAndOnlyChangedThresholds)
{
    const QString other = device(1, QStringLiteral("GN-1"), "GNSS");
    const auto point = storedPoint(1, other, Json{{"device", {{"fields", Json::array({"rain"})}}}});
    attribute(point.id.id(), "rainAlertThreshold", 2);
    attribute(point.id.id(), "dxAlertThreshold", 1);
    open(point);
    page->nameField()->setText(QStringLiteral("Deck east"));
    tick(QStringLiteral("dx"));
    // The stored 2 is emptied. It must be written as an empty string, because leaving the key out
    // would keep the old value.
    page->thresholdTable()->field(QStringLiteral("rain"), Level::alert)->setText(QString());
    save();
    EXPECT_EQ(toastText(), QStringLiteral("Monitoring point updated"));
    EXPECT_TRUE(relationDeletes() == 0);
    EXPECT_EQ((*cloud.asset(point.id.id()))["label"], "Deck east");
    EXPECT_EQ((*cloud.asset(point.id.id()))["name"], "pt-stored");
    const auto writes = attributeWrites(point.id.id());
    ASSERT_EQ(writes.size(), 1);
    const Json written = writes[0].json();
    EXPECT_EQ(written["rainAlertThreshold"], "") << "a cleared threshold";
    // The stored dx threshold of 1 was loaded and not edited, so it is not sent, even though dx
    // has just been ticked.
    EXPECT_FALSE(written.contains("dxAlertThreshold")) << "untouched";
    const auto measures = relationsTo(point.id.id(), "Measures");
    ASSERT_EQ(measures.size(), 1);
    // The point had rain first and dx was added later, yet dx comes first: the list follows the
    // type's order, not the order of ticking.
    EXPECT_EQ(measures[0]["additionalInfo"], Json::parse(R"({"device":{"fields":["dx","rain"]}})"));
    EXPECT_EQ(relationsTo(point.id.id(), "Contains").size(), 1) << "no second Contains on an edit";
}

// The save breaks off after the asset and its Contains relation exist. The page must remember that
// asset, or a second press would leave two points in the project.
TEST_F(PointEditor, ARetryAfterARefusedWriteReusesTheAsset)
{
    device(1, QStringLiteral("GN-1"), "GNSS");
    // Shared with the handler, which the cloud keeps, so the flag stays valid for it and the test
    // can switch it between the two saves.
    auto refuse = std::make_shared<bool>(true);
    cloud.serve("POST", QStringLiteral("/api/plugins/telemetry/ASSET/*"),
                [this, refuse](const support::RecordedRequest& request) {
                    if (*refuse)
                        return support::FakeCloud::errorReply(500, 2, QStringLiteral("disk full"));
                    // The path begins with a slash, so part 0 is empty and api, plugins,
                    // telemetry, ASSET and the id are parts 1 to 5.
                    const QString id = request.path.section(QLatin1Char('/'), 5, 5);
                    // Kept in a variable because items() refers to the object it is called on; a
                    // temporary would be gone while the loop still runs.
                    const Json body = request.json();
                    for (const auto& [key, value] : body.items())
                        cloud.setAttribute(QStringLiteral("ASSET"), id, QStringLiteral("SERVER_SCOPE"),
                                           client::qs(key), value);
                    return support::FakeCloud::emptyOk();
                });
    open();
    page->nameField()->setText(QStringLiteral("P1"));
    pickDevice(0);
    tick(QStringLiteral("rain"));
    QSignalSpy saved(page, &SaveMonitoringPointPage::saved);
    save();
    // The user sees the page's own wording; the reply's "disk full" is not part of it.
    EXPECT_EQ(toastText(), QStringLiteral("Failed to create monitoring point: the platform refused to store the "
                                          "monitoring point's values"));
    // Target is empty because a GNSS device has none, pointId is null because this is a new point,
    // and metrics is the number ticked.
    EXPECT_TRUE(logs.contains(QStringLiteral("创建监测点失败(projectId=") + projectId +
                              QStringLiteral(", pointId=null, deviceType=GNSS, device=GN-1, target=, metrics=1): ")));
    EXPECT_TRUE(saved.isEmpty());
    EXPECT_TRUE(page->saveButton()->isEnabled());
    // The asset and its Contains relation are already there after the refused write, which is what
    // the retry has to build on.
    ASSERT_EQ(projectPoints().size(), 1);

    *refuse = false;
    save();
    ASSERT_EQ(saved.size(), 1) << toastText().toStdString();
    const QStringList points = projectPoints();
    ASSERT_EQ(points.size(), 1) << "one asset, one Contains";
    EXPECT_EQ(relationsTo(points[0], "Measures").size(), 1);
    EXPECT_TRUE(cloud.attribute(QStringLiteral("ASSET"), points[0], QStringLiteral("SERVER_SCOPE"),
                                QStringLiteral("fields")));
}

// Starts each test with a stored point whose device has just been changed in the form but not
// saved, so the tests differ only in which request fails.
class Rebinding : public PointEditor {
protected:
    void SetUp() override
    {
        oldDevice = device(1, QStringLiteral("GN-old"), "GNSS");
        newDevice = device(2, QStringLiteral("GN-new"), "GNSS");
        point = storedPoint(1, oldDevice, Json{{"device", {{"fields", Json::array({"rain"})}}}});
        open(point);
        // A failed ASSERT in SetUp skips the test body, so the tests can rely on the old device
        // being known to the page.
        ASSERT_EQ(page->previousDeviceId(), oldDevice);
        // Row 0 is the second device made, since "GN-new" sorts before "GN-old".
        pickDevice(0);  // "GN-new"
        ASSERT_EQ(page->selectedDevice()->name, QStringLiteral("GN-new"));
        // Changing the device cleared the ticked metrics, and without at least one the save would
        // be refused.
        tick(QStringLiteral("dx"));
    }

    // The devices the point is bound to now: one entry after a clean move, two if the old binding
    // is still there beside the new one.
    QStringList bindingSources() const
    {
        QStringList out;
        for (const Json& r : relationsTo(point.id.id(), "Measures"))
            out << client::qs(r["from"]["id"].get<std::string>());
        return out;
    }

    QString oldDevice;
    QString newDevice;
    client::MonitoringPoint point{cloud::AssetId(QString()), {}, {}, std::nullopt, {}, 0};
};

TEST_F(Rebinding, MovesTheBindingToTheNewDevice)
{
    save();
    EXPECT_EQ(toastText(), QStringLiteral("Monitoring point updated"));
    EXPECT_EQ(bindingSources(), QStringList{newDevice});
}

// The new binding is written before the old one is deleted, so a failed delete leaves the point
// with the new one. The save still counts as failed and saved is not emitted.
TEST_F(Rebinding, AFailedDeleteOfTheOldBindingLeavesTheNewOne)
{
    cloud.failNext("DELETE", QStringLiteral("/api/relation"), support::FakeCloud::errorReply(500, 2, QStringLiteral("boom")));
    QSignalSpy saved(page, &SaveMonitoringPointPage::saved);
    save();
    EXPECT_TRUE(toastText().startsWith(QStringLiteral("Failed to update monitoring point: "))) << toastText().toStdString();
    EXPECT_TRUE(saved.isEmpty());
    EXPECT_TRUE(bindingSources().contains(newDevice)) << "never unbound";
}

TEST_F(Rebinding, AFailedNewBindingKeepsTheOldOne)
{
    // An edit writes no Contains relation, so the POST that fails here is the new binding. The
    // delete comes after it and must not be sent, or the point would lose its device.
    cloud.failNext("POST", QStringLiteral("/api/relation"), support::FakeCloud::errorReply(500, 2, QStringLiteral("boom")));
    save();
    EXPECT_TRUE(toastText().startsWith(QStringLiteral("Failed to update monitoring point: ")));
    EXPECT_EQ(bindingSources(), QStringList{oldDevice});
    EXPECT_TRUE(relationDeletes() == 0);
}

// First the asset is missing when the save looks it up, then a save is held at that same lookup
// while a second one is started.
TEST_F(PointEditor, APointGoneMeanwhileIsReportedAndASecondPressWaits)
{
    const QString other = device(1, QStringLiteral("GN-1"), "GNSS");
    const auto point = storedPoint(1, other, Json{{"device", {{"fields", Json::array({"rain"})}}}});
    open(point);
    cloud.failNext("GET", QStringLiteral("/api/asset/") + point.id.id(), support::FakeCloud::notFound());
    save();
    EXPECT_EQ(toastText(), QStringLiteral("Failed to update monitoring point: Exception: Monitoring point does not exist"));

    // Answers with the real record, so that once released the held save can run to its end.
    cloud.failNext("GET", QStringLiteral("/api/asset/") + point.id.id(),
                   support::FakeResponse::json(*cloud.asset(point.id.id())).held());
    // Clicked directly, because save() waits for the saving to end, which cannot happen while the
    // reply is held.
    QTest::mouseClick(page->saveButton(), Qt::LeftButton);
    EXPECT_TRUE(support::waitUntil([this] { return cloud.http().heldCount() == 1; }));
    EXPECT_FALSE(page->saveButton()->isEnabled());
    // A disabled button takes no clicks, so the handler is started directly to show that it
    // refuses a second run by itself.
    client::launch(page->handleSave(), QStringLiteral("second press"));
    cloud.http().releaseHeld();
    EXPECT_TRUE(support::waitUntil([this] { return !page->isSaving(); }));
    support::processEvents();
    // The count covers the whole test: the save that found no asset wrote nothing, the held one
    // wrote once and the second press added nothing.
    EXPECT_EQ(attributeWrites(point.id.id()).size(), 1) << "saved once";
}

// Both route names must give the same page. Without inputs the route builds no widget, since the
// editor cannot work without a project.
TEST_F(PointEditor, TheRoutesMakeThePageFromItsInputsOnly)
{
    const shell::RegisteredScreens screens(client::projectRoutes(*services).screens);
    for (const char* name : {"monitoring_point_editor", "SaveMonitoringPointPage"}) {
        EXPECT_FALSE(std::unique_ptr<QWidget>(screens.build(QString::fromLatin1(name), {}))) << name;
        shell::ScreenInputs inputs;
        // A project with no point, so the editor opens for adding.
        inputs.context = client::PointEditorInputs{info, std::nullopt};
        std::unique_ptr<QWidget> built(screens.build(QString::fromLatin1(name), inputs));
        // Gives null for a widget of another class, which the next check turns into a failure
        // naming the route.
        auto* editor = dynamic_cast<SaveMonitoringPointPage*>(built.get());
        ASSERT_TRUE(editor) << name;
        EXPECT_EQ(editor->appBar()->title(), QStringLiteral("Add Monitoring Point"));
    }
}

}  // namespace
