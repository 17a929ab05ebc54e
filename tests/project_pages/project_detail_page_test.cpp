// The project detail page as a user meets it: the reloaded project and its alarm
// count, the failures of both with no platform, the filter chips, the add sheet and
// where its rows lead, the feature cards, and markers dragged with the mouse.

#include "project_pages/pages_fixture.h"

#include "ui/components/app_bar.h"
#include "ui/pages/project/data_tab.h"
#include "ui/pages/project/data_tab_sheet.h"
#include "ui/pages/project/floor_plan_box.h"
#include "ui/pages/project/project_detail_page.h"
#include "ui/pages/project/project_routes.h"
#include "view_models/office/data_tab_marks.h"

#include <QBuffer>
#include <QEvent>
#include <QImage>
#include <QSignalSpy>
#include <QLabel>
#include <QTest>

#include <memory>

namespace {

using client::DataTab;
using client::Json;
using client::ProjectDetailPage;
using project_pages_test::uuid;

// Every toast shown in the window, in order.
class ToastRecorder : public QObject {
public:
    // Has to be created before the page under test, or early toasts are missed. It sees only
    // direct children of the window.
    explicit ToastRecorder(QWidget* window) { window->installEventFilter(this); }
    QStringList texts;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // ChildPolished is awaited because at ChildAdded the child may still be under
        // construction, and the cast to Toast would then fail.
        if (event->type() == QEvent::ChildPolished) {
            if (auto* toast = qobject_cast<client::Toast*>(static_cast<QChildEvent*>(event)->child()))
                texts.append(toast->text());
        }
        // The event is only watched; returning true would keep it from the window.
        return false;
    }
};

// Starts each test with one project whose single floor plan has a picture that the cloud can
// serve. The base class has already logged in when this constructor runs. Points, devices and
// alarms are added by the tests, before the page or tab that should load them.
class ProjectDetail : public project_pages_test::PagesFixture {
protected:
    ProjectDetail()
    {
        projectId = project(1, QStringLiteral("Harbour Bridge"));
        image = cloud.putImage(QStringLiteral("plan"), planBytes());
        Json plan = Json::object();
        plan["id"] = "plan-1";
        plan["name"] = "Ground";
        plan["floorLevel"] = "1";
        plan["imageResourceId"] = nullptr;
        // The link comes from the stored image, so the page can fetch the real picture. The width
        // and height below match the 800 by 400 pixels of planBytes().
        plan["publicLink"] = image["publicLink"];
        plan["imageWidth"] = 800;
        plan["imageHeight"] = 400;
        plan["scale"] = nullptr;
        plan["unit"] = nullptr;
        plan["displayOrder"] = nullptr;
        attribute(projectId, "floorPlans", Json::array({plan}));
    }

    // A point reaches the plan through three records: the asset, the relation that puts it under
    // the project, and the marker attribute. The coordinates are percentages of the picture, not
    // pixels.
    QString placedPoint(int n, const QString& label, double x, double y)
    {
        const QString id = pointAsset(n, label);
        contains("ASSET", id);
        Json at = Json::object();
        at["x"] = x;
        at["y"] = y;
        attribute(id, "floorPlanMarker", at);
        return id;
    }

    // Works like placedPoint, but the marker is stored under DEVICE, so the fixture's attribute()
    // cannot be used. The device has no label, and its name, such as SN-1, is what the plan shows.
    QString placedDevice(int n, double x, double y)
    {
        const QString id = uuid('d', n);
        Json record = Json::object();
        record["id"] = support::FakeCloud::entityId(QStringLiteral("DEVICE"), id);
        record["name"] = client::str(QStringLiteral("SN-%1").arg(n));
        record["type"] = "M7";
        cloud.putDevice(record);
        contains("DEVICE", id);
        Json at = Json::object();
        at["x"] = x;
        at["y"] = y;
        cloud.setAttribute(QStringLiteral("DEVICE"), id, QStringLiteral("SERVER_SCOPE"),
                           QStringLiteral("floorPlanMarker"), at);
        return id;
    }

    // The relation runs from the project to the entity, the direction in which the alarm query
    // also searches.
    void contains(const char* type, const QString& id)
    {
        Json r = Json::object();
        r["from"] = support::FakeCloud::entityId(QStringLiteral("ASSET"), projectId);
        r["to"] = support::FakeCloud::entityId(QString::fromLatin1(type), id);
        r["type"] = "Contains";
        r["typeGroup"] = "COMMON";
        cloud.putRelation(r);
    }

    // The originator is taken to be an asset, so pass the id of a point, not that of a device.
    void alarm(const QString& originator, const char* status)
    {
        Json record = Json::object();
        record["type"] = "Displacement";
        record["originator"] = support::FakeCloud::entityId(QStringLiteral("ASSET"), originator);
        record["severity"] = "MAJOR";
        record["status"] = status;
        record["createdTime"] = 1000;
        cloud.putAlarm(record);
    }

    // Has the real id but an outdated name, so a test can tell the project handed in from the one
    // reloaded as "Harbour Bridge".
    client::ProjectInfo given(const QString& name = QStringLiteral("Old name")) const
    {
        return client::ProjectInfo{cloud::AssetId(projectId), name};
    }

    // Opens the page and waits until the project, its alarm count, the marks of its
    // reload and the picture are in.
    [[nodiscard]] bool open(client::ProjectInfo project)
    {
        page = std::make_unique<ProjectDetailPage>(*services, std::move(project), &window);
        // Attached before the page is shown and before events are processed again, so that a quick
        // load cannot slip by unseen.
        QSignalSpy loaded(page.get(), &ProjectDetailPage::loaded);
        page->resize(800, 900);
        page->show();
        // The loaded signal alone is not enough: marks and picture arrive separately, and a test
        // that drags markers needs both.
        return support::waitUntil([&] {
            return !loaded.isEmpty() && !page->dataTab()->marks().isLoading() &&
                   page->dataTab()->plan()->state() == client::FloorPlanBox::State::shown;
        });
    }

    // The "Contains" listings, one per load.
    [[nodiscard]] int listings() const
    {
        // The total runs from the start of the test, so tests compare it before and after a step
        // to see whether that step reloaded the marks. Relations stored through contains() are put
        // into the cloud directly and do not count.
        const auto all = cloud.http().requestsTo(QStringLiteral("/api/relations"));
        return int(std::count_if(all.begin(), all.end(),
                                 [](const auto& request) { return request.query.hasQueryItem(QStringLiteral("fromId")); }));
    }

    QString projectId;
    Json image;
    // Owned here although the window is its parent. Members of this class are destroyed before
    // those of the base, so the page is gone, and has left its parent, before the window is
    // destroyed.
    std::unique_ptr<ProjectDetailPage> page;
};

TEST_F(ProjectDetail, ShowsTheReloadedProjectAndCountsActiveUnacknowledgedAlarms)
{
    const QString a = placedPoint(1, QStringLiteral("P1"), 10, 10);
    const QString b = placedPoint(2, QStringLiteral("P2"), 20, 20);
    alarm(a, "ACTIVE_UNACK");
    alarm(a, "ACTIVE_UNACK");
    alarm(b, "ACTIVE_UNACK");
    // Stored only to be left out: of four alarms, the three unacknowledged ones count.
    alarm(b, "ACTIVE_ACK");
    page = std::make_unique<ProjectDetailPage>(*services, given(), &window);
    QSignalSpy done(page.get(), &ProjectDetailPage::loaded);
    page->show();
    // Checked before events are processed again, so this title can only come from the project
    // passed in.
    EXPECT_EQ(page->appBar()->title(), QStringLiteral("Old name")) << "the given project at once";
    ASSERT_TRUE(support::waitUntil([&] { return done.size() == 1; }));
    EXPECT_EQ(page->appBar()->title(), QStringLiteral("Harbour Bridge"));
    EXPECT_EQ(page->reloadCount(), 1);
    EXPECT_EQ(page->activeUnackAlarmCount(), 3);
    EXPECT_EQ(page->dataTab()->featureCards()[2]->badgeText(), QStringLiteral("3"));

    const auto queries = cloud.http().requestsTo(QStringLiteral("/api/alarmsQuery/find"));
    // One query has to cover both points. It asks for a page of one row, yet the count is 3, so
    // the number must come from the total in the reply and not from the rows received.
    ASSERT_EQ(queries.size(), 1);
    const Json query = Json::parse(queries[0].body.toStdString());
    EXPECT_EQ(query["entityFilter"]["type"], "relationsQuery");
    EXPECT_EQ(query["entityFilter"]["direction"], "FROM");
    EXPECT_EQ(query["entityFilter"]["maxLevel"], 1);
    EXPECT_EQ(query["entityFilter"]["fetchLastLevelOnly"], false);
    EXPECT_EQ(query["pageLink"]["pageSize"], 1);
    EXPECT_EQ(query["pageLink"]["statusList"], Json::parse(R"(["ACTIVE", "UNACK"])"));
    EXPECT_EQ(query["alarmFields"], Json::parse(R"([{"type": "ALARM_FIELD", "key": "status"}])"));
}

TEST_F(ProjectDetail, WithoutThePlatformKeepsTheGivenProjectAndSaysSoTwice)
{
    ToastRecorder toasts(&window);
    client::NetworkSettings network = services->network().get();
    // A local port on which no server is expected, so requests fail. The address changes after the
    // fixture has logged in, so the page starts in the logged-in state and only its own requests
    // fail.
    network.platformBaseUrl = QStringLiteral("http://127.0.0.1:1");
    services->network().set(network);
    page = std::make_unique<ProjectDetailPage>(*services, given(), &window);
    QSignalSpy done(page.get(), &ProjectDetailPage::loaded);
    page->show();
    ASSERT_TRUE(support::waitUntil([&] { return done.size() == 1; }));
    EXPECT_EQ(page->appBar()->title(), QStringLiteral("Old name"));
    EXPECT_EQ(page->reloadCount(), 1) << "raised after a failure too";
    EXPECT_EQ(page->activeUnackAlarmCount(), 0);
    // The marks load on their own and may fail after the page has reported loaded, so their toast
    // is awaited separately.
    ASSERT_TRUE(support::waitUntil([&] { return toasts.texts.contains(QStringLiteral("Failed to load markers")); }));
    const QStringList expected{QStringLiteral("Failed to load project info"), QStringLiteral("Failed to load alarms")};
    // The marker toast can fall anywhere among the others and may come more than once. With it
    // removed, the two toasts of the page can be compared in their fixed order, project before
    // alarms.
    QStringList pageToasts = toasts.texts;
    pageToasts.removeAll(QStringLiteral("Failed to load markers"));
    EXPECT_EQ(pageToasts, expected);
    EXPECT_TRUE(logs.contains(QStringLiteral("加载项目信息失败: ")));
    EXPECT_TRUE(logs.contains(QStringLiteral("加载告警失败: ")));
}

struct BadgeRow {
    qint64 count;
    const char* shown;
};

class AlarmBadge : public ProjectDetail, public testing::WithParamInterface<BadgeRow> {};

// The count goes straight into the tab, so no alarms need storing. Only the third card, Alarms,
// may carry a badge: 0 leaves it empty, 99 is shown as it is, and 100 becomes "99+".
TEST_P(AlarmBadge, ShowsTheCountFromOneAndCapsAtNinetyNine)
{
    DataTab tab(*services, given(), GetParam().count, 0, &window);
    EXPECT_EQ(tab.featureCards()[2]->badgeText(), QString::fromUtf8(GetParam().shown));
    for (int card : {0, 1, 3})
        EXPECT_EQ(tab.featureCards()[card]->badgeText(), QString());
}

INSTANTIATE_TEST_SUITE_P(Cards, AlarmBadge,
                         testing::Values(BadgeRow{0, ""}, BadgeRow{1, "1"}, BadgeRow{99, "99"}, BadgeRow{100, "99+"}));

// The last two inputs are the alarm count and the reload count. The listings go from 1 at the
// start to 1 after the new alarm count, 2 after the new reload count and 3 after the new project.
TEST_F(ProjectDetail, MarksReloadForANewReloadCountOrProjectButNotForAnAlarmCount)
{
    placedPoint(1, QStringLiteral("P1"), 10, 10);
    DataTab tab(*services, given(), 0, 0, &window);
    ASSERT_TRUE(support::waitUntil([&] { return tab.marks().marks().size() == 1 && !tab.marks().isLoading(); }));
    EXPECT_EQ(listings(), 1);
    tab.setInputs(given(), 5, 0);
    // Gives an unwanted reload the chance to send its request; without this the next check would
    // pass too early.
    support::processEvents();
    EXPECT_EQ(listings(), 1) << "an alarm count alone";
    tab.setInputs(given(), 5, 1);
    ASSERT_TRUE(support::waitUntil([&] { return listings() == 2 && !tab.marks().isLoading(); }));
    // This project is not in the cloud, so its listing is empty. The final check then shows that
    // the marks of the earlier project do not stay behind.
    tab.setInputs(client::ProjectInfo{cloud::AssetId(uuid('a', 9)), QStringLiteral("Other")}, 5, 1);
    ASSERT_TRUE(support::waitUntil([&] { return listings() == 3 && !tab.marks().isLoading(); }));
    EXPECT_TRUE(tab.marks().marks().isEmpty());
}

// The label of a chip names what a click will do, so it reads "Show" while its markers are hidden.
// The number counts the loaded marks and does not depend on the filter.
TEST_F(ProjectDetail, ChipsCountHiddenDevicesAndToggleWhatTheViewShows)
{
    placedPoint(1, QStringLiteral("P1"), 10, 10);
    placedDevice(1, 50, 50);
    placedDevice(2, 70, 30);
    ASSERT_TRUE(open(given()));
    DataTab* tab = page->dataTab();
    EXPECT_EQ(tab->deviceChip()->label(), QStringLiteral("Show Devices"));
    EXPECT_EQ(tab->deviceChip()->countText(), QStringLiteral("2"));
    EXPECT_EQ(tab->pointChip()->label(), QStringLiteral("Hide Monitoring Points"));
    EXPECT_EQ(tab->pointChip()->countText(), QStringLiteral("1"));
    ASSERT_EQ(tab->plan()->markers().size(), 1) << "devices hidden at start";
    EXPECT_EQ(tab->plan()->markers()[0].label, QStringLiteral("P1"));

    QTest::mouseClick(tab->deviceChip(), Qt::LeftButton);
    QTest::mouseClick(tab->pointChip(), Qt::LeftButton);
    EXPECT_EQ(tab->deviceChip()->label(), QStringLiteral("Hide Devices"));
    EXPECT_EQ(tab->pointChip()->label(), QStringLiteral("Show Monitoring Points"));
    EXPECT_EQ(tab->pointChip()->countText(), QStringLiteral("1")) << "hidden ones still counted";
    // Both filters are now reversed: the point has gone and the two devices remain.
    ASSERT_EQ(tab->plan()->markers().size(), 2);
    EXPECT_TRUE(tab->plan()->markers()[0].device);
    EXPECT_EQ(tab->plan()->markers()[0].label, QStringLiteral("SN-1"));
}

// Point and device lie on the same spot, so a press there would be ambiguous if hidden markers
// could be grabbed.
TEST_F(ProjectDetail, AHiddenMarkerCannotBeGrabbedAndAShownOneIsDraggedAndStored)
{
    const QString point = placedPoint(1, QStringLiteral("P1"), 10, 10);
    const QString device = placedDevice(1, 10, 10);
    ASSERT_TRUE(open(given()));
    client::FloorPlanBox* plan = page->dataTab()->plan();
    const QPoint at = plan->geometry().markerRect(QPointF(10, 10)).center().toPoint();
    // The size at which the picture is drawn, which depends on the box and need not be 800 by 400.
    const QSizeF shown = plan->geometry().picture().size();

    // A 2 px move snaps back and writes nothing.
    QTest::mousePress(plan, Qt::LeftButton, {}, at);
    QTest::mouseMove(plan, at + QPoint(2, 0));
    QTest::mouseRelease(plan, Qt::LeftButton, {}, at + QPoint(2, 0));
    support::processEvents();
    EXPECT_EQ(page->dataTab()->marks().marks()[0].marker.percent(), QPointF(10, 10));

    // 40 px to the right is written once, the device under it untouched.
    QTest::mousePress(plan, Qt::LeftButton, {}, at);
    // The move comes in two steps, so a write for each mouse move would show up in the count of
    // writes below.
    QTest::mouseMove(plan, at + QPoint(20, 0));
    QTest::mouseMove(plan, at + QPoint(40, 0));
    QTest::mouseRelease(plan, Qt::LeftButton, {}, at + QPoint(40, 0));
    // Turns the pixels moved into a percentage of the drawn width. Were the picture drawn 800
    // pixels wide, 40 pixels would be 5 percent and the marker would move from 10 to 15.
    const double expectedX = 10 + 40 * 100 / shown.width();
    // The write is still under way when the mouse is released, so the cloud is polled until the
    // new position arrives.
    ASSERT_TRUE(support::waitUntil([&] {
        const auto stored = cloud.attribute(QStringLiteral("ASSET"), point, QStringLiteral("SERVER_SCOPE"),
                                            QStringLiteral("floorPlanMarker"));
        return stored && std::abs((*stored)["value"]["x"].get<double>() - expectedX) < 1e-9;
    }));
    const auto writes = cloud.http().requestsTo(
        QStringLiteral("/api/plugins/telemetry/ASSET/%1/attributes/SERVER_SCOPE").arg(point));
    // Counts the requests of the whole test, so it also proves that the 2 px move wrote nothing.
    EXPECT_EQ(writes.size(), 1);
    const auto stored = cloud.attribute(QStringLiteral("DEVICE"), device, QStringLiteral("SERVER_SCOPE"),
                                        QStringLiteral("floorPlanMarker"));
    EXPECT_EQ((*stored)["value"]["x"], 10) << "a hidden device cannot be grabbed";
}

TEST_F(ProjectDetail, TheAddSheetOpensItsScreensAndReloadsAfterBindAndAddOnly)
{
    DataTab tab(*services, given(QStringLiteral("Harbour Bridge")), 0, 0, &window);
    // The first load has to finish here, or its listing could be mistaken for a reload caused by
    // the sheet.
    ASSERT_TRUE(support::waitUntil([&] { return !tab.marks().isLoading() && listings() == 1; }));

    // Each opening of the sheet uses up one answer, in this order: nothing for a cancel, then rows
    // 0, 1 and 2. The four calls below depend on it.
    dialogs.sheetAnswers = {QVariant(), QVariant(0), QVariant(1), QVariant(2)};
    screens.answers[QStringLiteral("device_bind")] = QVariant(false);
    support::await(tab.showAddActionSheet());
    EXPECT_TRUE(screens.opened.isEmpty()) << "cancel does nothing";
    EXPECT_EQ(listings(), 1);

    support::await(tab.showAddActionSheet());
    ASSERT_EQ(screens.opened.size(), 1);
    EXPECT_EQ(screens.opened[0].name, QStringLiteral("device_bind"));
    EXPECT_TRUE(screens.opened[0].hasContext);
    EXPECT_EQ(listings(), 2) << "reloaded though the bind returned false";

    support::await(tab.showAddActionSheet());
    ASSERT_EQ(screens.opened.size(), 2);
    EXPECT_EQ(screens.opened[1].name, QStringLiteral("monitoring_point_editor"));
    EXPECT_EQ(listings(), 3) << "reloaded though the editor gave nothing";

    support::await(tab.showAddActionSheet());
    ASSERT_EQ(screens.opened.size(), 3);
    EXPECT_EQ(screens.opened[2].name, QStringLiteral("workorder_editor"));
    // The work order starts from the project: its name serves as title, and a single reference
    // points back to it.
    const Json draft = screens.opened[2].inputs["draft"];
    EXPECT_EQ(draft["title"], "Harbour Bridge");
    EXPECT_EQ(draft["description"], "");
    EXPECT_EQ(draft["workorderType"], "GENERAL");
    ASSERT_EQ(draft["refs"].size(), 1u);
    EXPECT_EQ(draft["refs"][0]["entityType"], "PROJECT");
    EXPECT_EQ(draft["refs"][0]["id"], client::str(projectId));
    EXPECT_EQ(draft["refs"][0]["title"], "Harbour Bridge");
    EXPECT_EQ(listings(), 3) << "no reload after a work order";

    // The cancelled sheet is recorded too, which makes four. The rows are read from the first one.
    ASSERT_EQ(dialogs.sheets.size(), 4);
    auto* sheet = qobject_cast<client::ActionSheet*>(dialogs.sheets[0].sheet.data());
    ASSERT_NE(sheet, nullptr);
    QStringList rows;
    for (auto* button : sheet->rowButtons())
        rows.append(button->text());
    EXPECT_EQ(rows, (QStringList{QStringLiteral("Bound Device"), QStringLiteral("Add Monitoring Point"),
                                 QStringLiteral("Create Work Order")}));
    EXPECT_EQ(sheet->cancelButton()->text(), QStringLiteral("Cancel"));
}

// The cards are clicked without waiting in between, so the names below also check that the screens
// open in card order. Each screen has to receive the id of the project.
TEST_F(ProjectDetail, FeatureCardsOpenTheProjectsScreens)
{
    DataTab tab(*services, given(), 0, 0, &window);
    tab.resize(800, 900);
    tab.show();
    QStringList titles;
    for (client::FeatureCard* card : tab.featureCards()) {
        titles.append(card->title());
        QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(20, 20));
    }
    ASSERT_TRUE(support::waitUntil([&] { return screens.opened.size() == 4; }));
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Data"), QStringLiteral("Reports"), QStringLiteral("Alarms"),
                                   QStringLiteral("Assets")}));
    QStringList names;
    for (const auto& opened : screens.opened) {
        names.append(opened.name);
        EXPECT_TRUE(opened.hasContext);
        EXPECT_EQ(opened.inputs["projectId"], client::str(projectId));
    }
    EXPECT_EQ(names, (QStringList{QStringLiteral("point_detail"), QStringLiteral("project_data_center"),
                                  QStringLiteral("alarm_center"), QStringLiteral("asset_manage")}));
}

TEST_F(ProjectDetail, EditingAPointThatCannotBeLoadedSaysSo)
{
    ToastRecorder toasts(&window);
    DataTab tab(*services, given(), 0, 0, &window);
    ASSERT_TRUE(support::waitUntil([&] { return !tab.marks().isLoading() && listings() == 1; }));
    // No point with this id is stored, so loading it fails. The editor must then stay closed,
    // since it would have nothing to edit.
    support::await(tab.editPoint(cloud::AssetId(uuid('b', 404))));
    EXPECT_TRUE(toasts.texts.contains(QStringLiteral("Failed to load monitoring point. Refresh and try again.")));
    EXPECT_TRUE(screens.opened.isEmpty());

    // Stored after the tab loaded its marks, so editPoint has to fetch the point by id and cannot
    // take it from the tab.
    const QString point = placedPoint(1, QStringLiteral("P1"), 10, 10);
    screens.answers[QStringLiteral("monitoring_point_editor")] = QVariant(true);
    support::await(tab.editPoint(cloud::AssetId(point)));
    ASSERT_EQ(screens.opened.size(), 1);
    EXPECT_EQ(screens.opened[0].name, QStringLiteral("monitoring_point_editor"));
    // The total rises from 1 to 2 over both edits, so the failed one did not reload the marks.
    EXPECT_EQ(listings(), 2) << "reloaded after a save";
}

}  // namespace
