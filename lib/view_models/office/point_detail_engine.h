#pragma once

// The state of the point data overview: the project's points, the chosen points and
// metric, and one series per point, either history from the time-series REST call or
// live values from one telemetry subscription per point. Every new load first clears
// the old one; two counters (history, realtime) make sure a superseded reply, failure
// or stream event changes nothing. After close() (the screen going away) nothing is
// told any more and every subscription is ended.
//
// Widget-free: the screen reads the getters, redraws on changed() and shows
// toastRequested() texts as plain toasts. UI thread only; the client and the clock
// outlive the engine.

#include "base/clock.h"
#include "cloud/model/entity_id.h"
#include "view_models/office/point_detail_values.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

namespace cloud {
class TelemetrySubscriber;
class ThingsboardClient;
struct SubscriptionUpdate;
}  // namespace cloud

namespace client {

class PointDetailEngine final : public QObject {
    Q_OBJECT
public:
    PointDetailEngine(cloud::ThingsboardClient& client, Clock& clock, QObject* parent = nullptr);
    ~PointDetailEngine() override;

    [[nodiscard]] const QList<MonitoringPoint>& points() const { return _points; }
    [[nodiscard]] const QList<MonitoringPoint>& selectedPoints() const { return _selectedPoints; }
    [[nodiscard]] const std::optional<QString>& metric() const { return _metric; }
    [[nodiscard]] bool isLoadingPoints() const { return _isLoadingPoints; }
    [[nodiscard]] bool isLoadingTelemetry() const { return _isLoadingTelemetry; }
    [[nodiscard]] const SeriesData& seriesData() const { return _seriesData; }
    [[nodiscard]] const std::optional<TelemetryQueryParams>& lastQuery() const { return _lastQuery; }
    [[nodiscard]] const QString& historyPreset() const { return _historyPreset; }
    [[nodiscard]] const CustomRange& customRange() const { return _custom; }
    [[nodiscard]] DataViewMode viewMode() const { return _viewMode; }
    [[nodiscard]] AggregationType aggregationType() const { return _aggregationType; }
    [[nodiscard]] qint64 aggregationHours() const { return _aggregationHours; }
    [[nodiscard]] RealtimeMode realtimeMode() const { return _realtimeMode; }
    // The shown points whose history reply held the full kHistoryLimit samples.
    [[nodiscard]] const QSet<QString>& cappedPoints() const { return _capped; }
    // What the subscriptions brought so far, per point in arrival order.
    [[nodiscard]] const SeriesData& realtimeBuffers() const { return _realtimeBuffers; }
    [[nodiscard]] bool isFlushScheduled() const { return _flushScheduled; }
    [[nodiscard]] int subscriberCount() const { return static_cast<int>(_live.size()); }
    [[nodiscard]] bool isClosed() const { return _closed; }

    [[nodiscard]] QStringList getAvailableMetrics() const;
    [[nodiscard]] std::optional<QString> resolveMetric() const;
    [[nodiscard]] std::pair<QDateTime, QDateTime> getTimeRange() const;
    [[nodiscard]] SeriesData filterRealtimeData(RealtimeMode mode) const;
    [[nodiscard]] QString uniqueKeyOf(const MonitoringPoint& point) const;

    // The custom range as a new screen starts it: (now − 3 days, now).
    void startCustomRange();
    // Loads the points once, selects the preselected ids among them and loads the
    // telemetry; a failure is told ("Failed to load monitoring points").
    QCoro::Task<> reloadMonitoringPoints(cloud::AssetId projectId, std::optional<QStringList> preselected);
    QCoro::Task<> reloadTelemetry();
    void clearTelemetryState(std::optional<QString> metric = std::nullopt, bool updateUi = true);

    // The query controls, each with what it reloads.
    QCoro::Task<> chooseRealtimeMode(RealtimeMode mode);
    QCoro::Task<> chooseHistoryPreset(QString preset);
    QCoro::Task<> chooseCustomRange();
    QCoro::Task<> pickCustomDay(QDate day, bool isStart);
    // The points of points() whose ids are in `ids`, in points() order.
    QCoro::Task<> confirmPoints(QSet<QString> ids);
    // The picked metric (none keeps the current one); reloads in any case.
    QCoro::Task<> confirmMetric(std::optional<QString> metric);
    QCoro::Task<> confirmAggregation(AggregationType type, qint64 hours);

    // The screen is going: every subscription ends silently, nothing more is told.
    void close();

Q_SIGNALS:
    void changed();
    void toastRequested(const QString& text);

private:
    struct Live;

    QCoro::Task<> _loadHistoryTelemetry(QString metric);
    void _subscribeRealtimeTelemetry(const QString& metric);
    void _onUpdate(Live& live, const cloud::SubscriptionUpdate& update, quint64 generation, const QString& metric);
    void _scheduleFlush(quint64 generation);
    void _flushRealtimeData(quint64 generation);
    void _redraw();
    void _toast(const QString& text);

    cloud::ThingsboardClient& _client;
    Clock& _clock;
    bool _closed = false;

    QList<MonitoringPoint> _points;
    QList<MonitoringPoint> _selectedPoints;
    std::optional<QString> _metric;
    bool _isLoadingPoints = false;
    bool _pointsLoaded = false;
    bool _isLoadingTelemetry = false;
    quint64 _historyGeneration = 0;
    SeriesData _seriesData;
    std::optional<TelemetryQueryParams> _lastQuery;
    QSet<QString> _capped;
    QString _historyPreset = QStringLiteral("3d");
    CustomRange _custom;
    DataViewMode _viewMode = DataViewMode::realtime;
    AggregationType _aggregationType = AggregationType::average;
    qint64 _aggregationHours = kDefaultAggregationHours;
    RealtimeMode _realtimeMode = RealtimeMode::latest;

    SeriesData _realtimeBuffers;
    std::vector<std::unique_ptr<Live>> _live;
    // The service tells each subscriber of every connection event; the screen tells
    // the user once per event.
    int _errorsTold = 0;
    int _reconnectsTold = 0;
    Timer _flushTimer{_clock};
    bool _flushScheduled = false;
    quint64 _realtimeGeneration = 0;
};

}  // namespace client
