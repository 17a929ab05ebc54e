// The office road of a signed-in user: the project list, a project's detail, a seeded
// camera bound and placed on the floor plan, a monitoring point added on it, and the
// point data overview of that point with its CSV download into the documents root.

#include "office_fixture.h"

#include "ui/pages/project/data_tab.h"
#include "ui/pages/project/device_bind_page.h"
#include "ui/pages/project/floor_plan_box.h"
#include "ui/pages/project/point_detail_page.h"
#include "ui/pages/project/point_detail_sheets.h"
#include "ui/pages/project/save_monitoring_point_page.h"
#include "view_models/office/point_detail_engine.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QRadioButton>

namespace e2e {
namespace {

using client::Json;

// A camera of the tenant that no project holds yet.
const QString kCameraId = QStringLiteral("d0000000-0000-4000-8000-000000000030");
// The picker rows, the camera's deviceId attribute and both bind steps use this name, so they must
// change together.
const QString kCameraName = QStringLiteral("T8L0302");
const QString kCameraLabel = QStringLiteral("Span camera");
// Typed into the editor, then looked for again in the point picker and in the first column of the
// CSV.
const QString kPointLabel = QStringLiteral("Span crest");

// The three road steps build on each other: each needs `detail` from openProject, the point needs
// the bound camera, and the download needs the `pointId` that addThePoint finds.
class OfficeRoadTest : public OfficeRoad {
protected:
    OfficeRoadTest()
    {
        // The base constructor has already loaded the seed, so this adds one camera to it before
        // any page asks for devices. The type has to equal the row that bindTheCamera picks.
        Json camera{{"name", kCameraName.toStdString()}, {"label", kCameraLabel.toStdString()}, {"type", "T8L"}};
        camera["id"] = support::FakeCloud::entityId(QStringLiteral("DEVICE"), kCameraId);
        cloud.putDevice(camera);
        cloud.setAttribute(QStringLiteral("DEVICE"), kCameraId, QStringLiteral("SERVER_SCOPE"),
                           QStringLiteral("deviceId"), kCameraName.toStdString());
        // The point editor's target picker is answered with "1", the targetId of the first entry
        // here.
        cloud.setAttribute(QStringLiteral("DEVICE"), kCameraId, QStringLiteral("SERVER_SCOPE"),
                           QStringLiteral("targets"),
                           Json::parse(R"([{"targetId": "1", "name": "crest"}, {"targetId": "2", "name": "toe"}])"));
    }

    // Add → "Bound Device": the type and the camera picked, a press on the plan, Bind.
    void bindTheCamera()
    {
        click(detail->dataTab()->addButton());
        // A fatal assertion leaves only the helper it fails in; the wrapper ends this method too,
        // instead of going on with a page that never opened.
        ASSERT_NO_FATAL_FAILURE(chooseAction(QStringLiteral("Bound Device")));
        auto* page = waitForPage<client::DeviceBindPage>();
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(support::waitUntil([&] { return !page->deviceTypes().isEmpty(); })) << "no device types";
        click(page->typeSelector());
        ASSERT_NO_FATAL_FAILURE(pick(QStringLiteral("T8L")));
        // Both halves are needed: before the load starts the page may be idle with an empty list,
        // and the picker would open without rows.
        ASSERT_TRUE(support::waitUntil([&] { return !page->isLoadingDevices() && !page->devices().isEmpty(); }));
        click(page->deviceSelector());
        ASSERT_NO_FATAL_FAILURE(pick(kCameraName));
        // The press comes before Bind because the marker it sets is what gets stored.
        FloorPlanPress(page->map(), 0.25, 0.5);
        // Read now, while the page is open: a successful bind returns to the detail, and `page`
        // must not be used after that.
        const QPointF marker = page->marker();
        click(page->bindButton());
        ASSERT_NO_FATAL_FAILURE(answer(true));
        ASSERT_TRUE(support::waitUntil([&] { return lastToast() == QStringLiteral("Bound successfully"); }))
            << lastToast().toStdString();
        ASSERT_TRUE(support::waitUntil([&] { return router().currentPage() == detail; })) << "the bind page stayed";
        settle();
        const auto stored = cloud.attribute(QStringLiteral("DEVICE"), kCameraId, QStringLiteral("SERVER_SCOPE"),
                                            QStringLiteral("floorPlanMarker"));
        ASSERT_TRUE(stored);
        // Compared with the page's own marker, not with 0.25 and 0.5, since the press was cut to
        // whole pixels and need not land on those exact shares.
        EXPECT_EQ((*stored)["value"], (Json{{"x", marker.x()}, {"y", marker.y()}}));
        // Devices are hidden at first: the chip shows them.
        ASSERT_FALSE(detail->dataTab()->marks().devicesShown());
        click(detail->dataTab()->deviceChip(), QPoint(10, 10));
        // Matched by device id, because the plan may carry other markers as well.
        ASSERT_TRUE(support::waitUntil([&] {
            for (const auto& mark : detail->dataTab()->plan()->markers()) {
                if (mark.id == kCameraId)
                    return true;
            }
            return false;
        })) << "the plan does not show the bound camera";
    }

    // A press at a share of the shown picture.
    static void FloorPlanPress(client::FloorPlanBox* box, double x, double y)
    {
        // Shares count from the picture's edges, not the widget's, so a margin around the picture
        // doesn't shift the spot. With left 20 and width 400, x = 0.25 gives 20 + 100 = 120.
        const QRectF picture = box->geometry().picture();
        QTest::mousePress(box, Qt::LeftButton, {},
                          QPoint(int(picture.left() + picture.width() * x), int(picture.top() + picture.height() * y)));
        // Released at the very point of the press, with no move between, so it cannot pass for a
        // drag.
        QTest::mouseRelease(box, Qt::LeftButton, {},
                            QPoint(int(picture.left() + picture.width() * x), int(picture.top() + picture.height() * y)));
    }

    // Add → "Add Monitoring Point": named, on the camera's first target, dx ticked, placed, saved.
    void addThePoint()
    {
        click(detail->dataTab()->addButton());
        ASSERT_NO_FATAL_FAILURE(chooseAction(QStringLiteral("Add Monitoring Point")));
        auto* page = waitForPage<client::SaveMonitoringPointPage>();
        ASSERT_NE(page, nullptr);
        type(page->nameField(), kPointLabel);
        // The same wait as in the bind: the load must be over and have brought rows before the
        // picker opens.
        ASSERT_TRUE(support::waitUntil([&] { return !page->isLoadingDevices() && !page->devices().isEmpty(); }));
        click(page->deviceSelector());
        ASSERT_NO_FATAL_FAILURE(pick(kCameraName));
        // Targets belong to the chosen camera, so they are waited for only after it is picked.
        ASSERT_TRUE(support::waitUntil([&] { return !page->isLoadingTargets() && !page->targets().isEmpty(); }));
        click(page->targetSelector());
        ASSERT_NO_FATAL_FAILURE(pick(QStringLiteral("1")));
        // Collects every offered label, so a failed check below can tell which metrics there were.
        QStringList metrics;
        for (QCheckBox* box : page->metricBoxes()) {
            metrics << box->text();
            if (box->text() == QStringLiteral("dx"))
                tick(box);
        }
        // The whole set is compared: a box that was ticked from the start would fail here just as
        // a missed click on dx would.
        ASSERT_EQ(page->selectedCodes(), QSet<QString>{QStringLiteral("dx")}) << metrics.join(", ").toStdString();
        FloorPlanPress(page->map(), 0.3, 0.6);
        click(page->saveButton());
        // The last toast is still the bind's until this one arrives, so the text itself has to be
        // waited for.
        ASSERT_TRUE(support::waitUntil([&] { return lastToast() == QStringLiteral("Monitoring point created"); }))
            << lastToast().toStdString();
        ASSERT_TRUE(support::waitUntil([&] { return router().currentPage() == detail; })) << "the editor stayed";
        settle();
        // The cloud gives the new point its id during the save; the camera's "Measures" relation
        // is where the test learns it.
        for (const Json& relation : cloud.relations()) {
            if (relation["from"]["id"] == kCameraId.toStdString() && relation.value("type", "") == "Measures")
                pointId = QString::fromStdString(relation["to"]["id"].get<std::string>());
        }
        ASSERT_FALSE(pointId.isEmpty()) << "the camera measures no point";
    }

    // "Data" opens the point data overview; the point ticked, a day of history, Download.
    void downloadThePointsCsv()
    {
        // The platform's rule chain copies the camera's readings onto the point.
        const qint64 now = services.clock.nowMs();
        // Both readings, two hours and one hour old, lie within the day of history chosen later,
        // and are in place before the overview opens.
        cloud.addPoint(QStringLiteral("ASSET"), pointId, QStringLiteral("dx"), now - 2 * 3600 * 1000, 0.42);
        cloud.addPoint(QStringLiteral("ASSET"), pointId, QStringLiteral("dx"), now - 3600 * 1000, 0.47);

        ASSERT_NO_FATAL_FAILURE(openFeature(QStringLiteral("Data")));
        auto* page = waitForPage<client::PointDetailPage>();
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(support::waitUntil([&] { return !page->engine().isLoadingPoints(); }));
        click(page->pointRow());
        client::PointPickerSheet* sheet = nullptr;
        ASSERT_TRUE(support::waitUntil([&] {
            sheet = root->findChild<client::PointPickerSheet*>();
            return sheet && sheet->isVisible();
        })) << "no point picker";
        settle();
        bool ticked = false;
        // Leaves just the new point ticked: a box already checked for it is left alone, since a
        // click would clear it, and other checked boxes are cleared. Otherwise the first CSV row
        // could belong to another point.
        for (QCheckBox* box : sheet->pointBoxes()) {
            if (box->text().contains(kPointLabel)) {
                if (!box->isChecked())
                    tick(box);
                ticked = true;
            } else if (box->isChecked()) {
                tick(box);
            }
        }
        ASSERT_TRUE(ticked) << "the picker does not offer the new point";
        click(sheet->confirmButton());
        settle();
        // The test picks no metric itself; the row has to arrive at dx for the chosen point.
        ASSERT_TRUE(support::waitUntil([&] { return page->metricRowValue() == QStringLiteral("dx"); }))
            << "metric " << page->metricRowValue().toStdString();
        click(page->historyOptions()[0]);
        ASSERT_TRUE(support::waitUntil([&] { return page->showsChart() && !page->showsLoading(); }))
            << page->placeholderText().toStdString();
        click(page->downloadButton());
        ASSERT_TRUE(support::waitUntil([&] { return lastToast() == QStringLiteral("Exported successfully"); }))
            << lastToast().toStdString();
        // The folder is named by the project's id, while the file name begins with its label.
        const QDir folder(services.roots().documents + QLatin1Char('/') + kProjectId);
        const QStringList files = folder.entryList(QDir::Files);
        ASSERT_EQ(files.size(), 1) << files.join(QLatin1Char(',')).toStdString();
        EXPECT_TRUE(files[0].startsWith(kProjectLabel + QStringLiteral("_dx_"))) << files[0].toStdString();
        QFile file(folder.filePath(files[0]));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Splitting a header, one row and a closing newline gives three pieces, the last one
        // empty; the first data row is therefore at index 1.
        const QList<QByteArray> lines = file.readAll().split('\n');
        ASSERT_GE(lines.size(), 3);
        // The row opens with point and metric and ends with the value, here (0.42 + 0.47) / 2 =
        // 0.445.
        EXPECT_TRUE(lines[1].startsWith(kPointLabel.toUtf8() + ",dx,")) << lines[1].toStdString();
        // The history comes averaged over its interval: the two readings make one row.
        EXPECT_NEAR(lines[1].split(',').last().toDouble(), 0.445, 1e-9) << lines[1].toStdString();
        ASSERT_NO_FATAL_FAILURE(goBack());
    }

    // Empty until addThePoint succeeds; the download and the expected writes both rely on it.
    QString pointId;
};

TEST_F(OfficeRoadTest, BindsACameraAddsAPointAndDownloadsItsCsv)
{
    // Signing in comes first, as it also leads to the project list where openProject looks for the
    // card.
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_NO_FATAL_FAILURE(openProject(kProjectId));
    ASSERT_NO_FATAL_FAILURE(bindTheCamera());
    ASSERT_NO_FATAL_FAILURE(addThePoint());
    ASSERT_NO_FATAL_FAILURE(downloadThePointsCsv());

    const QString cameraAttributes =
        QStringLiteral("POST /api/plugins/telemetry/DEVICE/%1/attributes/SERVER_SCOPE").arg(kCameraId);
    // Can be built only after the road has run, because the id is unknown before.
    const QString pointAttributes =
        QStringLiteral("POST /api/plugins/telemetry/ASSET/%1/attributes/SERVER_SCOPE").arg(pointId);
    // The bind: its "Contains" relation, then the marker; the point: its asset, the
    // project's "Contains", its attributes and the camera's "Measures".
    EXPECT_EQ(cloudWrites(), (Writes{QStringLiteral("POST /api/relation"), cameraAttributes,
                                     QStringLiteral("POST /api/asset"), QStringLiteral("POST /api/relation"),
                                     pointAttributes, QStringLiteral("POST /api/relation")}));
    // The list of writes shows method and path only, so its three relation posts look alike; their
    // bodies tell which ends were joined and in what order.
    Writes relations;
    for (const support::RecordedRequest& request : cloud.http().requestsTo(QStringLiteral("/api/relation"))) {
        const Json sent = request.json();
        relations << QStringLiteral("%1 %2 %3").arg(QString::fromStdString(sent["from"]["id"].get<std::string>()),
                                                    QString::fromStdString(sent["type"].get<std::string>()),
                                                    QString::fromStdString(sent["to"]["id"].get<std::string>()));
    }
    EXPECT_EQ(relations, (Writes{kProjectId + QStringLiteral(" Contains ") + kCameraId,
                                 kProjectId + QStringLiteral(" Contains ") + pointId,
                                 kCameraId + QStringLiteral(" Measures ") + pointId}));
    // Binding and measuring a camera here concerns the platform alone; reads from the instrument
    // would still be allowed.
    EXPECT_TRUE(instrumentWrites(hotspot).isEmpty());
    // Kept last: it leaves the current page and takes the captured console text, so later output
    // would escape the search for secrets.
    endChecks();
}

}  // namespace
}  // namespace e2e
