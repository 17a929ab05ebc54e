// History loading of the point data overview: the request per point, the parse and
// order of samples, ranges, aggregation, failures, and replies of superseded loads.

#include "point_detail/engine_fixture.h"

#include "base/l10n/gen/app_l10n.h"

namespace {

using client::Json;
using point_detail_test::EngineFixture;
using client::AggregationType;

// Drives the engine against the fake cloud and checks both ends: the queries the cloud received,
// and the series, metric and toasts the engine holds afterwards. A test stores samples, selects
// points through loadPoints, then awaits a range, aggregation or selection change that makes the
// engine query. Sample times count back from the fake clock so that they fall inside the chosen
// range. Delays and failures have to be set on the cloud before the call whose request they should
// hit.
class EngineHistory : public EngineFixture {
protected:
    QUrlQuery lastQuery(const QString& id) const
    {
        // With no request the query is empty, so the caller's comparisons fail cleanly; back() on
        // an empty list would be undefined.
        const auto requests = cloud.http().requestsTo(timeseriesPath(id));
        return requests.isEmpty() ? QUrlQuery() : requests.back().query;
    }
};

TEST_F(EngineHistory, EveryPointIsAskedAtOnceAndItsSamplesComeSortedAscending)
{
    const QString a = addPoint(1, QStringLiteral("Crest"));
    const QString b = addPoint(2, QStringLiteral("Deck"));
    const qint64 now = clock.nowMs();
    // Values grow with age: sample i lies i + 1 hours back, so the oldest of a is 4.5 and the
    // newest 0.5. Sorted by time, the values therefore come out falling.
    for (int i = 0; i < 5; ++i) {
        cloud.addPoint(QStringLiteral("ASSET"), a, QStringLiteral("dx"), now - 3'600'000 * (i + 1), 0.5 + i);
        cloud.addPoint(QStringLiteral("ASSET"), b, QStringLiteral("dx"), now - 3'600'000 * (i + 1), 10 + i);
    }
    // The first point answers last, so the replies come back in reverse order.
    cloud.slowDown(timeseriesPath(a), 300);
    loadPoints(QStringList{a, b});
    support::await(engine->confirmAggregation(AggregationType::none, 2));  // still realtime: only stored
    support::await(engine->chooseHistoryPreset(QStringLiteral("7d")));

    const QDateTime midnight(QDate(2024, 5, 10), QTime(0, 0), Qt::LocalTime);
    for (const QString& id : {a, b}) {
        const QUrlQuery q = lastQuery(id);
        EXPECT_EQ(q.queryItemValue(QStringLiteral("keys")), QStringLiteral("dx"));
        EXPECT_EQ(q.queryItemValue(QStringLiteral("agg")), QStringLiteral("NONE"));
        // The 2 hours confirmed above are not sent: without aggregation the interval is 0.
        EXPECT_EQ(q.queryItemValue(QStringLiteral("interval")), QStringLiteral("0"));
        EXPECT_EQ(q.queryItemValue(QStringLiteral("limit")), QStringLiteral("5000"));
        // Newest first matters together with the limit, as it makes the cut fall on the oldest
        // samples. The engine then has to turn the reply round to get ascending times.
        EXPECT_EQ(q.queryItemValue(QStringLiteral("orderBy")), QStringLiteral("DESC"));
        // 144 hours are six days, so "7d" runs from local midnight on 4 May up to now and counts
        // today as the seventh day.
        EXPECT_EQ(q.queryItemValue(QStringLiteral("startTs")),
                  QString::number(midnight.toMSecsSinceEpoch() - 144LL * 3600 * 1000));
        EXPECT_EQ(q.queryItemValue(QStringLiteral("endTs")), QString::number(now));
    }
    ASSERT_EQ(engine->seriesData().size(), 2);
    EXPECT_EQ(engine->seriesData()[0].first, a) << "in selection order, whatever answered first";
    EXPECT_EQ(valuesOf(0), (QList<double>{4.5, 3.5, 2.5, 1.5, 0.5}));
    EXPECT_EQ(valuesOf(1), (QList<double>{14, 13, 12, 11, 10}));
    // Samples carry the point's label, whereas the series itself is keyed by the asset id.
    EXPECT_EQ(engine->seriesData()[0].second.front().pointKey, QStringLiteral("Crest"));
    EXPECT_FALSE(engine->isLoadingTelemetry());
    ASSERT_TRUE(engine->lastQuery());
    EXPECT_FALSE(engine->lastQuery()->isWithinOneDay());
}

struct AggregationRow {
    AggregationType type;
    // confirmAggregation takes hours while the query wants milliseconds: 2 becomes 2 * 3600 * 1000
    // = 7200000.
    qint64 hours;
    const char* agg;
    const char* interval;
};

// EngineFixture already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class EngineAggregation : public EngineFixture, public testing::WithParamInterface<AggregationRow> {};

TEST_P(EngineAggregation, TheQuerySendsTheTypeAndIntervalInMilliseconds)
{
    const QString a = addPoint(1, QStringLiteral("Crest"));
    loadPoints(QStringList{a});
    // The preset comes first to leave realtime, where confirming an aggregation is only stored. It
    // sends the first request and the confirmation the second.
    support::await(engine->chooseHistoryPreset(QStringLiteral("3d")));
    support::await(engine->confirmAggregation(GetParam().type, GetParam().hours));
    const auto requests = cloud.http().requestsTo(timeseriesPath(a));
    ASSERT_EQ(requests.size(), 2) << "confirming queries again";
    EXPECT_EQ(requests.back().query.queryItemValue(QStringLiteral("agg")), QString::fromLatin1(GetParam().agg));
    EXPECT_EQ(requests.back().query.queryItemValue(QStringLiteral("interval")),
              QString::fromLatin1(GetParam().interval));
}

// The first row passes 5 hours on purpose, to show that type none still sends 0.
INSTANTIATE_TEST_SUITE_P(Types, EngineAggregation,
                         testing::Values(AggregationRow{AggregationType::none, 5, "NONE", "0"},
                                         AggregationRow{AggregationType::average, 2, "AVG", "7200000"},
                                         AggregationRow{AggregationType::max, 12, "MAX", "43200000"},
                                         AggregationRow{AggregationType::min, 24, "MIN", "86400000"}));

// Of the five samples, 3 stays, the text "4.5 " is read despite its trailing space and true counts
// as 1. "n/a" and the object are left out without failing the load, hence no toast.
TEST_F(EngineHistory, ValuesThatAreNoNumbersAreSkippedOneByOne)
{
    const QString a = addPoint(1, QStringLiteral("Crest"));
    const qint64 now = clock.nowMs();
    cloud.addPoint(QStringLiteral("ASSET"), a, QStringLiteral("dx"), now - 5000, 3);
    cloud.addPoint(QStringLiteral("ASSET"), a, QStringLiteral("dx"), now - 4000, "4.5 ");
    cloud.addPoint(QStringLiteral("ASSET"), a, QStringLiteral("dx"), now - 3000, true);
    cloud.addPoint(QStringLiteral("ASSET"), a, QStringLiteral("dx"), now - 2000, "n/a");
    cloud.addPoint(QStringLiteral("ASSET"), a, QStringLiteral("dx"), now - 1000, Json::object({{"a", 1}}));
    loadPoints(QStringList{a});
    support::await(engine->confirmAggregation(AggregationType::none, 2));
    support::await(engine->chooseHistoryPreset(QStringLiteral("3d")));
    EXPECT_EQ(valuesOf(0), (QList<double>{3, 4.5, 1}));
    EXPECT_TRUE(toasts.isEmpty());
}

TEST_F(EngineHistory, AFullReplyMarksThePointAsCapped)
{
    const QString a = addPoint(1, QStringLiteral("Crest"));
    const QString b = addPoint(2, QStringLiteral("Deck"));
    const qint64 now = clock.nowMs();
    // i is both the value and, plus one, the age in seconds, so the ten samples beyond the limit
    // are the oldest and have the highest values.
    for (int i = 0; i < client::kHistoryLimit + 10; ++i)
        cloud.addPoint(QStringLiteral("ASSET"), a, QStringLiteral("dx"), now - 1000LL * (i + 1), i);
    cloud.addPoint(QStringLiteral("ASSET"), b, QStringLiteral("dx"), now - 1000, 1);
    loadPoints(QStringList{a, b});
    support::await(engine->confirmAggregation(AggregationType::none, 2));
    support::await(engine->chooseHistoryPreset(QStringLiteral("3d")));
    EXPECT_EQ(engine->seriesData()[0].second.size(), client::kHistoryLimit);
    EXPECT_EQ(engine->seriesData()[0].second.back().value, 0) << "the newest are kept";
    // b returned a single sample, so the mark is kept per point and not for the whole load.
    EXPECT_EQ(engine->cappedPoints(), QSet<QString>{a});
}

TEST_F(EngineHistory, ABackwardsCustomRangeIsQueriedSwapped)
{
    const QString a = addPoint(1, QStringLiteral("Crest"));
    loadPoints(QStringList{a});
    support::await(engine->pickCustomDay(QDate(2024, 5, 3), true));
    support::await(engine->pickCustomDay(QDate(2024, 5, 3), false));
    const QUrlQuery q = lastQuery(a);
    EXPECT_EQ(q.queryItemValue(QStringLiteral("startTs")),
              QString::number(QDateTime(QDate(2024, 5, 3), QTime(0, 0), Qt::LocalTime).toMSecsSinceEpoch()));
    // The end is the day's last millisecond, so one day picked for both ends covers 00:00:00.000
    // to 23:59:59.999, which still counts as within one day.
    EXPECT_EQ(q.queryItemValue(QStringLiteral("endTs")),
              QString::number(QDateTime(QDate(2024, 5, 3), QTime(23, 59, 59, 999), Qt::LocalTime).toMSecsSinceEpoch()));
    ASSERT_TRUE(engine->lastQuery());
    EXPECT_TRUE(engine->lastQuery()->isWithinOneDay());
}

TEST_F(EngineHistory, AFailedPointFailsTheLoadOnceAllHaveAnswered)
{
    const QString a = addPoint(1, QStringLiteral("Crest"));
    const QString b = addPoint(2, QStringLiteral("Deck"));
    // b has a sample to return, so the empty series below shows that one failed point discards the
    // whole load, including what the others delivered.
    cloud.addPoint(QStringLiteral("ASSET"), b, QStringLiteral("dx"), clock.nowMs() - 1000, 1);
    loadPoints(QStringList{a, b});
    cloud.failNext("GET", timeseriesPath(a), support::FakeCloud::errorReply(500, 2, QStringLiteral("boom")));
    support::await(engine->chooseHistoryPreset(QStringLiteral("3d")));
    EXPECT_TRUE(engine->seriesData().isEmpty());
    EXPECT_FALSE(engine->isLoadingTelemetry());
    // Comparing the whole list also proves that the failure is told just once.
    EXPECT_EQ(toasts, QStringList{l10n::AppL10n::of().telemetryLoadFailed()});
    EXPECT_EQ(engine->metric(), QStringLiteral("dx"));
}

TEST_F(EngineHistory, RepliesOfAnEarlierSelectionAreDroppedAndSoIsItsFailure)
{
    const QString a = addPoint(1, QStringLiteral("Crest"));
    const QString b = addPoint(2, QStringLiteral("Deck"));
    cloud.addPoint(QStringLiteral("ASSET"), a, QStringLiteral("dx"), clock.nowMs() - 1000, 1);
    cloud.addPoint(QStringLiteral("ASSET"), b, QStringLiteral("dx"), clock.nowMs() - 1000, 2);
    loadPoints(QStringList{a});
    support::await(engine->chooseHistoryPreset(QStringLiteral("3d")));
    cloud.slowDown(timeseriesPath(a), 300);
    // The delay keeps this failure under way until the selection has changed; an immediate one
    // would belong to a load that is still current.
    cloud.failNext("GET", timeseriesPath(a), support::FakeCloud::errorReply(500, 2, QStringLiteral("boom")).delayed(300));
    // Not awaited here, because the load must still be running when the next selection replaces
    // it.
    auto superseded = engine->chooseHistoryPreset(QStringLiteral("7d"));
    // The first request came from "3d", so a count of two means the "7d" request has reached the
    // cloud. Changing the selection earlier could leave no late reply to drop.
    ASSERT_TRUE(support::waitUntil([&] { return cloud.http().requestsTo(timeseriesPath(a)).size() == 2; }));
    support::await(engine->confirmPoints(QSet<QString>{b}));
    // The old load has to finish before the checks, or its failure could still arrive after them
    // and go unnoticed.
    support::await(std::move(superseded));
    ASSERT_EQ(engine->seriesData().size(), 1);
    EXPECT_EQ(engine->seriesData()[0].first, b);
    EXPECT_TRUE(toasts.isEmpty()) << toasts.join(QLatin1Char('|')).toStdString();
}

TEST_F(EngineHistory, TheMetricFollowsWhatTheSelectionOffers)
{
    // Codes are trimmed, so " dy " is offered as "dy", and their order decides which one is picked
    // first.
    const QString a = addPoint(1, QStringLiteral("Crest"), Json::array({" dy ", "dx"}));
    const QString b = addPoint(2, QStringLiteral("Rain"), Json::array({"rainfall"}));
    // Codes that are blank after trimming offer nothing, so selecting this point alone leaves no
    // metric and no series.
    const QString c = addPoint(3, QStringLiteral("Blank"), Json::array({"  ", ""}));
    loadPoints(QStringList{a});
    EXPECT_EQ(engine->metric(), QStringLiteral("dy")) << "the first offered";
    support::await(engine->confirmMetric(QStringLiteral("dx")));
    EXPECT_EQ(engine->metric(), QStringLiteral("dx"));
    support::await(engine->confirmPoints(QSet<QString>{b}));
    EXPECT_EQ(engine->metric(), QStringLiteral("rainfall")) << "dx is not offered any more";
    support::await(engine->confirmPoints(QSet<QString>{c}));
    EXPECT_EQ(engine->metric(), std::nullopt);
    EXPECT_TRUE(engine->seriesData().isEmpty());
    // An empty selection is accepted like any other: it leaves no metric and no subscriber.
    support::await(engine->confirmPoints({}));
    EXPECT_EQ(engine->metric(), std::nullopt);
    EXPECT_EQ(engine->subscriberCount(), 0);
}

TEST_F(EngineHistory, PointsLoadOnceAndAnUnknownPreselectionSelectsNothing)
{
    addPoint(1, QStringLiteral("Crest"));
    addPoint(2, QStringLiteral("Deck"));
    // Neither an unknown id nor an empty one may end up in the selection, yet the project's two
    // points still load.
    loadPoints(QStringList{QStringLiteral("no-such-point"), QString()});
    EXPECT_EQ(engine->points().size(), 2);
    EXPECT_TRUE(engine->selectedPoints().isEmpty());
    EXPECT_EQ(engine->metric(), std::nullopt);
    // The count is taken before the second call and compared afterwards, so the test does not
    // depend on how many relation reads one load needs.
    const auto relationReads = cloud.http().requestsTo(QStringLiteral("/api/relations")).size();
    loadPoints(std::nullopt);
    EXPECT_EQ(cloud.http().requestsTo(QStringLiteral("/api/relations")).size(), relationReads) << "loaded once";
}

TEST_F(EngineHistory, AFailedPointLoadIsToldAndKeepsTheScreenUsable)
{
    // Loading points reads the relations, so failing that one request fails the load.
    cloud.failNext("GET", QStringLiteral("/api/relations"), support::FakeCloud::errorReply(500, 2, QStringLiteral("x")));
    loadPoints(std::nullopt);
    // The loading flag has to drop on failure too, or the engine would go on reporting a load that
    // has ended.
    EXPECT_FALSE(engine->isLoadingPoints());
    EXPECT_TRUE(engine->points().isEmpty());
    EXPECT_EQ(toasts, QStringList{l10n::AppL10n::of().loadPointsFailed()});
}

}  // namespace
