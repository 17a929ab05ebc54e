// The point data overview's chart with a history far longer than the plot is wide:
// what reaches Qt Charts is thinned to the plot's pixel columns, every column's
// extremes kept, while hovering still finds the real samples.

#include "ui/pages/project/point_detail_chart.h"

#include "support/await.h"

#include <QtCharts/QXYSeries>

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>

namespace {

using client::PointDetailChart;
using client::TelemetryPoint;

constexpr qint64 kStartMs = 1'715'000'000'000;
constexpr int kSamples = 50'000;
constexpr int kSpikeEvery = 997;  // further apart than one pixel column holds

// One a second, a gentle wave with a spike up or down every kSpikeEvery samples,
// each of which is its column's highest or lowest value.
QList<TelemetryPoint> history()
{
    QList<TelemetryPoint> samples;
    samples.reserve(kSamples);
    for (int i = 0; i < kSamples; ++i) {
        double value = (i % 200) / 100.0;
        if (i % kSpikeEvery == 500)
            value = (i / kSpikeEvery) % 2 ? 100.0 + i : -100.0 - i;
        samples.append({kStartMs + qint64(i) * 1000, value, QStringLiteral("Crest")});
    }
    return samples;
}

std::set<std::pair<qint64, double>> drawnPoints(const PointDetailChart& chart)
{
    std::set<std::pair<qint64, double>> points;
    for (const QXYSeries* series : chart.drawnSeries())
        for (const QPointF& p : series->points())
            points.emplace(static_cast<qint64>(p.x()), p.y());
    return points;
}

class LongHistoryChart : public testing::Test {
protected:
    LongHistoryChart()
    {
        chart.resize(900, 320);
        chart.show();
        chart.setData({{QStringLiteral("Crest"), client::colorAt(0), samples}}, false, QStringLiteral("dx"));
    }

    // Every drawn point is a real sample, at most about two per pixel column, and
    // every spike is there.
    void expectThinnedToPlot()
    {
        const int columns = static_cast<int>(chart.chart()->plotArea().width());
        ASSERT_GT(columns, 100);
        qsizetype drawn = 0;
        for (const QXYSeries* series : chart.drawnSeries())
            drawn += series->count();
        EXPECT_LE(drawn, 2 * columns + 4) << columns << " columns";
        const auto points = drawnPoints(chart);
        std::set<std::pair<qint64, double>> real;
        for (const TelemetryPoint& s : samples)
            real.emplace(s.ts, s.value);
        for (const auto& p : points)
            ASSERT_TRUE(real.count(p)) << "drawn point at " << p.first << " is no sample";
        for (const TelemetryPoint& s : samples) {
            if (std::abs(s.value) >= 100) {
                EXPECT_TRUE(points.count({s.ts, s.value})) << "spike at " << s.ts << " lost";
            }
        }
    }

    const QList<TelemetryPoint> samples = history();
    PointDetailChart chart;
};

TEST_F(LongHistoryChart, ReachesQtChartsThinnedToThePixelColumnsWithEachColumnsExtremes)
{
    ASSERT_NO_FATAL_FAILURE(expectThinnedToPlot());
}

TEST_F(LongHistoryChart, HoveringFindsTheNearestRealSampleThatWasNotDrawn)
{
    const auto points = drawnPoints(chart);
    const TelemetryPoint* hidden = nullptr;
    for (const TelemetryPoint& s : samples) {
        if (!points.count({s.ts, s.value}) && s.value > 0.5) {
            hidden = &s;
            break;
        }
    }
    ASSERT_NE(hidden, nullptr);
    chart.selectNearest(hidden->ts + 300);
    EXPECT_EQ(chart.tooltipText(), QStringLiteral("Crest: ") + QString::number(hidden->value, 'f', 2));
}

TEST_F(LongHistoryChart, AResizeThinsAgainToTheNewWidth)
{
    const auto wide = drawnPoints(chart).size();
    chart.resize(400, 320);
    ASSERT_TRUE(support::waitUntil([&] { return chart.chart()->plotArea().width() < 400; }));
    support::processEvents();
    ASSERT_NO_FATAL_FAILURE(expectThinnedToPlot());
    EXPECT_LT(drawnPoints(chart).size(), wide);
}

}  // namespace
