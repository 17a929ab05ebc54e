/*
 * Drives one DataView through its public interface and checks what it shows as chart and as table.
 * A test builds DataViewInputs, hands them to setInputs, then clicks buttons or sends mouse and
 * wheel events and reads back labels, axes, lines, table model or scroll position. Row 0 is the
 * newest reading and the times hang on kT0, so the expected clock texts hold only while the
 * fixture's PinnedZone is in force. The wheel, tick and hover tests process pending events after
 * setInputs, before they measure the canvas.
 */
#include "measure_fixture.h"
#include "ui/device_home/measurement_tab/chart_by_type.h"
#include "ui/device_home/measurement_tab/chart_canvas.h"
#include "ui/device_home/measurement_tab/data_table_model.h"
#include "ui/device_home/measurement_tab/data_view.h"
#include "ui/device_home/measurement_tab/time_ticks.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QValueAxis>
#include <QtCharts/QXYSeries>

#include <cmath>

namespace {

using client::DataView;
using client::DataViewInputs;

// 2023-11-14 22:13:20 UTC, which reads 23:13:20 in the pinned zone; the clock texts expected below
// are counted from it.
constexpr qint64 kT0 = 1'700'000'000'000;

// Builds two-column displacement data with rows one minute apart. The number of times follows
// `xs`, so `ys` must have the same length.
DataViewInputs inputs(QList<double> xs, QList<double> ys, bool realtime = true, int* refreshed = nullptr)
{
    DataViewInputs in;
    in.isRealtime = realtime;
    in.title = QStringLiteral("Displacement (mm)");
    in.fields = client::displacementFields();
    for (qsizetype i = 0; i < xs.size(); ++i)
        in.rows.timesMs.append(kT0 - i * 60'000);  // newest first
    in.rows.values = {xs, ys};
    // The pointer is captured by value, so the counter it points to has to be alive whenever the
    // refresh button is clicked; with null the click counts nothing.
    in.onRefresh = [refreshed] {
        if (refreshed)
            ++*refreshed;
    };
    return in;
}

// A move with no button, as hovering sends it.
void hover(QWidget* viewport, QPoint at, Qt::MouseButtons buttons = Qt::NoButton)
{
    // A move is caused by no button, hence the fixed NoButton; a held button is told through
    // `buttons`, which is what turns the same move into a drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(at), viewport->mapToGlobal(QPointF(at)), Qt::NoButton, buttons,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &move);
}

// Shows the view at a fixed size before each test, so that layout, plot area and scroll bars have
// real geometry. `zone` is declared before `view`: the time zone is pinned before the view exists
// and restored only after it is gone.
class DataViewTest : public testing::Test {
protected:
    DataViewTest()
    {
        view.resize(800, 520);
        view.show();
        support::processEvents();
    }
    // Text of the chart's message, or an empty string while the message is hidden, so one
    // comparison covers both visibility and wording.
    [[nodiscard]] QString message() const
    {
        return view.chartMessage()->isVisibleTo(&view) ? view.chartMessage()->text() : QString();
    }

    measuretest::PinnedZone zone;
    DataView view;
};

TEST_F(DataViewTest, CaptionRefreshAndModeButton)
{
    int refreshed = 0;
    view.setInputs(inputs({1, 2}, {3, 4}, true, &refreshed));
    EXPECT_EQ(view.captionLabel()->text(), QStringLiteral("Real-time Data"));
    ASSERT_TRUE(view.refreshButton()->isVisibleTo(&view));
    view.refreshButton()->click();
    EXPECT_EQ(refreshed, 1);
    // The button names the view it leads to, not the current one: "Table" while the chart shows,
    // "Chart" once the table does.
    EXPECT_EQ(view.modeButton()->text(), QStringLiteral("Table"));

    view.setInputs(inputs({1, 2}, {3, 4}, false));
    EXPECT_EQ(view.captionLabel()->text(), QStringLiteral("Historical Data"));
    EXPECT_FALSE(view.refreshButton()->isVisibleTo(&view));
    view.modeButton()->click();
    EXPECT_TRUE(view.isTable());
    EXPECT_EQ(view.modeButton()->text(), QStringLiteral("Chart"));
}

TEST_F(DataViewTest, EmptyAndAllHiddenTexts)
{
    view.setInputs(inputs({}, {}));
    EXPECT_EQ(message(), QStringLiteral("No data available"));
    // Keys can be toggled while there are no rows. Both stay hidden when data arrives below, which
    // is what brings up the other message there.
    view.toggleKey(QStringLiteral("sigmaX"));
    view.toggleKey(QStringLiteral("sigmaY"));
    EXPECT_EQ(message(), QStringLiteral("No data available"));  // empty wins over hidden

    view.setInputs(inputs({1}, {2}));
    EXPECT_EQ(message(), QStringLiteral("All data series are hidden, click the legend to toggle display status"));
    view.modeButton()->click();  // the table still has every column
    // The time column plus one per field; hiding a series affects the chart alone.
    EXPECT_EQ(view.tableModel()->columnCount(), 3);
    EXPECT_EQ(view.tableModel()->rowCount(), 1);
}

TEST_F(DataViewTest, LegendTogglesAndHiddenKeysOutliveNewInputs)
{
    view.setInputs(inputs({1, 2}, {3, 4}));
    ASSERT_EQ(view.legendEntries().size(), 2);
    EXPECT_EQ(view.titleLabel()->text(), QStringLiteral("Displacement (mm)"));
    view.legendEntries()[0]->click();
    EXPECT_EQ(view.hiddenKeys(), QStringList{"sigmaX"});
    EXPECT_FALSE(view.legendEntries()[0]->isShown());
    EXPECT_TRUE(view.legendEntries()[1]->isShown());
    EXPECT_EQ(message(), QString());
    // With X hidden, the value axis is titled after the one series left.
    EXPECT_EQ(view.chart()->valueAxis()->titleText(), QStringLiteral("Y"));

    // Another kind of data, then displacement again: sigmaX is still hidden.
    DataViewInputs env;
    env.title = QStringLiteral("Temperature (°C)");
    env.fields = client::buildEnvFields(client::MeasurementMetricGroup::environmentTemperature);
    env.rows.timesMs = {kT0};
    env.rows.values = {{21.5}};
    view.setInputs(env);
    // The legend follows the fields of the new inputs, so it shrinks from two entries to one,
    // while the hidden key is kept although no entry stands for it.
    ASSERT_EQ(view.legendEntries().size(), 1);
    EXPECT_TRUE(view.legendEntries()[0]->isShown());
    view.setInputs(inputs({1, 2}, {3, 4}));
    EXPECT_FALSE(view.legendEntries()[0]->isShown());
    view.legendEntries()[0]->click();
    EXPECT_TRUE(view.hiddenKeys().isEmpty());
}

TEST_F(DataViewTest, TableCaptionsAndLines)
{
    // Row 0 has X = 1.5; row 1, a minute older, has no X value, which NaN stands for and the table
    // must print as "null".
    auto in = inputs({1.5, std::nan("")}, {3, 4});
    view.setInputs(in);
    view.modeButton()->click();
    // This pointer is used again after the second setInputs, so the test also relies on the view
    // keeping one model object and refilling it.
    const auto* model = view.tableModel();
    QStringList header;
    for (int c = 0; c < model->columnCount(); ++c)
        header << model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    EXPECT_EQ(header, (QStringList{"Time", "X(mm)", "Y(mm)"}));
    ASSERT_EQ(model->rowCount(), 2);
    const auto cell = [model](int r, int c) { return model->data(model->index(r, c), Qt::DisplayRole).toString(); };
    EXPECT_EQ(cell(0, 0), QDateTime::fromMSecsSinceEpoch(kT0).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    EXPECT_EQ(cell(0, 0), QStringLiteral("2023-11-14 23:13:20"));  // the pinned zone
    EXPECT_EQ(cell(0, 1), QStringLiteral("1.5"));
    EXPECT_EQ(cell(1, 1), QStringLiteral("null"));
    EXPECT_FALSE(view.tableEmpty()->isVisibleTo(&view));

    view.setInputs(inputs({}, {}));
    EXPECT_TRUE(view.tableEmpty()->isVisibleTo(&view));
    EXPECT_EQ(model->columnCount(), 3);  // the header stays
}

TEST_F(DataViewTest, ValueAxisRunsOverTheSharedRange)
{
    view.setInputs(inputs({5, 5, 5}, {5, 5, 5}));
    const auto* axis = view.chart()->valueAxis();
    // 4.5 … 5.5 before the extension to tick steps.
    EXPECT_LE(axis->min(), 4.5);
    EXPECT_GE(axis->max(), 5.5);
    // The upper limits on the widening: flat data at 5 may grow by tick steps past 4.5 and 5.5,
    // but not by a whole unit, or the line would be lost in an oversized range.
    EXPECT_GT(axis->min(), 3.9);
    EXPECT_LT(axis->max(), 6.1);
    EXPECT_EQ(axis->labelFormat(), QStringLiteral("%.2f"));
    // Rows a minute apart from 23:11:20: "HH:mm" on the whole minutes.
    EXPECT_EQ(view.chart()->timeAxis()->categoriesLabels(), (QStringList{"23:12", "23:13"}));
    EXPECT_TRUE(view.chart()->timeAxis()->labelsVisible());
    EXPECT_EQ(view.chart()->timeAxis()->titleText(), QStringLiteral("Time"));
}

TEST_F(DataViewTest, WheelZoomsTheTimeAxisAndDoubleClickReturns)
{
    // Sixty rows a minute apart make 59 intervals, so the full span is 59 * 60'000 ms.
    QList<double> xs, ys;
    for (int i = 0; i < 60; ++i) {
        xs << i;
        ys << -i;
    }
    view.setInputs(inputs(xs, ys));
    support::processEvents();
    auto* canvas = view.chart();
    const auto full = canvas->shownRange();
    EXPECT_EQ(full.second - full.first, 59 * 60'000);

    const QPoint centre = canvas->viewport()->rect().center();
    // An angle delta of 120 is one notch of a common mouse wheel, turned away from the user. The
    // event lives on the stack because sendEvent delivers it at once, and its accepted flag can be
    // read afterwards.
    QWheelEvent wheel(centre, canvas->viewport()->mapToGlobal(centre), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(canvas->viewport(), &wheel);
    EXPECT_TRUE(wheel.isAccepted());  // claimed: the page around does not scroll
    EXPECT_TRUE(canvas->isZoomed());
    const auto zoomed = canvas->shownRange();
    EXPECT_LT(zoomed.second - zoomed.first, full.second - full.first);
    EXPECT_GE(zoomed.first, full.first);
    EXPECT_LE(zoomed.second, full.second);

    // A drag pans within the data.
    QTest::mousePress(canvas->viewport(), Qt::LeftButton, {}, centre);
    // Dragging to the right pulls earlier times into view: the start moves back while the width of
    // the span stays the same. This works only because zooming at the centre left data hidden on
    // the left.
    hover(canvas->viewport(), centre + QPoint(100, 0), Qt::LeftButton);
    QTest::mouseRelease(canvas->viewport(), Qt::LeftButton, {}, centre + QPoint(100, 0));
    const auto panned = canvas->shownRange();
    EXPECT_LT(panned.first, zoomed.first);
    EXPECT_EQ(panned.second - panned.first, zoomed.second - zoomed.first);

    QTest::mouseDClick(canvas->viewport(), Qt::LeftButton, {}, centre);
    EXPECT_FALSE(canvas->isZoomed());
    EXPECT_EQ(canvas->shownRange(), full);
}

// The axis shows the ticks of the span shown, zoomed or not.
TEST_F(DataViewTest, TimeLabelsFollowTheShownSpan)
{
    // The helper spaces rows a minute apart; the loop below rewrites the times to 10 s steps, so
    // ten rows span 90 s.
    DataViewInputs in = inputs(QList<double>(10, 1.0), QList<double>(10, 2.0));
    for (qsizetype i = 0; i < in.rows.timesMs.size(); ++i)
        in.rows.timesMs[i] = kT0 - i * 10'000;
    view.setInputs(in);
    support::processEvents();
    auto* canvas = view.chart();
    // Computes the ticks anew from the range on show and compares them with the axis, both labels
    // and positions. In a QCategoryAxis a label belongs to a category that ends at a value, so the
    // tick's time must be that end value.
    const auto shows = [canvas](const QString& when) {
        SCOPED_TRACE(when.toStdString());
        const auto [from, to] = canvas->shownRange();
        QStringList labels;
        for (const client::TimeTick& tick : client::timeTicks(from, to, 6)) {
            labels << tick.label;
            EXPECT_EQ(canvas->timeAxis()->endValue(tick.label), static_cast<double>(tick.ms));
        }
        EXPECT_EQ(canvas->timeAxis()->categoriesLabels(), labels);
        return labels;
    };
    // 23:11:50 to 23:13:20.
    EXPECT_EQ(shows(QStringLiteral("full")), (QStringList{"23:12", "23:13"}));

    const QPoint centre = canvas->viewport()->rect().center();
    // Twelve notches at the same point take the 90 s span below 10 s, which the assertion after
    // the loop makes sure of before the tick count is judged.
    for (int step = 0; step < 12; ++step) {
        QWheelEvent wheel(centre, canvas->viewport()->mapToGlobal(centre), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(canvas->viewport(), &wheel);
    }
    const auto [from, to] = canvas->shownRange();
    ASSERT_LT(to - from, 10'000);
    EXPECT_EQ(shows(QStringLiteral("zoomed")).size(), 1);

    QTest::mouseDClick(canvas->viewport(), Qt::LeftButton, {}, centre);
    EXPECT_EQ(shows(QStringLiteral("full again")), (QStringList{"23:12", "23:13"}));
}

TEST_F(DataViewTest, HoverSelectsTheNearestRowForTheCrosshair)
{
    view.setInputs(inputs({1.25, 2.5, 3.75}, {-1, -2, -3}));
    support::processEvents();
    auto* canvas = view.chart();
    const QRectF plot = canvas->chart()->plotArea();
    // The right edge of the plot is the newest row.
    ASSERT_GT(plot.width(), 0);
    // One pixel inside the edge, so that the point still lies within the plot. The plot area is in
    // scene coordinates here and has to be mapped to the viewport that receives the event.
    hover(canvas->viewport(), canvas->mapFromScene(QPointF(plot.right() - 1, plot.center().y())));
    ASSERT_TRUE(canvas->selectedRow().has_value());
    EXPECT_EQ(*canvas->selectedRow(), 0);
    // Values appear with two decimals, so -1 reads "-1.00"; the time is that of row 0, kT0 in the
    // pinned zone.
    EXPECT_EQ(canvas->tooltipText(), QStringLiteral("2023-11-14 23:13:20\nX: 1.25\nY: -1.00"));
    hover(canvas->viewport(), canvas->mapFromScene(QPointF(plot.left() + 1, plot.center().y())));
    // The left edge is the oldest time, the last of the three rows, hence index 2.
    EXPECT_EQ(canvas->selectedRow(), std::optional<qsizetype>(2));
}

TEST_F(DataViewTest, GapsSplitTheLineAndLongSeriesAreThinned)
{
    // X falls into the runs {1} and {3, 4}, and Y stays whole, which gives three lines. A lone
    // point beside a gap counts as a run too.
    view.setInputs(inputs({1, std::nan(""), 3, 4}, {1, 2, 3, 4}));
    // X: two runs around the gap; Y: one.
    EXPECT_EQ(view.chart()->lines().size(), 3);

    // Enough rows that drawing each point would be pointless at this width; the values cycle
    // through 0 to 12.
    QList<double> xs;
    for (int i = 0; i < 100'000; ++i)
        xs << i % 13;
    view.setInputs(inputs(xs, xs));
    // Thinned: the canvas paints both series as bands, the chart draws no line.
    EXPECT_TRUE(view.chart()->lines().isEmpty());
    ASSERT_EQ(view.chart()->bandRuns().size(), 2);
    qsizetype drawn = 0;
    for (const auto& run : view.chart()->bandRuns())
        drawn += run.size();
    EXPECT_GT(drawn, 0);
    // The limit grows with the width, not with the rows: at 800 pixels it is 2 * 2 * 801 = 3204
    // points for both series together, against 200'000 values put in.
    EXPECT_LE(drawn, 2 * 2 * (view.width() + 1));

    // Short again: lines with every point.
    view.setInputs(inputs({1, 2, 3}, {3, 2, 1}));
    EXPECT_TRUE(view.chart()->bandRuns().isEmpty());
    EXPECT_EQ(view.chart()->lines().size(), 2);
}

}  // namespace

namespace {

// Live readings come in at the top, newest first.
DataViewInputs liveRows(int count, int newer)
{
    QList<double> xs;
    for (int i = 0; i < count + newer; ++i)
        xs << i;
    DataViewInputs in = inputs(xs, xs);
    for (qsizetype i = 0; i < in.rows.timesMs.size(); ++i)
        in.rows.timesMs[i] += newer * 60'000;
    return in;
}

TEST_F(DataViewTest, ALiveReadingKeepsTheReadersPlaceInTheTable)
{
    view.setInputs(liveRows(300, 0));
    view.modeButton()->click();
    support::processEvents();
    QTableView* table = view.tableView();
    QScrollBar* bar = table->verticalScrollBar();
    // Without anything to scroll, the checks on the bar's value below would pass for no reason.
    ASSERT_GT(bar->maximum(), 0);

    // At the top the newest reading shows.
    view.setInputs(liveRows(300, 1));
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(table->rowAt(0), 0);

    // Scrolled down, the same line stays where it was.
    table->scrollTo(view.tableModel()->index(120, 0), QAbstractItemView::PositionAtTop);
    bar->setValue(bar->value() + 3);
    // The top row and its pixel offset are read from the table, not assumed to be 120, because the
    // extra scroll step has moved the view on.
    const int row = table->rowAt(0);
    const qint64 shownMs = view.tableModel()->rows().timesMs.at(row);
    const int y = table->rowViewportPosition(row);
    view.setInputs(liveRows(300, 3));
    const int after = table->rowAt(0);
    EXPECT_EQ(view.tableModel()->rows().timesMs.at(after), shownMs);
    // The data goes from one newer reading to three, so two rows were put in above. A reading at
    // row 120 with time kT0 - 119 min is found at row 122 afterwards.
    EXPECT_EQ(after, row + 2);
    EXPECT_EQ(table->rowViewportPosition(after), y);
}

}  // namespace
