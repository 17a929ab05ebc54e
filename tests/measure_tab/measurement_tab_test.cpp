/*
 * Drives a whole MeasurementTab against the fixture's blocs and checks what the tab sends back. A
 * test loads targets, opens the tab, feeds events to the chart or device bloc, and then reads the
 * query, the button texts, the overlay or the table model. Requests to navigate or to start
 * measuring come back through callbacks that append to two string lists. The delayed first choice
 * of a target runs on services.clock, which the tests advance by hand, while stored history is
 * waited for with waitUntil.
 */
#include "measure_fixture.h"
#include "ui/device_home/measurement_tab/chart_query_row.h"
#include "ui/device_home/measurement_tab/data_table_model.h"
#include "ui/device_home/measurement_tab/data_view.h"
#include "ui/device_home/measurement_tab/measurement_tab.h"
#include "ui/device_home/transfer/measurement_export.h"
#include "ui/device_home/transfer/measurement_sync.h"

#include <QPushButton>
#include <QToolButton>

namespace {

using client::ChartQueryData1;

class Tab : public measuretest::MeasureFixture {
protected:
    // The caller owns the tab, and resetting the pointer is how a test leaves the page. The
    // callbacks hold `this`, so the tab must go before the fixture does.
    std::unique_ptr<client::MeasurementTab> open()
    {
        client::MeasurementTabActions actions;
        actions.onNavigate = [this](const QString& key) { navigated << key; };
        actions.startMeasure = [this](const client::WyDeviceState& s) { started << s.deviceId; };
        auto tab = std::make_unique<client::MeasurementTab>(*services, device, targets, chart, actions, &window);
        window.resize(900, 800);
        window.show();
        tab->resize(900, 800);
        tab->show();
        return tab;
    }
    // Sends the status as an attribute event for WY0001 and drains the event loop, so that the
    // button text can be read right after the call.
    void setStatus(client::WyDeviceStatus status)
    {
        client::WyDeviceAttribute attribute;
        attribute.wyID = QStringLiteral("WY0001");
        attribute.wyDeviceStatus = status;
        device.add(client::UpdateDeviceAttributes{attribute});
        support::processEvents();
    }

    QStringList navigated;
    QStringList started;
};

TEST_F(Tab, PicksTheFirstTargetAfter1500msAndShowsItsLiveData)
{
    loadTargets({"A", "B"});
    auto tab = open();
    // This one reading for A is the single row that the table must show at the end, once A is the
    // target.
    chart.add(client::DisplacementUpdateData{measuretest::displacements({{"A", nowMs() - 1000, 1.5, 2.5}})});
    // A change within the delay is replaced by the opening query with the first target.
    ChartQueryData1::Changes env;
    env.chartType = client::MeasurementType::environment;
    chart.add(client::UpdateChartQuery{query().copyWith(env), QStringLiteral("WY0001")});
    // The edge of the delay: at 1499 ms there is still no target, and one more millisecond, 1500
    // in all, brings A.
    services.clock.advance(1499);
    EXPECT_EQ(query().targetId(), std::nullopt);
    services.clock.advance(1);
    EXPECT_EQ(query().targetId(), QStringLiteral("A"));
    EXPECT_EQ(query().chartType(), client::MeasurementType::displacement);
    EXPECT_EQ(tab->dataView()->tableModel()->rowCount(), 0);  // filled only in table mode
    // The row count is read straight after the click with no event processing between, so the
    // switch to table mode has to fill the rows by itself.
    tab->dataView()->modeButton()->click();
    EXPECT_EQ(tab->dataView()->tableModel()->rowCount(), 1);

    // Re-entering with a target chosen: no automatic choice.
    tab.reset();
    ChartQueryData1::Changes b;
    b.targetId = QStringLiteral("B");
    chart.add(client::UpdateChartQuery{query().copyWith(b), QStringLiteral("WY0001")});
    auto again = open();
    // 2000 ms is past the 1500 ms delay, so an automatic choice of A would have replaced B by now.
    services.clock.advance(2000);
    EXPECT_EQ(query().targetId(), QStringLiteral("B"));
}

TEST_F(Tab, NoTargetsNothingIsChosenNotEvenLater)
{
    auto tab = open();
    services.clock.advance(1500);
    // The targets arrive only after the delay has run out on an empty list. The further 5000 ms
    // show that the choice is not tried again.
    loadTargets({"A"});
    services.clock.advance(5000);
    EXPECT_EQ(query().targetId(), std::nullopt);
}

TEST_F(Tab, ATabTakenDownBeforeTheDelayChoosesNothing)
{
    loadTargets({"A"});
    auto tab = open();
    // The pending choice has to end with the tab. If it outlived the tab, A would be set at 1500
    // ms.
    tab.reset();
    services.clock.advance(1500);
    EXPECT_EQ(query().targetId(), std::nullopt);
}

TEST_F(Tab, StartStopLabelByStatusBothOpenThePanel)
{
    auto tab = open();
    EXPECT_EQ(tab->startStopButton()->text(), QStringLiteral("Stop"));  // no attributes yet
    struct Case {
        client::WyDeviceStatus status;
        const char* label;
    };
    // Only idle gives "Measurement". The other four states read "Stop", as does a device whose
    // attributes have not come yet.
    const Case cases[] = {{client::WyDeviceStatus::idle, "Measurement"},
                          {client::WyDeviceStatus::measuring, "Stop"},
                          {client::WyDeviceStatus::testing, "Stop"},
                          {client::WyDeviceStatus::initializing, "Stop"},
                          {client::WyDeviceStatus::accuracyCalibration, "Stop"}};
    for (const Case& c : cases) {
        setStatus(c.status);
        EXPECT_EQ(tab->startStopButton()->text(), QString::fromLatin1(c.label)) << c.status.toString().toStdString();
        tab->startStopButton()->click();
    }
    // One entry for each of the five cases: the click asks for the panel whatever the label says.
    EXPECT_EQ(started.size(), 5);
    tab->initButton()->click();
    EXPECT_EQ(navigated, QStringList{"targetManage"});
    EXPECT_EQ(tab->initButton()->text(), QStringLiteral("Initialization"));
    EXPECT_EQ(tab->syncButton()->toolTip(), QStringLiteral("Synchronize"));
    EXPECT_EQ(tab->exportButton()->toolTip(), QStringLiteral("Export"));
}

TEST_F(Tab, SyncNeedsTheLocalAddressExportOpensItsDialog)
{
    loadTargets({"A"});
    auto tab = open();
    // An empty base address leaves no local connection, so the click must end in a toast with no
    // overlay opened.
    services->instrument().rebase(QString());
    tab->syncButton()->click();
    EXPECT_EQ(toast(), QStringLiteral("Please connect to the device Wi-Fi before syncing data"));
    EXPECT_EQ(overlayContent(), nullptr);

    services->instrument().rebase(instrument.baseUrl());
    tab->syncButton()->click();
    auto* popup = qobject_cast<client::PopupWrap*>(overlayContent());
    ASSERT_NE(popup, nullptr);
    EXPECT_NE(popup->findChild<client::MeasurementSync*>(), nullptr);
    EXPECT_EQ(popup->requestedWidth(), 450);
    // The sync popup has to be closed and its events run before the export click, or the next look
    // at the overlay could still find it.
    client::ModalOverlay::topmost(&window)->close();
    support::processEvents();

    tab->exportButton()->click();
    popup = qobject_cast<client::PopupWrap*>(overlayContent());
    ASSERT_NE(popup, nullptr);
    EXPECT_NE(popup->findChild<client::MeasurementExport*>(), nullptr);
}

}  // namespace

namespace {

TEST_F(Tab, ALiveReadingWhileHistoryIsShownLeavesTheTableAsItIs)
{
    loadTargets({"A"});
    constexpr qint64 kMinute = 60'000;
    // Integer division drops the part of a minute: 125'000 / 60'000 * 60'000 gives 120'000.
    const qint64 end = nowMs() / kMinute * kMinute;
    QList<QVariantList> rows;
    // The rows go back from `end` a minute at a time, from 1 to 20 minutes before it, so all of
    // them lie inside the hour queried below.
    for (int i = 0; i < 20; ++i)
        rows.append({QStringLiteral("A"), end - (i + 1) * kMinute, double(i), double(i) * 2, 1.0, 2.0, 3.0});
    client::TelemetryRepository telemetry(paths);
    support::await(telemetry.database(QStringLiteral("WY0001"))
                       .executeBatch(QStringLiteral("INSERT INTO displacement VALUES (?, ?, ?, ?, ?, ?, ?, 0, 0)"), rows));
    auto tab = open();
    client::ChartQueryData1::Options options;
    options.targetId = QStringLiteral("A");
    chart.add(client::UpdateChartQuery{
        ChartQueryData1(client::MeasurementType::displacement, QDateTime::fromMSecsSinceEpoch(end), false,
                        std::chrono::hours(1), QDateTime::fromMSecsSinceEpoch(end - 60 * kMinute), options),
        QStringLiteral("WY0001")});
    ASSERT_TRUE(support::waitUntil([&] { return tab->dataView()->tableModel()->rowCount() == 0; }));
    tab->dataView()->modeButton()->click();
    ASSERT_TRUE(support::waitUntil([&] { return tab->dataView()->tableModel()->rowCount() == 20; }));
    // Counting starts once the 20 rows are in, so their own filling is not counted.
    int resets = 0;
    QObject::connect(tab->dataView()->tableModel(), &QAbstractItemModel::modelReset, [&] { ++resets; });

    chart.add(client::DisplacementUpdateData{measuretest::displacements({{"A", nowMs(), 1.5, 2.5}})});
    // The wait is on the bloc, which proves that the reading has arrived. The events are then
    // drained to give a wrong reset the chance to happen before the count is checked.
    ASSERT_TRUE(support::waitUntil([&] { return !chart.state().chartData.value(QStringLiteral("A")).isEmpty(); }));
    support::processEvents();
    EXPECT_EQ(resets, 0) << "the history rows were fed again";
    EXPECT_EQ(tab->dataView()->tableModel()->rowCount(), 20);

    // A new query is shown, of course.
    chart.add(client::UpdateChartQuery{query().copyWith({.isRealtime = true}), QStringLiteral("WY0001")});
    ASSERT_TRUE(support::waitUntil([&] { return resets > 0; }));
}

}  // namespace
