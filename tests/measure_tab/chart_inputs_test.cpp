/*
 * Checks the path from stored measurements to what the measurement tab draws: the option lists,
 * the choice of rows and series for a query, the common value range, the table texts, and the
 * reduction of long series to lines and pixel bars. Most tests build a chart state by hand, run it
 * through buildChartByType with a fixed time and compare the resulting rows, so expected times can
 * be worked out on paper. Rows come out newest first, while thinned lines run from old to new.
 * Only the refresh test needs the fixture with a live chart, because it changes state through
 * events.
 */
#include "measure_fixture.h"
#include "support/english_texts.h"
#include "ui/device_home/measurement_tab/band_columns.h"
#include "ui/device_home/measurement_tab/chart_by_type.h"
#include "ui/device_home/measurement_tab/chart_options.h"
#include "ui/device_home/measurement_tab/data_view.h"
#include "ui/device_home/measurement_tab/data_table_model.h"
#include "ui/device_home/measurement_tab/chart_canvas.h"
#include "ui/device_home/measurement_tab/series_thinning.h"

#include <QPushButton>
#include <QValueAxis>

#include <cmath>
#include <limits>

namespace {

using client::ChartQueryData1;
using client::DataRows;
using client::MeasurementChartState;
using client::MeasurementMetricGroup;
using client::MeasurementType;
using std::chrono::seconds;

// A fixed time in milliseconds, so the edges of a window are exact and do not depend on when the
// test runs.
constexpr qint64 kNow = 1'700'000'000'000;
// Stands for a gap in a column. It never compares equal to itself, so the tests look for it with
// std::isnan.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A live query whose window ends at kNow. With `windowS` 60 it starts at kNow - 60'000; the
// duration is converted from seconds to the query's own unit.
ChartQueryData1 liveQuery(MeasurementType type, qint64 windowS, std::optional<QString> target = std::nullopt,
                          std::optional<MeasurementMetricGroup> group = std::nullopt)
{
    ChartQueryData1::Options options;
    options.targetId = std::move(target);
    options.chartMetricGroup = group;
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(kNow);
    return {type, now, true, ChartQueryData1::Duration(seconds(windowS)), now.addSecs(-windowS), options};
}

// Has no duration and covers the day before kNow. The displacement tests use times of a few
// seconds after the epoch, far outside that day, and still expect each row back.
ChartQueryData1 historyQuery(MeasurementType type, std::optional<MeasurementMetricGroup> group = std::nullopt)
{
    ChartQueryData1::Options options;
    options.chartMetricGroup = group;
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(kNow);
    return {type, now, false, std::nullopt, now.addDays(-1), options};
}

// Builds a row with only the named readings set; the others keep their default and count as
// missing. A key must be spelled as in readingKeys(), because its position there is the index into
// `values`.
client::EnvstatusRow envRow(qint64 ts, std::initializer_list<std::pair<const char*, double>> values)
{
    client::EnvstatusRow row;
    row.ts = ts;
    for (const auto& [key, value] : values) {
        const auto index = client::EnvstatusRepository::readingKeys().indexOf(QString::fromLatin1(key));
        row.values[static_cast<std::size_t>(index)] = value;
    }
    return row;
}

// For tests that look only at the rows and fields: the time is kNow and the refresh callback does
// nothing.
client::DataViewInputs build(const MeasurementChartState& state)
{
    return client::buildChartByType(state, kNow, [] {});
}

TEST(ChartOptions, ListsInTheirOrderWithTheirLabels)
{
    QStringList types;
    for (const auto& item : client::getDataTypeList())
        types << item.label;
    EXPECT_EQ(types, (QStringList{"Displacement Data", "Environment Data", "Device Status", "Ambient Light"}));

    struct Case {
        MeasurementType type;
        QStringList labels;
        QList<MeasurementMetricGroup> groups;
    };
    // Displacement has no metric groups, so both of its lists are empty.
    const Case cases[] = {
        {MeasurementType::displacement, {}, {}},
        {MeasurementType::environment,
         {"Temperature", "Humidity", "Atmospheric Pressure"},
         {MeasurementMetricGroup::environmentTemperature, MeasurementMetricGroup::environmentHumidity,
          MeasurementMetricGroup::environmentPressure}},
        {MeasurementType::deviceStatus,
         {"Temperature", "Voltage"},
         {MeasurementMetricGroup::deviceTemperature, MeasurementMetricGroup::deviceVoltage}},
        {MeasurementType::ambientLight,
         {"Illuminance", "Raw Channel"},
         {MeasurementMetricGroup::ambientIlluminance, MeasurementMetricGroup::ambientRawChannel}},
    };
    for (const Case& c : cases) {
        QStringList labels;
        QList<MeasurementMetricGroup> groups;
        for (const auto& item : client::getMetricGroupList(c.type)) {
            labels << item.label;
            groups << item.group;
        }
        EXPECT_EQ(labels, c.labels) << client::toString(c.type).toStdString();
        EXPECT_EQ(groups, c.groups) << client::toString(c.type).toStdString();
    }

    // Turns each option into "label=seconds" so one comparison covers text, length and order.
    // Durations count milliseconds, so five minutes is 300000 / 1000 = 300, and an option without
    // a duration gives "none".
    const auto windows = [](const QList<client::TimeOption>& options) {
        QStringList out;
        for (const auto& o : options)
            out << o.label + QLatin1Char('=')
                       + (o.duration ? QString::number(o.duration->count() / 1000) : QStringLiteral("none"));
        return out;
    };
    EXPECT_EQ(windows(client::getRealTimeOptions()),
              (QStringList{"1 minute=60", "5 minutes=300", "10 minutes=600", "30 minutes=1800", "1 hour=3600",
                           "6 hours=21600", "12 hours=43200"}));
    EXPECT_EQ(windows(client::getHistoryTimeOptions()),
              (QStringList{"1 hour=3600", "1 day=86400", "3 days=259200", "7 days=604800", "30 days=2592000",
                           "90 days=7776000", "Customize=none"}));
    // Unlike the windows above, these stay in milliseconds, so one minute is 60000.
    QStringList intervals;
    for (const auto& o : client::getIntervalOptions())
        intervals << o.label + QLatin1Char('=') + QString::number(o.groupTimeMs);
    EXPECT_EQ(intervals, (QStringList{"1 minute=60000", "5 minutes=300000", "2 hours=7200000", "5 hours=18000000",
                                      "10 hours=36000000", "12 hours=43200000", "1 day=86400000"}));
}

TEST(ChartOptions, LabelsFollowTheActiveLanguage)
{
    // The labels are looked up on each call, so the lists fetched below already follow this
    // language.
    support::ScopedLanguage russian(l10n::Language::ru_RU);
    EXPECT_EQ(client::getDataTypeList().first().label, QStringLiteral("Данные смещения"));
    EXPECT_EQ(client::getHistoryTimeOptions().last().label, QStringLiteral("Пользовательский"));
}

TEST(ChartByType, LiveDisplacementIsCutToTheWindowNewestFirst)
{
    MeasurementChartState state(liveQuery(MeasurementType::displacement, 60, QStringLiteral("A")));
    // With a window of 60 seconds the point 90 seconds old is out, and so is the one exactly 60
    // seconds old. The two that remain come out reversed, and the missing Y value becomes NaN.
    state.chartData[QStringLiteral("A")] = {{kNow - 90'000, 1.0, 2.0},
                                            {kNow - 60'000, 9.0, 9.0},  // on the edge: out
                                            {kNow - 30'000, 3.0, std::nullopt},
                                            {kNow - 5'000, 5.0, 6.0}};
    // Newer than any point of A, but it must not appear, as the query names target A.
    state.chartData[QStringLiteral("B")] = {{kNow - 1'000, 7.0, 7.0}};
    const auto inputs = build(state);
    EXPECT_TRUE(inputs.isRealtime);
    EXPECT_EQ(inputs.title, QStringLiteral("Displacement (mm)"));
    ASSERT_EQ(inputs.fields.size(), 2);
    EXPECT_EQ(client::fieldCaption(inputs.fields[0]), QStringLiteral("X(mm)"));
    EXPECT_EQ(inputs.fields[1].key, QStringLiteral("sigmaY"));
    EXPECT_EQ(inputs.rows.timesMs, (QList<qint64>{kNow - 5'000, kNow - 30'000}));
    EXPECT_EQ(inputs.rows.values[0], (QList<double>{5.0, 3.0}));
    EXPECT_EQ(inputs.rows.values[1][0], 6.0);
    EXPECT_TRUE(std::isnan(inputs.rows.values[1][1]));

    // No target, or a target without a buffer: no rows.
    MeasurementChartState none(liveQuery(MeasurementType::displacement, 60));
    // The same buffers as before, so the empty result can come only from the query.
    none.chartData = state.chartData;
    EXPECT_TRUE(build(none).rows.isEmpty());
    MeasurementChartState other(liveQuery(MeasurementType::displacement, 60, QStringLiteral("C")));
    other.chartData = state.chartData;
    EXPECT_TRUE(build(other).rows.isEmpty());
}

TEST(ChartByType, HistoryDisplacementIsWholeAndSortedNewestFirst)
{
    MeasurementChartState state(historyQuery(MeasurementType::displacement));
    state.historyData.displacement.targetIds = {QStringLiteral("A")};
    // The rows are out of order on purpose. The two at 2'000 have the X values 2 and 4 and must
    // stay in that order, which requires a stable sort.
    state.historyData.displacement.rows = {{0, 2'000, 2, 0}, {0, 1'000, 1, 0}, {0, 3'000, 3, 0}, {0, 2'000, 4, 0}};
    const auto inputs = build(state);
    EXPECT_FALSE(inputs.isRealtime);
    EXPECT_EQ(inputs.rows.timesMs, (QList<qint64>{3'000, 2'000, 2'000, 1'000}));
    EXPECT_EQ(inputs.rows.values[0], (QList<double>{3, 2, 4, 1}));  // ties keep their order
}

// A history in the store's order is read where it lies: the table and the chart's
// value axis show what a copied history shows.
TEST(ChartByType, AHistoryInTheStoresOrderIsReadInPlace)
{
    MeasurementChartState state(historyQuery(MeasurementType::displacement));
    auto& history = state.historyData.displacement;
    history.targetIds = {QStringLiteral("A")};
    history.rows = {{0, 3'000, 3, -1}, {0, 2'000, kNaN, 7}, {0, 1'000, 1, 2}};
    // Has to run after the rows are filled in, because it sets newestFirst from them, and that
    // flag is what allows reading without a copy.
    history.checkOrder();
    ASSERT_TRUE(history.newestFirst);
    const auto inputs = build(state);
    // `records` holding a value marks rows that are read in place. From here on the test goes
    // through the accessors, such as timeList() and valueAt(), and does not touch the plain lists.
    ASSERT_TRUE(inputs.rows.records.has_value());
    EXPECT_EQ(inputs.rows.timeList(), (QList<qint64>{3'000, 2'000, 1'000}));
    EXPECT_EQ(inputs.rows.valueList(1), (QList<double>{-1, 7, 2}));
    EXPECT_TRUE(std::isnan(inputs.rows.valueAt(0, 1)));
    EXPECT_EQ(inputs.rows.indexOfTime(1'000), 2);
    // The columns hold 3, NaN, 1 and -1, 7, 2. The gap is skipped, so the common range runs from
    // -1 to 7.
    EXPECT_EQ(client::sharedValueRange(inputs.rows, {0, 1}), (client::ValueRange{-1, 7}));

    client::DataViewInputs copied = inputs;
    // The same content as plain lists with no `records`, which makes the second view take the
    // copying path for comparison.
    copied.rows = {inputs.rows.timeList(), {inputs.rows.valueList(0), inputs.rows.valueList(1)}, std::nullopt};
    client::DataView view;
    client::DataView copiedView;
    for (client::DataView* v : {&view, &copiedView})
        v->resize(900, 500);
    view.setInputs(inputs);
    copiedView.setInputs(copied);
    // Equal axis limits show that both ways of holding the rows lead to the same scaling.
    EXPECT_EQ(view.chart()->valueAxis()->min(), copiedView.chart()->valueAxis()->min());
    EXPECT_EQ(view.chart()->valueAxis()->max(), copiedView.chart()->valueAxis()->max());
    view.modeButton()->click();
    ASSERT_TRUE(view.isTable());
    const auto* model = view.tableModel();
    ASSERT_EQ(model->rowCount(), 3);
    // Row 1 is the point at 2'000. Column 0 is not a value column, so column 1 is X, whose gap
    // reads "null", and column 2 is Y.
    EXPECT_EQ(model->data(model->index(1, 1), Qt::DisplayRole).toString(), QStringLiteral("null"));
    EXPECT_EQ(model->data(model->index(1, 2), Qt::DisplayRole).toString(), QStringLiteral("7"));
}

// A row counts only if it has each reading its group draws. For the temperature groups these must
// also lie strictly above -273. Live and history data follow the same rule.
TEST(ChartByType, EnvironmentRowRule)
{
    using MG = MeasurementMetricGroup;
    struct Case {
        const char* name;
        MeasurementType type;
        MG group;
        QList<client::EnvstatusRow> rows;
        QList<qint64> kept;
    };
    // A reading of exactly -273 is dropped while -272.5 stays. One of two device temperatures is
    // not enough, and neither are four of five raw channels. A raw value of -500 passes, and a
    // humidity row stays even with an impossible temperature beside it, because that reading is
    // not drawn.
    const Case cases[] = {
        {"outside temperature",
         MeasurementType::environment,
         MG::environmentTemperature,
         {envRow(kNow - 4, {{"outSideTemp", 21.5}}), envRow(kNow - 3, {{"outSideTemp", -300}}),
          envRow(kNow - 2, {{"outSideWet", 50}}), envRow(kNow - 1, {{"outSideTemp", -273}})},
         {kNow - 4}},
        {"device temperature needs both, above -273",
         MeasurementType::deviceStatus,
         MG::deviceTemperature,
         {envRow(kNow - 4, {{"wyBottomTemp", 30}, {"cpuTemp", 40}}), envRow(kNow - 3, {{"wyBottomTemp", 30}}),
          envRow(kNow - 2, {{"wyBottomTemp", 30}, {"cpuTemp", -273}}),
          envRow(kNow - 1, {{"wyBottomTemp", -272.5}, {"cpuTemp", 1}})},
         {kNow - 1, kNow - 4}},
        {"raw channel has no lower bound",
         MeasurementType::ambientLight,
         MG::ambientRawChannel,
         {envRow(kNow - 2, {{"alsC", -500}, {"alsR", 1}, {"alsG", 2}, {"alsB", 3}, {"alsIr", 4}}),
          envRow(kNow - 1, {{"alsC", 1}, {"alsR", 1}, {"alsG", 2}, {"alsB", 3}})},
         {kNow - 2}},
        {"humidity ignores the temperature",
         MeasurementType::environment,
         MG::environmentHumidity,
         {envRow(kNow - 2, {{"outSideWet", 40}, {"outSideTemp", -400}})},
         {kNow - 2}},
    };
    for (const Case& c : cases) {
        // The window of 600 seconds holds each of these rows, which are only milliseconds old, so
        // nothing but the row rule can remove one.
        MeasurementChartState live(liveQuery(c.type, 600, std::nullopt, c.group));
        live.envChartData = c.rows;
        EXPECT_EQ(build(live).rows.timesMs, c.kept) << c.name << " live";
        MeasurementChartState history(historyQuery(c.type, c.group));
        history.historyData.environment = c.rows;
        EXPECT_EQ(build(history).rows.timesMs, c.kept) << c.name << " history";
    }
}

TEST(ChartByType, LiveEnvironmentIsCutToTheWindow)
{
    // No metric group is given; the rows still carry the outside temperature, so that is what an
    // environment query falls back to.
    MeasurementChartState state(liveQuery(MeasurementType::environment, 60));
    // The row 61 seconds old lies outside the window of 60. The two of equal age hold 2 and 5 and
    // must keep that order after the turn to newest first.
    state.envChartData = {envRow(kNow - 61'000, {{"outSideTemp", 1}}), envRow(kNow - 59'000, {{"outSideTemp", 2}}),
                          envRow(kNow - 59'000, {{"outSideTemp", 5}}), envRow(kNow - 1'000, {{"outSideTemp", 3}})};
    const auto inputs = build(state);
    EXPECT_EQ(inputs.rows.timesMs, (QList<qint64>{kNow - 1'000, kNow - 59'000, kNow - 59'000}));
    EXPECT_EQ(inputs.rows.values[0], (QList<double>{3, 2, 5}));  // ties keep their order
}

TEST(ChartByType, SeriesAndTitlesByMetricGroup)
{
    using MG = MeasurementMetricGroup;
    struct Case {
        MG group;
        QString title;
        QStringList captions;  // key=caption
    };
    const Case cases[] = {
        {MG::environmentTemperature, "Temperature (°C)", {"outSideTemp=Ambient Temperature(°C)"}},
        {MG::environmentHumidity, "Humidity (%RH)", {"outSideWet=Ambient Humidity(%RH)"}},
        {MG::environmentPressure, "Atmospheric Pressure (hPa)", {"wyBottomPressure=Atmospheric Pressure(hPa)"}},
        {MG::deviceVoltage, "Voltage (V)", {"wyBat=Battery Voltage(V)"}},
        {MG::deviceTemperature,
         "Temperature (°C)",
         {"wyBottomTemp=Shell Temperature(°C)", "cpuTemp=CPU Temperature(°C)"}},
        {MG::ambientIlluminance, "Illuminance (lx)", {"alsLx=Estimated Illuminance(lx)"}},
        {MG::ambientRawChannel,
         "Raw Channel (count)",
         {"alsC=Clear Channel(count)", "alsR=Red Channel(count)", "alsG=Green Channel(count)",
          "alsB=Blue Channel(count)", "alsIr=Infrared Channel(count)"}},
    };
    // The captions are joined in the order of the fields, so this also fixes the order of the
    // series, and each key is tied to its own text.
    for (const Case& c : cases) {
        QStringList captions;
        for (const auto& f : client::buildEnvFields(c.group))
            captions << f.key + QLatin1Char('=') + client::fieldCaption(f);
        EXPECT_EQ(client::metricGroupTitle(c.group), c.title);
        EXPECT_EQ(captions, c.captions);
    }
}

TEST(ChartByType, SharedValueRange)
{
    DataRows rows;
    // Shared by all cases, so each column in the table needs exactly three values.
    rows.timesMs = {3, 2, 1};
    struct Case {
        const char* name;
        QList<QList<double>> columns;
        QList<qsizetype> visible;
        std::optional<client::ValueRange> range;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // Equal values would give a range without height, so it is widened by a tenth of their size: 5
    // becomes 4.5 to 5.5 and -10 becomes -11 to -9. A tenth of 0 is nothing, so there the range is
    // -1 to 1. A column without any finite number gives no range at all.
    const Case cases[] = {
        {"all 5.0", {{5, 5, 5}}, {0}, client::ValueRange{4.5, 5.5}},
        {"all 0", {{0, 0, 0}}, {0}, client::ValueRange{-1, 1}},
        {"all -10", {{-10, -10, -10}}, {0}, client::ValueRange{-11, -9}},
        {"gaps and infinities left out", {{kNaN, 2, inf}, {-inf, 7, kNaN}}, {0, 1}, client::ValueRange{2, 7}},
        {"hidden columns left out", {{1, 2, 3}, {100, 200, 300}}, {0}, client::ValueRange{1, 3}},
        {"no number", {{kNaN, kNaN, inf}}, {0}, std::nullopt},
    };
    for (const Case& c : cases) {
        rows.values = c.columns;
        EXPECT_EQ(client::sharedValueRange(rows, c.visible), c.range) << c.name;
    }
}

// Values are rounded to two decimals and trailing zeros after the point are dropped. So -1.005,
// stored slightly nearer to -1, reads "-1", and -0.001 reads "0" without a sign. The zero of 1250
// belongs to the number and stays.
TEST(ChartByType, TableValueTexts)
{
    EXPECT_EQ(client::plainValueText(21.5), QStringLiteral("21.5"));
    EXPECT_EQ(client::plainValueText(5), QStringLiteral("5"));
    EXPECT_EQ(client::plainValueText(0.1), QStringLiteral("0.1"));
    EXPECT_EQ(client::plainValueText(kNaN), QStringLiteral("null"));
    // Sums carry binary noise the user must not see.
    EXPECT_EQ(client::plainValueText(60.480000000000004), QStringLiteral("60.48"));
    EXPECT_EQ(client::plainValueText(0.1 + 0.2), QStringLiteral("0.3"));
    EXPECT_EQ(client::plainValueText(-1.005), QStringLiteral("-1"));
    EXPECT_EQ(client::plainValueText(-0.001), QStringLiteral("0"));
    EXPECT_EQ(client::plainValueText(1250), QStringLiteral("1250"));
}

class ChartRefresh : public measuretest::MeasureFixture {};

TEST_F(ChartRefresh, ClearsTheLiveDataOfItsKind)
{
    // Both kinds of live data are filled first, so each refresh can show that it clears one and
    // leaves the other.
    chart.add(client::DisplacementUpdateData{measuretest::displacements({{"A", nowMs(), 1, 2}})});
    chart.add(client::EnvironmentalUpdateData{client::Json{{"DeviceEnvStatus", {{"ts", nowMs()}, {"outSideTemp", 3}}}}});
    ASSERT_EQ(chart.state().chartData.size(), 1);
    ASSERT_EQ(chart.state().envChartData.size(), 1);

    // Passing the chart itself, and not an empty callback as build() does, connects onRefresh to
    // the live state.
    client::buildChartByType(chart.state(), nowMs(), chart).onRefresh();  // displacement
    EXPECT_TRUE(chart.state().chartData.isEmpty());
    EXPECT_EQ(chart.state().envChartData.size(), 1);

    // The first refresh emptied this buffer; it needs content again so that the second can prove
    // it is left alone.
    chart.add(client::DisplacementUpdateData{measuretest::displacements({{"A", nowMs(), 1, 2}})});
    ChartQueryData1::Changes env;
    // Only the type changes; copyWith takes the rest of the query from the current one.
    env.chartType = MeasurementType::environment;
    chart.add(client::UpdateChartQuery{chart.state().chartQuery.copyWith(env), QStringLiteral("WY0001")});
    client::buildChartByType(chart.state(), nowMs(), chart).onRefresh();
    EXPECT_TRUE(chart.state().envChartData.isEmpty());
    EXPECT_EQ(chart.state().chartData.size(), 1);
}

// Points newest first, as the rows come.
struct Series {
    QList<qint64> times;
    QList<double> values;
};

// Makes points 10 ms apart, the newest first, with values that cycle from 0 to 6. ramp(3) gives
// the times 20, 10, 0 with the values 2, 1, 0.
Series ramp(qint64 count)
{
    Series s;
    for (qint64 i = count - 1; i >= 0; --i) {
        s.times.append(i * 10);
        s.values.append(static_cast<double>(i % 7));
    }
    return s;
}

TEST(SeriesThinning, ShortSeriesKeepEveryPointAndBreakAtGaps)
{
    // Five points are far fewer than the 100 columns, so none is dropped. The gap at 30 is not
    // drawn but splits the line in two, and each run goes from old to new.
    const Series s{{50, 40, 30, 20, 10}, {5, 4, kNaN, 2, 1}};
    const auto thin = client::thinSeries(s.times, s.values, 0, 100, 100);
    EXPECT_FALSE(thin.thinned);
    ASSERT_EQ(thin.runs.size(), 2);
    EXPECT_EQ(thin.runs[0], (QList<QPointF>{{10, 1}, {20, 2}}));
    EXPECT_EQ(thin.runs[1], (QList<QPointF>{{40, 4}, {50, 5}}));
}

TEST(SeriesThinning, TheWindowAndOnePointBeyondEachEnd)
{
    const Series s = ramp(100);  // 0 … 990
    // Eleven points lie from 200 to 300. The neighbours at 190 and 310 are kept as well, 13 in
    // all, so the line reaches both edges of the plot.
    const auto thin = client::thinSeries(s.times, s.values, 200, 300, 1000);
    ASSERT_EQ(thin.runs.size(), 1);
    EXPECT_EQ(thin.runs[0].first().x(), 190);
    EXPECT_EQ(thin.runs[0].last().x(), 310);
    EXPECT_EQ(thin.runs[0].size(), 13);
}

TEST(SeriesThinning, LongSeriesKeepEachColumnsLowAndHigh)
{
    Series s = ramp(100'000);
    // A single point among 100'000, which picking every n-th point could miss; it must survive
    // because it is the highest in its column.
    s.values[40'000] = 1000;   // one spike
    s.values[70'000] = -1000;  // one dip
    const int columns = 200;
    const auto thin = client::thinSeries(s.times, s.values, 0, 999'990, columns);
    EXPECT_TRUE(thin.thinned);
    ASSERT_EQ(thin.runs.size(), 1);
    const QList<QPointF>& points = thin.runs[0];
    // Two points for each column and one spare column: at most 402 points are left of the 100'000.
    EXPECT_LE(points.size(), 2 * (columns + 1));
    double low = 0, high = 0;
    for (qsizetype i = 0; i < points.size(); ++i) {
        low = std::min(low, points[i].y());
        high = std::max(high, points[i].y());
        // The low and the high of a column must come out in order of time, or the line would run
        // backwards.
        if (i > 0)
            EXPECT_LE(points[i - 1].x(), points[i].x()) << i;
    }
    EXPECT_EQ(high, 1000);
    EXPECT_EQ(low, -1000);
    // Both ends of the series survive, so the thinned line spans the whole window.
    EXPECT_EQ(points.first().x(), 0);
    EXPECT_EQ(points.last().x(), 999'990);

    // A gap has to break the line in a thinned series too, even though one missing point is much
    // narrower than a column.
    s.values[50'000] = kNaN;
    EXPECT_EQ(client::thinSeries(s.times, s.values, 0, 999'990, columns).runs.size(), 2);
}

// Bars of thinned lines, in pixels: each column covers every height the line reaches
// there, widened by the half pen width.
TEST(BandColumns, EachColumnCoversItsLowAndHighAndTheSegmentsThrough)
{
    struct Case {
        const char* name;
        QList<QPointF> points;
        QList<QRectF> bars;  // for half width 1, clipped to [0, 10]
    };
    // Bars are left, top, width and height. In the third case the line rises 20 per pixel, so it
    // is at 10 where column 2 begins and at 30 where it ends; widened by 1 that gives 9 to 31, a
    // height of 22. In the dip case the line is at 31 when it crosses x = 6, which is why column 6
    // reaches from 11 to 32.
    const QList<Case> cases = {
        {"a low and a high in one column", {{2.2, 30}, {2.8, 10}}, {{2, 9, 1, 22}}},
        {"a lone point", {{4.5, 20}}, {{4, 19, 1, 2}}},
        {"a segment over three columns reaches the heights at their edges",
         {{1.5, 0}, {3.5, 40}},
         {{1, -1, 1, 12}, {2, 9, 1, 22}, {3, 29, 1, 12}}},
        {"a dip between two columns", {{5.2, 10}, {5.9, 50}, {6.1, 12}}, {{5, 9, 1, 42}, {6, 11, 1, 21}}},
        {"points beyond the plot are cut at its edge", {{-1000, 0}, {1.5, 10}}, {{0, 8.98502, 1, 2.00999}, {1, 8.99501, 1, 2.00499}}},
        {"nothing inside", {{20, 1}, {30, 2}}, {}},
    };
    for (const Case& c : cases) {
        const QList<QRectF> bars = client::bandColumns(c.points, 1, 0, 10);
        // The loop below reads both lists by the same index, so a different count has to end the
        // test here.
        ASSERT_EQ(bars.size(), c.bars.size()) << c.name;
        for (qsizetype i = 0; i < bars.size(); ++i) {
            // The left edge is a whole pixel and is compared exactly. Top and height get a
            // tolerance because the table holds rounded numbers such as 8.98502.
            EXPECT_DOUBLE_EQ(bars[i].left(), c.bars[i].left()) << c.name << " " << i;
            EXPECT_NEAR(bars[i].top(), c.bars[i].top(), 1e-3) << c.name << " " << i;
            EXPECT_NEAR(bars[i].height(), c.bars[i].height(), 1e-3) << c.name << " " << i;
            EXPECT_DOUBLE_EQ(bars[i].width(), 1) << c.name << " " << i;
        }
    }
}

}  // namespace
