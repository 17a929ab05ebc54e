/*
 * Turns measurement events into chart states and announces each one without comparing it to the
 * last. Live readings are appended to bounded lists that are taken out of the state for the
 * change, and the two clear events empty one list each. A chart query first shows itself with an
 * empty history, then loads its rows in a coroutine while other events go on. A number taken at
 * the start of the query decides whether the rows still count when they arrive.
 */
#include "state/measurement_chart_bloc.h"

#include "base/clock.h"
#include "base/log.h"
#include "instrument/rpc/common/api_exception.h"
#include "store/envstatus_repository.h"

#include <utility>

namespace client {
namespace {

// A missing key, a null or a string gives none rather than 0, so a gap does not look like a
// reading.
std::optional<double> numberOrNone(const Json& object, const char* key)
{
    const auto found = object.find(key);
    if (found == object.end() || !found->is_number())
        return std::nullopt;
    return found->get<double>();
}

// The reading keys that hold numbers; anything else is left out, as the charts
// would leave it out.
EnvstatusRow envRow(const Json& reading)
{
    // Each value sits at its key's position in readingKeys(), so a row must be read back in that
    // same order.
    EnvstatusRow row;
    row.ts = json::readWhole(reading, "ts");
    const QStringList& keys = EnvstatusRepository::readingKeys();
    for (qsizetype i = 0; i < keys.size(); ++i)
        row.values[static_cast<std::size_t>(i)] = numberOrNone(reading, keys.at(i).toStdString().c_str());
    return row;
}

}  // namespace

// _telemetry is built from the member _paths because the parameter has been moved from by then;
// _paths must stay declared before _telemetry.
MeasurementChartBloc::MeasurementChartBloc(AppPaths paths, const Clock& clock, QObject* parent)
    : BlocBase(parent),
      _paths(std::move(paths)),
      _telemetry(_paths),
      _state(ChartQueryData1::initial(clock.now()))
{
}

void MeasurementChartBloc::add(MeasurementChartEvent event)
{
    _dispatch(event, [this](auto&& e) { return _on(std::forward<decltype(e)>(e)); });
}

void MeasurementChartBloc::_emit(MeasurementChartState next)
{
    if (isClosed())
        return;
    _state = std::move(next);
    Q_EMIT stateChanged(_state);
}

void MeasurementChartBloc::_on(DisplacementUpdateData event)
{
    const Json& telemetry = event.telemetry;
    if (!telemetry.is_object() || !telemetry.contains("Displacements"))
        return;
    const Json& items = telemetry["Displacements"];
    if (!items.is_array()) {
        debugLog(QStringLiteral("接收到的实时位移测量数据格式错误 : \"Displacements\" is ")
                 + qs(json::kindName(items)));
        return;
    }
    // Taken out of the current state so the lists are extended in place, unless a
    // listener kept the previous state (then its lists are copied on change).
    QMap<QString, QList<DisplacementPoint>> data = std::exchange(_state.chartData, {});
    for (const Json& item : items) {
        try {
            json::expectObject(item, "item");
            // Read whole before anything changes: a bad item drops no point.
            const QString targetId = json::read<QString>(item, "targetId");
            const DisplacementPoint point{json::readWhole(item, "ts"), numberOrNone(item, "sigmaX"),
                                          numberOrNone(item, "sigmaY")};
            QList<DisplacementPoint>& points = data[targetId];
            // A full list is cut to one below the limit before the append: at 3000 points the
            // oldest goes, 2999 remain, and the append makes 3000 again.
            if (points.size() >= kMaxLivePoints)
                points.erase(points.begin(), points.end() - (kMaxLivePoints - 1));
            points.append(point);
        } catch (const std::exception& e) {
            debugLog(QStringLiteral("接收到的实时位移测量数据格式错误 : ") + describeError(e));
        }
    }
    // chartData is still empty in _state here, so this copy shares no list with it. Once the
    // points are taken out, the function must reach this place to put them back, which is why a
    // bad item is caught inside the loop.
    MeasurementChartState next = _state;
    next.chartData = std::move(data);
    _emit(std::move(next));
}

void MeasurementChartBloc::_on(EnvironmentalUpdateData event)
{
    const Json& telemetry = event.telemetry;
    if (!telemetry.is_object() || !telemetry.contains("DeviceEnvStatus"))
        return;
    // Parsed before the list is taken out of the state, so a bad reading returns with the state
    // untouched.
    EnvstatusRow row;
    try {
        row = envRow(json::readObject(telemetry, "DeviceEnvStatus"));
    } catch (const std::exception& e) {
        debugLog(QStringLiteral("EnvironmentalUpdateData skipped: ") + describeError(e));
        return;
    }
    // Extended in place, as the displacement lists are, and bounded the same way.
    QList<EnvstatusRow> readings = std::exchange(_state.envChartData, {});
    if (readings.size() >= kMaxLivePoints)
        readings.erase(readings.begin(), readings.end() - (kMaxLivePoints - 1));
    readings.append(row);
    MeasurementChartState next = _state;
    next.envChartData = std::move(readings);
    _emit(std::move(next));
}

void MeasurementChartBloc::_on(ClearChartData)
{
    // The query and its loaded history stay; only the live displacement points go.
    MeasurementChartState next = _state;
    next.chartData = {};
    _emit(std::move(next));
}

void MeasurementChartBloc::_on(ClearEnvChartData)
{
    MeasurementChartState next = _state;
    next.envChartData = {};
    _emit(std::move(next));
}

QCoro::Task<> MeasurementChartBloc::_on(UpdateChartQuery event)
{
    // Live queries take a number too, so switching back to live drops a history load under way.
    // Example: query A takes 1 and query B takes 2; when A's load ends, 1 != 2 and its rows are
    // left out.
    const quint64 generation = ++_queryGeneration;
    MeasurementChartState shown = _state;
    shown.chartQuery = event.query;
    shown.historyData = {};
    _emit(std::move(shown));
    if (event.query.isRealtime())
        co_return;

    ChartHistory history;
    try {
        auto loading = _loadHistory(event);
        history = co_await _wait(std::move(loading));
    } catch (const Cancelled&) {
        // Passed on so the handler ends here: after a destruction the members used below are gone.
        throw;
    } catch (const std::exception& e) {
        debugLog(QStringLiteral("加载历史数据错误: ") + describeError(e));
        co_return;
    }
    if (generation != _queryGeneration) {
        debugLog(QStringLiteral("MeasurementChartBloc: a newer query came first, history dropped: %1").arg(history.size()));
        co_return;
    }
    // Counted before the move below takes the rows away.
    const qsizetype count = history.size();
    MeasurementChartState loaded = _state;
    loaded.historyData = std::move(history);
    _emit(std::move(loaded));
    debugLog(QStringLiteral("加载历史数据完成，数据量: %1").arg(count));
}

QCoro::Task<ChartHistory> MeasurementChartBloc::_loadHistory(const UpdateChartQuery& event)
{
    const ChartQueryData1& query = event.query;
    const qint64 start = query.startTime().toMSecsSinceEpoch();
    const qint64 end = query.endTime().toMSecsSinceEpoch();
    ChartHistory history;
    if (query.chartType() == MeasurementType::displacement) {
        auto reading = _telemetry.queryTargetDisplacement(event.deviceId, end, query.filterMethod(),
                                                          query.groupTime(), query.maxDataCount(), start,
                                                          query.targetId());
        history.displacement = co_await std::move(reading);
    } else {
        // Lives in this coroutine's frame, so it outlasts the read awaited below.
        EnvstatusRepository environment(_paths);
        auto reading = environment.query(event.deviceId, end, query.filterMethod(), query.groupTime(),
                                         query.maxDataCount(), start);
        history.environment = co_await std::move(reading);
    }
    co_return history;
}

}  // namespace client
