// The point data overview screen, offscreen, over the run's services on a FakeCloud:
// its top section, chart look, query rows, pickers, aggregation dialog and download,
// driven as a user drives them; dialogs and sheets are recorded doubles.

#include "ui/pages/project/point_detail_page.h"

#include "base/l10n/gen/app_l10n.h"
#include "cloud/thingsboard_client.h"
#include "services/tb_client_service.h"
#include "point_detail/point_seed.h"
#include "support/await.h"
#include "support/fake_cloud.h"
#include "support/recording_dialogs.h"
#include "support/test_services.h"
#include "ui/components/app_bar.h"
#include "ui/components/toast.h"
#include "ui/pages/project/point_detail_chart.h"
#include "ui/pages/project/point_detail_sheets.h"
#include "view_models/office/point_detail_engine.h"

#include <QCheckBox>
#include <QLabel>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QtCharts/QDateTimeAxis>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QSplineSeries>
#include <QtCharts/QValueAxis>

#include <gtest/gtest.h>

#include <memory>

namespace {

using client::Json;
using client::PointDetailPage;
using point_detail_test::putPoint;
using point_detail_test::putProject;
using point_detail_test::uuid;

// Opens the real page in an offscreen window, with services logged in to a FakeCloud, and checks
// what it shows and which requests it makes. Points and samples are put on the cloud first, open()
// then builds the page and waits for its points, and click() works its controls. Sheets and
// pickers do not wait for a user: a test sets the answer on `dialogs` before the click that opens
// one.
class PointDetailScreen : public testing::Test {
protected:
    PointDetailScreen()
    {
        // Dates in the axis, file name and CSV checks below all follow from this instant, which is
        // 13:00 UTC.
        services.clock.setNow(1'715'346'000'000);  // 10 May 2024, 15:00 in central Europe
        services.cloudLogin = true;
        // The platform address has to be set before the login, because the login already talks to
        // the fake.
        client::NetworkSettings network = services->network().get();
        network.platformBaseUrl = cloud.baseUrl();
        services->network().set(network);
        const auto pair = cloud.issueTokens();
        (void)support::await(services->tbClient().loginFromToken(pair.token, pair.refreshToken));
        EXPECT_TRUE(support::waitUntil([this] { return services->tbClient().loggedIn(); }));
        // The doubles are tied to the window that later becomes the parent of each page, so they
        // are in place before a page can open a dialog.
        client::installDialogs(&window, &dialogs);
        shell::installScreens(&window, &screens);
        window.resize(900, 1100);
        window.show();
        putProject(cloud, kProject);
    }

    QString addPoint(int n, const QString& label, Json fields = Json::array({"dx"}))
    {
        return putPoint(cloud, kProject, n, label, std::move(fields));
    }

    // Samples every hour back from now.
    void history(const QString& id, int count, double base = 0.5)
    {
        // Sample i lies i + 1 hours back with the value base + i * 0.01. With the defaults, the
        // newest is one hour old at 0.5 and the one before it is 0.51.
        for (int i = 0; i < count; ++i)
            cloud.addPoint(QStringLiteral("ASSET"), id, QStringLiteral("dx"),
                           services.clock.nowMs() - 3'600'000LL * (i + 1), base + i * 0.01);
    }

    // The reference stays valid until the next open() or page.reset(). std::nullopt opens the page
    // with no preselection at all, which is not the same input as a list naming an unknown point.
    PointDetailPage& open(std::optional<QStringList> preselected)
    {
        page = std::make_unique<PointDetailPage>(*services, project, std::move(preselected), &window);
        page->resize(900, 1100);
        page->show();
        // Loading also ends when the request for the points fails, so this holds for the failure
        // test too.
        EXPECT_TRUE(support::waitUntil([this] { return !page->engine().isLoadingPoints(); }));
        support::processEvents();
        return *page;
    }

    // Waits until no telemetry load is under way.
    [[nodiscard]] bool loaded()
    {
        // True at once when no load is running, so the click that starts the load has to come
        // first.
        return support::waitUntil([this] { return !page->engine().isLoadingTelemetry(); });
    }

    [[nodiscard]] QString toastText() const
    {
        // No toast on show reads as an empty text.
        const client::Toast* toast = client::shownToast(&window);
        return toast ? toast->text() : QString();
    }

    [[nodiscard]] int timeseriesReads(const QString& id) const
    {
        // Counts every read since the cloud started, so tests compare two counts rather than
        // expect a total.
        return static_cast<int>(
            cloud.http().requestsTo(QStringLiteral("/api/plugins/telemetry/ASSET/%1/values/timeseries").arg(id)).size());
    }

    // A tap; click() rather than synthesised mouse events, which a quick second tap
    // turns into a double click.
    void click(QAbstractButton* button)
    {
        button->click();
        support::processEvents();
    }

    // The order of the members matters. `project` is built from kProject and `cloud` from the
    // clock in `services`, so both sources have to be declared earlier.
    const QString kProject = uuid('a', 1);
    support::TestServices services;
    support::FakeCloud cloud{services.clock};
    support::RecordingDialogs dialogs;
    support::RecordingScreens screens;
    QWidget window;
    client::ProjectInfo project{.id = cloud::AssetId(kProject), .name = QStringLiteral("North Bridge")};
    // Declared last and therefore destroyed first, while the window, services and doubles still
    // exist. The page has the window as its parent: if the window went first it would delete the
    // page as its child, and this pointer would delete it a second time.
    std::unique_ptr<PointDetailPage> page;
};

TEST_F(PointDetailScreen, AnUnknownPreselectionSelectsNothingAndAsksForPoints)
{
    addPoint(1, QStringLiteral("Crest"));
    // The cloud does hold a point, so the empty selection comes from the unknown id and not from
    // an empty project.
    auto& p = open(QStringList{QStringLiteral("no-such-point")});
    EXPECT_EQ(p.appBar()->title(), QStringLiteral("North Bridge - Data Overview"));
    EXPECT_EQ(p.placeholderText(), QStringLiteral("Select monitoring points"));
    EXPECT_EQ(p.pointRowValue(), QStringLiteral("Not selected"));
    EXPECT_EQ(p.metricRowValue(), QStringLiteral("Please select"));
    EXPECT_TRUE(p.realtimeOptions()[0]->isChecked()) << "opens in realtime, latest";
    EXPECT_FALSE(p.historyOptions()[0]->isChecked());
}

TEST_F(PointDetailScreen, APreselectedPointGoesLiveWithItsFirstMetricInOrange)
{
    // dy is listed before dx, which shows that the first metric is taken in the listed order and
    // not by the alphabet.
    const QString a = addPoint(1, QStringLiteral("Crest"), Json::array({"dy", "dx"}));
    auto& p = open(QStringList{a});
    ASSERT_TRUE(support::waitUntil([&] { return cloud.ws().subscriptions().size() == 1; }));
    EXPECT_TRUE(p.showsLoading());
    EXPECT_EQ(p.metricRowValue(), QStringLiteral("dy"));
    cloud.ws().pushTelemetry(QStringLiteral("ASSET"), a, QStringLiteral("dy"), services.clock.nowMs(), 1.234);
    // The sample arrives over the socket in its own time. Advancing the clock before the redraw is
    // scheduled would leave the chart undrawn.
    ASSERT_TRUE(support::waitUntil([&] { return p.engine().isFlushScheduled(); }));
    services.clock.advance(400);
    support::processEvents();
    ASSERT_TRUE(p.showsChart());
    EXPECT_EQ(p.metricLine()->text(), QStringLiteral("Current monitoring metric: dy"));
    ASSERT_EQ(p.legendItems().size(), 1);
    EXPECT_EQ(p.legendItems()[0].first, client::colorAt(0));
    EXPECT_EQ(client::colorAt(0), QColor(0xFF9800)) << "orange";
    EXPECT_EQ(p.legendItems()[0].second, QStringLiteral("Crest"));
    const auto series = p.chart()->drawnSeries();
    ASSERT_EQ(series.size(), 1);
    EXPECT_TRUE(qobject_cast<QScatterSeries*>(series[0])) << "one sample is a dot";
    EXPECT_EQ(series[0]->color(), client::colorAt(0));
    EXPECT_EQ(p.chart()->timeAxis()->format(), QStringLiteral("HH:mm"));
    EXPECT_EQ(p.chart()->timeAxis()->tickCount(), 4);
    EXPECT_EQ(p.chart()->valueAxis()->labelFormat(), QStringLiteral("%.2f"));
    // Five seconds after the only sample is not an exact hit, yet that sample is the nearest. Its
    // value 1.234 is shown with two decimals as 1.23.
    p.chart()->selectNearest(services.clock.nowMs() + 5000);
    EXPECT_EQ(p.chart()->tooltipText(), QStringLiteral("Crest: 1.23"));
}

TEST_F(PointDetailScreen, TheTimeAxisShowsDaysForPresetsAndHoursWithinOneDay)
{
    const QString a = addPoint(1, QStringLiteral("Crest"));
    const QString b = addPoint(2, QStringLiteral("Deck"));
    history(a, 30);
    // A base of 2 keeps the curves apart: Crest runs from 0.50 to 0.79 and Deck from 2.00 to 2.29.
    history(b, 30, 2);
    auto& p = open(QStringList{a, b});
    click(p.historyOptions()[0]);
    ASSERT_TRUE(loaded());
    ASSERT_TRUE(p.showsChart());
    // A preset labels the axis with days, even though the samples here cover only 30 hours.
    EXPECT_EQ(p.chart()->timeAxis()->format(), QStringLiteral("MM-dd"));
    const auto series = p.chart()->drawnSeries();
    ASSERT_EQ(series.size(), 2);
    EXPECT_TRUE(qobject_cast<QSplineSeries*>(series[0]));
    EXPECT_EQ(series[0]->color(), client::colorAt(0));
    EXPECT_EQ(series[1]->color(), client::colorAt(1));
    EXPECT_EQ(p.pointRowValue(), QStringLiteral("Crest、Deck"));

    // The recording double hands its answer over (moves it): set it for each sheet.
    dialogs.sheetAnswer = QDate(2024, 5, 10);
    // Picking a date is also what switches the page to the custom range; the option itself is
    // never clicked. With both ends on 10 May the range is a single day, so the axis changes to
    // hours.
    click(p.endDateButton());
    dialogs.sheetAnswer = QDate(2024, 5, 10);
    click(p.startDateButton());
    ASSERT_EQ(dialogs.sheets.size(), 2);
    // Both picks start a load, so the chart is looked at only after the last one has finished.
    ASSERT_TRUE(loaded());
    EXPECT_TRUE(p.customOption()->isChecked());
    EXPECT_EQ(p.startDateButton()->text(), QStringLiteral("2024-05-10"));
    EXPECT_EQ(p.endDateButton()->text(), QStringLiteral("2024-05-10"));
    ASSERT_TRUE(p.showsChart());
    EXPECT_EQ(p.chart()->timeAxis()->format(), QStringLiteral("HH:mm"));
}

TEST_F(PointDetailScreen, ElevenShownPointsReuseOrangeForTheEleventh)
{
    QStringList ids;
    // Eleven points are one more than the ten colours, so index 10 comes round to the colour of
    // index 0.
    for (int i = 1; i <= 11; ++i) {
        ids << addPoint(i, QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0')));
        history(ids.back(), 3, i);
    }
    auto& p = open(ids);
    click(p.historyOptions()[0]);
    ASSERT_TRUE(loaded());
    const auto legend = p.legendItems();
    ASSERT_EQ(legend.size(), 11);
    EXPECT_EQ(legend[10].first, QColor(0xFF9800));
    EXPECT_EQ(legend[1].first, QColor(0x2196F3)) << "blue second";
    // With this many points the row gives their number, where two points are listed by label.
    EXPECT_EQ(p.pointRowValue(), QStringLiteral("11 monitoring points selected"));
}

TEST_F(PointDetailScreen, ThePointPickerTicksAllCountsAndCancelKeeps)
{
    const QString a = addPoint(1, QStringLiteral("A"));
    const QString b = addPoint(2, QStringLiteral("B"));
    auto& p = open(QStringList{a});

    // This sheet is built directly and not through the page, so its ticks do not touch the page's
    // selection.
    client::PointPickerSheet sheet(p.engine().points(), {a});
    sheet.show();
    EXPECT_FALSE(sheet.allBox()->isChecked());
    EXPECT_EQ(sheet.countLabel()->text(), QStringLiteral("Selected 1/2"));
    // B was the only box left, so ticking it must also tick the "all" box, without a click on that
    // one.
    sheet.pointBoxes()[1]->click();
    EXPECT_TRUE(sheet.allBox()->isChecked()) << "every point ticked";
    EXPECT_EQ(sheet.countLabel()->text(), QStringLiteral("Selected 2/2"));
    // The "all" box is ticked at this point, so the click clears every point.
    sheet.allBox()->click();
    EXPECT_FALSE(sheet.pointBoxes()[0]->isChecked());
    EXPECT_FALSE(sheet.pointBoxes()[1]->isChecked());
    EXPECT_EQ(sheet.pendingIds(), QStringList());

    // An empty QVariant is how the double reports a cancelled sheet; the selection must stay at
    // one point.
    dialogs.sheetAnswer = QVariant();  // Cancel
    click(p.pointRow());
    ASSERT_EQ(dialogs.sheets.size(), 1);
    EXPECT_EQ(p.engine().selectedPoints().size(), 1);

    // The answer names B before A, yet the selection must follow the order of the project's
    // points.
    dialogs.sheetAnswer = QStringList{b, a};
    click(p.pointRow());
    ASSERT_TRUE(support::waitUntil([&] { return p.engine().selectedPoints().size() == 2; }));
    EXPECT_EQ(p.engine().selectedPoints()[0].id.id(), a) << "in the points' order";
    EXPECT_EQ(p.pointRowValue(), QStringLiteral("A、B"));
}

TEST_F(PointDetailScreen, ThePickerRefusesWhileEmpty)
{
    // The project has no points here, so there is nothing to pick from and no sheet may open. The
    // metric row refuses for a different reason: no point is selected.
    auto& p = open(std::nullopt);
    click(p.pointRow());
    EXPECT_EQ(toastText(), QStringLiteral("No monitoring points"));
    EXPECT_TRUE(dialogs.sheets.isEmpty());
    click(p.metricRow());
    EXPECT_EQ(toastText(), QStringLiteral("Select a monitoring point first"));
}

TEST_F(PointDetailScreen, TheMetricPickerListsMetricsSortedWithoutRegardToCase)
{
    // The blank entry must not be offered. The first listed metric, dy, is the current one, and in
    // the sorted list Ax, bz, dy it stands at row 2, where the picker has to start.
    const QString a = addPoint(1, QStringLiteral("A"), Json::array({"dy", "Ax", "bz", "  "}));
    auto& p = open(QStringList{a});
    // The answer is a row of the sorted list, so 2 means dy again and 0 further down means Ax.
    dialogs.rowAnswer = 2;
    click(p.metricRow());
    ASSERT_EQ(dialogs.pickers.size(), 1);
    EXPECT_EQ(dialogs.pickers[0].title, QStringLiteral("Select Monitoring Metric"));
    EXPECT_EQ(dialogs.pickers[0].options, (QStringList{QStringLiteral("Ax"), QStringLiteral("bz"), QStringLiteral("dy")}));
    EXPECT_EQ(dialogs.pickers[0].startRow, 2) << "at the current metric";
    ASSERT_TRUE(support::waitUntil([&] { return p.engine().metric() == QStringLiteral("dy"); }));
    dialogs.rowAnswer = 0;
    click(p.metricRow());
    ASSERT_TRUE(support::waitUntil([&] { return p.engine().metric() == QStringLiteral("Ax"); }));
    EXPECT_EQ(p.metricRowValue(), QStringLiteral("Ax"));
}

TEST_F(PointDetailScreen, TheMetricPickerSaysWhenThePointsOfferNone)
{
    // A blank name is the only entry, so the point is selected but has no metric to show or to
    // offer.
    const QString a = addPoint(1, QStringLiteral("A"), Json::array({" "}));
    auto& p = open(QStringList{a});
    click(p.metricRow());
    EXPECT_EQ(toastText(), QStringLiteral("The selected monitoring point has no available metrics"));
    EXPECT_TRUE(dialogs.pickers.isEmpty());
    EXPECT_EQ(p.placeholderText(), QStringLiteral("Select a monitoring metric"));
}

TEST_F(PointDetailScreen, AggregationIsRefusedLiveAndItsCancelChangesNothing)
{
    const QString a = addPoint(1, QStringLiteral("A"));
    auto& p = open(QStringList{a});
    // The page opens live, so the button must refuse with a message before any sheet appears.
    click(p.aggregationButton());
    EXPECT_EQ(toastText(), QStringLiteral("Realtime data mode does not support aggregation"));
    EXPECT_TRUE(dialogs.sheets.isEmpty());

    click(p.historyOptions()[1]);
    ASSERT_TRUE(loaded());
    // Taken after the history load has finished, so that later growth can only come from the
    // aggregation sheet.
    const int reads = timeseriesReads(a);
    dialogs.sheetAnswer = QVariant();
    click(p.aggregationButton());
    ASSERT_EQ(dialogs.sheets.size(), 1);
    support::processEvents();
    EXPECT_EQ(timeseriesReads(a), reads) << "cancel reloads nothing";
    EXPECT_EQ(p.engine().aggregationType(), client::AggregationType::average);

    QVariantMap answer;
    // The sheet answers with a map: the type as an integer and the interval in hours.
    answer[QStringLiteral("type")] = static_cast<int>(client::AggregationType::max);
    answer[QStringLiteral("hours")] = 12;
    dialogs.sheetAnswer = answer;
    click(p.aggregationButton());
    // Confirming costs exactly one new read for the point.
    ASSERT_TRUE(support::waitUntil([&] { return timeseriesReads(a) == reads + 1; }));
    EXPECT_EQ(p.engine().aggregationType(), client::AggregationType::max);
    EXPECT_EQ(p.engine().aggregationHours(), 12);
}

TEST_F(PointDetailScreen, TheAggregationSheetKeepsAWorkingCopy)
{
    client::AggregationSheet sheet(client::AggregationType::average, 2);
    sheet.show();
    ASSERT_EQ(sheet.typeTags().size(), 4);
    ASSERT_EQ(sheet.intervalTags().size(), 5);
    // Tag 1 stands for average and tag 0 for none. Intervals start at 2 hours with tag 0, and tag
    // 3 is 12 hours.
    EXPECT_TRUE(sheet.typeTags()[1]->isChecked());
    EXPECT_TRUE(sheet.intervalTags()[0]->isChecked());
    EXPECT_EQ(sheet.intervalTags()[4]->text(), QStringLiteral("1 days"));
    sheet.typeTags()[0]->click();
    sheet.intervalTags()[3]->click();
    EXPECT_EQ(sheet.type(), client::AggregationType::none);
    EXPECT_EQ(sheet.hours(), 12);
    EXPECT_TRUE(sheet.intervalTags()[3]->isEnabled()) << "intervals stay usable with none";
    EXPECT_FALSE(sheet.typeTags()[1]->isChecked());
}

TEST_F(PointDetailScreen, ARealtimeWindowWhileLiveRefiltersWithoutAReload)
{
    const QString a = addPoint(1, QStringLiteral("A"));
    auto& p = open(QStringList{a});
    ASSERT_TRUE(support::waitUntil([&] { return cloud.ws().subscriptions().size() == 1; }));
    // Counts frames of every kind, so an unsubscribe would be noticed as well as a subscribe.
    const int subscriptions = static_cast<int>(cloud.ws().frames().size());
    click(p.realtimeOptions()[1]);
    EXPECT_TRUE(p.realtimeOptions()[1]->isChecked());
    EXPECT_FALSE(p.realtimeOptions()[0]->isChecked());
    support::processEvents();
    EXPECT_EQ(static_cast<int>(cloud.ws().frames().size()), subscriptions);
    // The realtime and history options exclude each other, although they are separate lists.
    click(p.historyOptions()[2]);
    EXPECT_TRUE(p.historyOptions()[2]->isChecked());
    EXPECT_FALSE(p.realtimeOptions()[1]->isChecked());
}

TEST_F(PointDetailScreen, DownloadRefusesInOrderThenWritesTheShownSamples)
{
    // Each stage removes one reason to refuse: no metric, then a live view still waiting for its
    // first sample, then a finished load without samples, and last a load with data.
    auto& empty = open(std::nullopt);
    click(empty.downloadButton());
    EXPECT_EQ(toastText(), QStringLiteral("Select a monitoring metric"));
    // Destroys the first page, so `empty` must not be used after this. The point added next is
    // found because the second page loads the points anew.
    page.reset();

    const QString a = addPoint(1, QStringLiteral("Crest"));
    auto& live = open(QStringList{a});
    click(live.downloadButton());
    EXPECT_EQ(toastText(), QStringLiteral("Data is loading, please wait"));

    click(live.historyOptions()[0]);
    ASSERT_TRUE(loaded());
    click(live.downloadButton());
    EXPECT_EQ(toastText(), QStringLiteral("No downloadable data"));

    // The page does not see these samples until it loads again. Confirming the sheet with type
    // none causes that load and keeps the two samples unaveraged.
    history(a, 2);
    QVariantMap none;
    none[QStringLiteral("type")] = static_cast<int>(client::AggregationType::none);
    none[QStringLiteral("hours")] = 2;
    dialogs.sheetAnswer = none;
    click(live.aggregationButton());
    ASSERT_TRUE(loaded());
    click(live.downloadButton());
    // A second download on the same day must add a file with the suffix _2 and leave the first in
    // place.
    click(live.downloadButton());
    EXPECT_EQ(toastText(), QStringLiteral("Exported successfully"));
    // Downloads go into a folder under the documents root that is named by the project's id, not
    // by its name.
    const QDir folder(services.roots().documents + QLatin1Char('/') + kProject);
    EXPECT_EQ(folder.entryList(QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("North Bridge_dx_2024-05-10.csv"),
                           QStringLiteral("North Bridge_dx_2024-05-10_2.csv")}));
    QFile file(folder.filePath(QStringLiteral("North Bridge_dx_2024-05-10.csv")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The oldest row comes first: 13:00 with 0.51, then 14:00 with 0.5. The +02:00 offset requires
    // the tests to run in a central European time zone. The space before the first comma belongs
    // to the header.
    EXPECT_EQ(bytes,
              QByteArray("monitoring_point ,metric,ts,value\n"
                         "Crest,dx,2024-05-10T13:00:00.000+02:00,0.51\n"
                         "Crest,dx,2024-05-10T14:00:00.000+02:00,0.5\n"));
}

TEST_F(PointDetailScreen, AFailedPointLoadIsToldAndThePickerThenSaysNoPoints)
{
    // Only the next request for relations fails. Without relations the page knows no points, so
    // the picker has nothing to list.
    cloud.failNext("GET", QStringLiteral("/api/relations"), support::FakeCloud::errorReply(500, 2, QStringLiteral("x")));
    auto& p = open(std::nullopt);
    ASSERT_TRUE(support::waitUntil([&] { return toastText() == QStringLiteral("Failed to load monitoring points"); }));
    click(p.pointRow());
    EXPECT_EQ(toastText(), QStringLiteral("No monitoring points"));
}

TEST_F(PointDetailScreen, ClosingTheScreenUnsubscribesEveryPoint)
{
    const QString a = addPoint(1, QStringLiteral("A"));
    const QString b = addPoint(2, QStringLiteral("B"));
    open(QStringList{a, b});
    ASSERT_TRUE(support::waitUntil([&] { return cloud.ws().subscriptions().size() == 2; }));
    // Destroying the page is the only thing done here; the unsubscribing has to follow from that
    // alone.
    page.reset();
    ASSERT_TRUE(support::waitUntil([&] { return cloud.ws().subscriptions().isEmpty(); }));
}

}  // namespace
