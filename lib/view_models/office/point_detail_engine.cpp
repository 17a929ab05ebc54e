/*
 * Drives the data behind a point detail view: it loads a project's points, keeps the selection,
 * metric and time settings, and fills one series per point from history requests or live
 * subscriptions. The choose and confirm methods change a setting and pass through reloadTelemetry,
 * which picks the history or realtime path from _viewMode. Both paths begin with
 * clearTelemetryState, which raises two generation counters; answers and timers carry the number
 * they started under and are dropped once it is old. Results reach the view through _seriesData
 * and changed(), and close() silences both signals for good.
 */
#include "view_models/office/point_detail_engine.h"

#include "base/async.h"
#include "base/l10n/gen/app_l10n.h"
#include "base/log.h"
#include "cloud/service/attribute_service.h"
#include "cloud/service/telemetry_subscriber.h"
#include "cloud/thingsboard_client.h"

#include <algorithm>

namespace client {

// One point's realtime subscription. It is held by pointer in _live, so the raw address its
// listeners capture stays the same while further subscriptions are added.
struct PointDetailEngine::Live {
    QString pointId;
    QString key;
    std::unique_ptr<cloud::TelemetrySubscriber> subscriber;
    QList<QMetaObject::Connection> listeners;
    int errors = 0;      // connection events this subscriber was told of
    int reconnects = 0;
};

namespace {

struct HistoryReply {
    QList<TelemetryPoint> samples;
    // Set when the reply reached the request limit, so samples may be missing from the range.
    bool capped = false;
};

// Apart from the client, the arguments are taken by value: the task is stored and awaited later,
// when the caller's temporaries are gone. The samples carry key, the point's unique key, while
// metric is what the platform is asked for.
QCoro::Task<HistoryReply> loadPointHistory(cloud::ThingsboardClient& client, MonitoringPoint point, QString key,
                                           QString metric, cloud::Aggregation agg, qint64 intervalMs,
                                           TelemetryQueryParams params)
{
    HistoryReply reply;
    // A point without an id gives an empty series and not an error, so it does not spoil the load
    // of the other points.
    if (point.id.id().isEmpty())
        co_return reply;
    const QStringList keys{metric};
    const cloud::EntityId entity = point.id;
    const cloud::TsKvEntries entries = co_await client.getAttributeService().getTimeseries(
        entity, keys, agg, params.startTs, params.endTs, intervalMs, kHistoryLimit);
    int received = 0;
    for (const auto& entry : entries) {
        if (entry->getKey() != metric)
            continue;
        // Counted before parsing, because the limit applies to what the platform sent: an
        // unreadable value yields no sample but still uses up one place.
        ++received;
        const auto value = parseNumericValue(entry->getValue(), entry->getJsonValue().has_value());
        if (value)
            reply.samples.append({entry->getTs(), *value, key});
    }
    reply.capped = received >= kHistoryLimit;
    // The samples end up in ascending time, and those with equal timestamps keep the order they
    // came in.
    std::stable_sort(reply.samples.begin(), reply.samples.end(),
                     [](const TelemetryPoint& a, const TelemetryPoint& b) { return a.ts < b.ts; });
    co_return reply;
}

}  // namespace

PointDetailEngine::PointDetailEngine(cloud::ThingsboardClient& client, Clock& clock, QObject* parent)
    : QObject(parent), _client(client), _clock(clock)
{
    startCustomRange();
}

PointDetailEngine::~PointDetailEngine()
{
    close();
}

void PointDetailEngine::startCustomRange()
{
    // The clock is read once, so the range spans exactly three days.
    const QDateTime now = _clock.now();
    _custom = {now.addMSecs(-3LL * 24 * 3600 * 1000), now};
}

QStringList PointDetailEngine::getAvailableMetrics() const
{
    return availableMetrics(_selectedPoints);
}

// The chosen metric counts only while a selected point still offers it; otherwise the first
// available one steps in. With a and b available, a choice of " b " gives b and a choice of c
// gives a. None means there is nothing to load.
std::optional<QString> PointDetailEngine::resolveMetric() const
{
    const QStringList available = getAvailableMetrics();
    if (_metric) {
        const QString trimmed = _metric->trimmed();
        if (!trimmed.isEmpty() && available.contains(trimmed))
            return trimmed;
    }
    if (available.isEmpty())
        return std::nullopt;
    return available.first();
}

std::pair<QDateTime, QDateTime> PointDetailEngine::getTimeRange() const
{
    return historyTimeRange(_historyPreset, _custom.start, _custom.end, _clock.now());
}

SeriesData PointDetailEngine::filterRealtimeData(RealtimeMode mode) const
{
    return filterRealtime(_realtimeBuffers, mode, _clock.nowMs());
}

QString PointDetailEngine::uniqueKeyOf(const MonitoringPoint& point) const
{
    return uniquePointKey(point, _selectedPoints);
}

// Loads the project's points once: a call during a load, after a successful one or after close()
// does nothing. A failed load leaves _pointsLoaded false, so the next call tries again.
QCoro::Task<> PointDetailEngine::reloadMonitoringPoints(cloud::AssetId projectId,
                                                        std::optional<QStringList> preselected)
{
    if (_isLoadingPoints || _pointsLoaded || _closed)
        co_return;
    const LifeGuard guard(this);
    _isLoadingPoints = true;
    _redraw();
    try {
        QList<MonitoringPoint> loaded = co_await MonitoringPoint::loadPointsForProject(projectId, _client);
        // The engine may have been destroyed or closed during the wait, so the guard is tested
        // before members are touched.
        if (!guard || _closed)
            co_return;
        QSet<QString> wanted;
        for (const QString& id : preselected.value_or(QStringList())) {
            if (!id.isEmpty())
                wanted.insert(id);
        }
        _points = std::move(loaded);
        _pointsLoaded = true;
        _selectedPoints.clear();
        // Walking _points keeps the selection in list order, whatever the order of the preselected
        // ids, and drops ids the project does not have.
        for (const MonitoringPoint& p : _points) {
            if (wanted.contains(p.id.id()))
                _selectedPoints.append(p);
        }
        _isLoadingPoints = false;
        _redraw();
        co_await reloadTelemetry();
    } catch (const Cancelled&) {
        // Cancellation is passed on to the caller and not reported as a failed load.
        throw;
    } catch (const std::exception& e) {
        if (!guard || _closed)
            co_return;
        debugLog(QStringLiteral("加载监测点失败: ") + QString::fromUtf8(e.what()));
        _isLoadingPoints = false;
        _redraw();
        _toast(l10n::AppL10n::of().loadPointsFailed());
    }
}

// The common step after a change of selection, metric, range or aggregation. Without a selected
// point or a metric it clears what is shown, which also ends running subscriptions.
QCoro::Task<> PointDetailEngine::reloadTelemetry()
{
    if (_closed)
        co_return;
    if (_selectedPoints.isEmpty()) {
        clearTelemetryState();
        co_return;
    }
    const auto metric = resolveMetric();
    if (!metric) {
        clearTelemetryState();
        co_return;
    }
    if (_viewMode == DataViewMode::realtime)
        _subscribeRealtimeTelemetry(*metric);
    else
        co_await _loadHistoryTelemetry(*metric);
}

QCoro::Task<> PointDetailEngine::_loadHistoryTelemetry(QString metric)
{
    // The metric is handed over because clearing overwrites _metric; the redraw waits until the
    // loading state is set.
    clearTelemetryState(metric, false);
    const auto [start, end] = getTimeRange();
    const TelemetryQueryParams params{start.toMSecsSinceEpoch(), end.toMSecsSinceEpoch()};
    // An empty or reversed range sends no request and leaves an empty chart with the metric still
    // chosen.
    if (params.startTs >= params.endTs) {
        clearTelemetryState(metric);
        co_return;
    }
    // Read after the clearing above, which raises the counter; an earlier copy would make this
    // load look outdated to itself.
    const quint64 generation = _historyGeneration;
    _metric = metric;
    _isLoadingTelemetry = true;
    _seriesData.clear();
    _lastQuery = params;
    _redraw();

    // Without aggregation the interval is 0; otherwise hours become milliseconds, so 2 hours give
    // 7200000.
    const qint64 intervalMs =
        _aggregationType == AggregationType::none ? 0 : _aggregationHours * 3600 * 1000;
    const cloud::Aggregation agg = platformAggregation(_aggregationType);
    // Copied because the selection can change while the replies are awaited, and the loop below
    // pairs requests[i] with points[i].
    const QList<MonitoringPoint> points = _selectedPoints;
    // Tasks start at once, so every request is in flight before the first is awaited.
    std::vector<QCoro::Task<HistoryReply>> requests;
    requests.reserve(points.size());
    for (const MonitoringPoint& point : points)
        requests.push_back(loadPointHistory(_client, point, uniqueKeyOf(point), metric, agg, intervalMs, params));

    const LifeGuard guard(this);
    SeriesData result;
    QSet<QString> capped;
    std::optional<QString> failure;
    // The loop uses local data alone, so it may run on after the engine is gone. An error does not
    // end it: the remaining replies are still awaited and the first message is kept.
    for (qsizetype i = 0; i < points.size(); ++i) {
        try {
            HistoryReply reply = co_await std::move(requests[static_cast<size_t>(i)]);
            if (reply.capped)
                capped.insert(points[i].id.id());
            result.append({points[i].id.id(), std::move(reply.samples)});
        } catch (const Cancelled&) {
            throw;
        } catch (const std::exception& e) {
            if (!failure)
                failure = QString::fromUtf8(e.what());
        }
    }
    // A newer load, a switch to realtime or close() has raised the counter by now, and this result
    // must not overwrite the newer state.
    if (!guard || _closed || generation != _historyGeneration)
        co_return;
    _isLoadingTelemetry = false;
    // One failed point discards the whole result, so the chart does not show a partial selection
    // as if it were complete.
    if (failure) {
        debugLog(QStringLiteral("加载遥测数据失败: ") + *failure);
        _seriesData.clear();
        _redraw();
        _toast(l10n::AppL10n::of().telemetryLoadFailed());
        co_return;
    }
    _seriesData = std::move(result);
    _capped = std::move(capped);
    _redraw();
}

// Opens one subscription per selected point that has an id. The loading flag stays set until the
// first flush, or is cleared at the end when no subscription was opened.
void PointDetailEngine::_subscribeRealtimeTelemetry(const QString& metric)
{
    clearTelemetryState(metric, false);
    const quint64 generation = _realtimeGeneration;
    _metric = metric;
    _isLoadingTelemetry = true;
    _seriesData.clear();
    _lastQuery.reset();
    _redraw();

    cloud::TelemetryWebsocketService& service = _client.getTelemetryService();
    const QStringList keys{metric};
    for (const MonitoringPoint& point : std::as_const(_selectedPoints)) {
        if (point.id.id().isEmpty())
            continue;
        auto live = std::make_unique<Live>();
        live->pointId = point.id.id();
        live->key = uniqueKeyOf(point);
        live->subscriber = cloud::TelemetrySubscriber::createEntityAttributesSubscription(
            QStringLiteral("LATEST_TELEMETRY"), point.id, keys, service);
        Live* raw = live.get();
        live->listeners << connect(raw->subscriber.get(), &cloud::TelemetrySubscriber::dataReceived, this,
                                   [this, raw, generation, metric](const cloud::SubscriptionUpdate& update) {
                                       _onUpdate(*raw, update, generation, metric);
                                   });
        live->listeners << connect(raw->subscriber.get(), &cloud::TelemetrySubscriber::connectionFailed, this,
                                   [this, raw, generation](const QString& error) {
                                       if (_closed || generation != _realtimeGeneration)
                                           return;
                                       // Each subscriber counts its own failures, and a toast
                                       // appears only when a count passes the highest one told.
                                       // With three subscribers losing the connection together,
                                       // the first raises _errorsTold to 1 and the other two stay
                                       // silent; the next loss brings count 2 and one more toast.
                                       // Reconnects work the same way.
                                       if (++raw->errors > _errorsTold) {
                                           _errorsTold = raw->errors;
                                           _toast(l10n::AppL10n::of().realtimeConnectionFailed(error));
                                       }
                                   });
        live->listeners << connect(raw->subscriber.get(), &cloud::TelemetrySubscriber::reconnected, this,
                                   [this, raw, generation] {
                                       if (_closed || generation != _realtimeGeneration)
                                           return;
                                       if (++raw->reconnects > _reconnectsTold) {
                                           _reconnectsTold = raw->reconnects;
                                           _toast(l10n::AppL10n::of().realtimeReconnected());
                                       }
                                   });
        // Stored and connected before subscribe(), so an event raised during that call already
        // finds its listeners and its entry in _live.
        _live.push_back(std::move(live));
        raw->subscriber->subscribe();
    }
    if (_live.empty() && !_closed) {
        _isLoadingTelemetry = false;
        _redraw();
    }
}

// Appends one subscription's new values to its point's buffer and leaves the display to the flush.
// An update with an error code is told to the user and its data ignored.
void PointDetailEngine::_onUpdate(Live& live, const cloud::SubscriptionUpdate& update, quint64 generation,
                                  const QString& metric)
{
    if (_closed || generation != _realtimeGeneration)
        return;
    if (update.errorCode && *update.errorCode != 0) {
        _toast(l10n::AppL10n::of().realtimeSubscriptionFailed(update.errorMsg.value_or(QString::number(*update.errorCode))));
        return;
    }
    const auto values = std::find_if(update.data.begin(), update.data.end(),
                                     [&metric](const cloud::TsKeyValues& kv) { return kv.first == metric; });
    if (values == update.data.end() || values->second.isEmpty())
        return;
    auto buffer = std::find_if(_realtimeBuffers.begin(), _realtimeBuffers.end(),
                               [&live](const auto& entry) { return entry.first == live.pointId; });
    if (buffer == _realtimeBuffers.end()) {
        _realtimeBuffers.append({live.pointId, {}});
        buffer = std::prev(_realtimeBuffers.end());
    }
    QList<TelemetryPoint>& samples = buffer->second;
    for (const cloud::TsValue& v : values->second) {
        if (const auto number = parseNumericText(v.value))
            samples.append({v.ts, *number, live.key});
    }
    // The oldest arrivals go first, from the front, so the buffer keeps its last
    // kRealtimeBufferSize samples.
    if (samples.size() > kRealtimeBufferSize)
        samples.remove(0, samples.size() - kRealtimeBufferSize);
    // Reached even if no value could be read as a number, so the loading state still ends.
    _scheduleFlush(generation);
}

void PointDetailEngine::_scheduleFlush(quint64 generation)
{
    // Updates that come while a flush is pending join it and do not push it back, so a steady
    // stream cannot hold off the redraw.
    if (_flushScheduled)
        return;
    _flushScheduled = true;
    _flushTimer.stop();
    _flushTimer.start(
        kRealtimeFlushMs,
        [this, generation] {
            _flushScheduled = false;
            _flushRealtimeData(generation);
        },
        false);
}

void PointDetailEngine::_flushRealtimeData(quint64 generation)
{
    if (_closed || generation != _realtimeGeneration)
        return;
    _isLoadingTelemetry = false;
    _seriesData = filterRealtimeData(_realtimeMode);
    _redraw();
}

// Returns the telemetry to its empty state and makes work in progress outdated. Settings such as
// the view mode, selection and aggregation stay, and the metric becomes whatever the caller
// passes.
void PointDetailEngine::clearTelemetryState(std::optional<QString> metric, bool updateUi)
{
    ++_historyGeneration;
    ++_realtimeGeneration;
    _flushTimer.stop();
    _flushScheduled = false;
    for (const auto& live : _live) {
        // Listeners are cut before unsubscribe(), so nothing the subscriber emits while ending
        // comes back here, and before _live.clear() frees the entries their raw pointers refer to.
        for (const auto& listener : std::as_const(live->listeners))
            disconnect(listener);
        live->subscriber->unsubscribe();
    }
    _live.clear();
    // The new subscribers count from 0, so the told marks must restart too, or their first events
    // would go untold.
    _errorsTold = 0;
    _reconnectsTold = 0;
    _realtimeBuffers.clear();
    _metric = std::move(metric);
    _isLoadingTelemetry = false;
    _seriesData.clear();
    _lastQuery.reset();
    _capped.clear();
    if (updateUi)
        _redraw();
}

QCoro::Task<> PointDetailEngine::chooseRealtimeMode(RealtimeMode mode)
{
    const bool wasRealtime = _viewMode == DataViewMode::realtime;
    _viewMode = DataViewMode::realtime;
    _realtimeMode = mode;
    // The buffers already hold the samples of the running subscriptions, so another mode needs
    // just a new filter pass. Coming from history there are no subscriptions, and the reload below
    // opens them.
    if (wasRealtime)
        _seriesData = filterRealtimeData(mode);
    _redraw();
    if (!wasRealtime)
        co_await reloadTelemetry();
}

QCoro::Task<> PointDetailEngine::chooseHistoryPreset(QString preset)
{
    _viewMode = DataViewMode::history;
    _historyPreset = std::move(preset);
    _redraw();
    co_await reloadTelemetry();
}

QCoro::Task<> PointDetailEngine::chooseCustomRange()
{
    _viewMode = DataViewMode::history;
    _historyPreset = QStringLiteral("custom");
    _redraw();
    co_await reloadTelemetry();
}

QCoro::Task<> PointDetailEngine::pickCustomDay(QDate day, bool isStart)
{
    _custom = pickCustomDate(_custom, day, isStart);
    co_await chooseCustomRange();
}

// Keeps the loaded points whose id is in the set, in list order. An empty set empties the
// selection, and the reload then clears the telemetry.
QCoro::Task<> PointDetailEngine::confirmPoints(QSet<QString> ids)
{
    _selectedPoints.clear();
    for (const MonitoringPoint& p : std::as_const(_points)) {
        if (ids.contains(p.id.id()))
            _selectedPoints.append(p);
    }
    _redraw();
    co_await reloadTelemetry();
}

// No metric means no change of choice, but the data is still loaded again.
QCoro::Task<> PointDetailEngine::confirmMetric(std::optional<QString> metric)
{
    if (metric) {
        _metric = std::move(metric);
        _redraw();
    }
    co_await reloadTelemetry();
}

QCoro::Task<> PointDetailEngine::confirmAggregation(AggregationType type, qint64 hours)
{
    _aggregationType = type;
    _aggregationHours = hours;
    _redraw();
    co_await reloadTelemetry();
}

// Ends the telemetry and then blocks further signals. It can be called repeatedly, which the
// destructor relies on after an explicit close().
void PointDetailEngine::close()
{
    if (_closed)
        return;
    clearTelemetryState(std::nullopt, false);
    _closed = true;
}

void PointDetailEngine::_redraw()
{
    if (!_closed)
        Q_EMIT changed();
}

void PointDetailEngine::_toast(const QString& text)
{
    if (!_closed)
        Q_EMIT toastRequested(text);
}

}  // namespace client
