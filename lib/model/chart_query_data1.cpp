/*
 * Builds and copies the immutable description of a chart query. The constructors and copyWith fill
 * in a default metric group through defaultGroup when none is given, and copyWith also replaces a
 * group that does not belong to the new chart type. Changes never touch the original: copyWith and
 * withDuration alter a copy and return it.
 */
#include "model/chart_query_data1.h"

namespace client {
namespace {

// A missing group and one of the wrong type take the same way out, the type's default, which for
// displacement is again none.
std::optional<MeasurementMetricGroup> fitting(std::optional<MeasurementMetricGroup> group, MeasurementType type)
{
    if (group && MeasurementMetricGroupExtension::belongsTo(*group, type))
        return group;
    return ChartQueryData1::defaultGroup(type);
}

}  // namespace

ChartQueryData1::ChartQueryData1(MeasurementType chartType, QDateTime endTime, bool isRealtime,
                                 std::optional<Duration> duration, QDateTime startTime)
    : ChartQueryData1(chartType, std::move(endTime), isRealtime, duration, std::move(startTime), Options{})
{
}

ChartQueryData1::ChartQueryData1(MeasurementType chartType, QDateTime endTime, bool isRealtime,
                                 std::optional<Duration> duration, QDateTime startTime, Options options)
    : _chartType(chartType),
      _chartMetricGroup(options.chartMetricGroup ? options.chartMetricGroup : defaultGroup(chartType)),
      _isRealtime(isRealtime),
      _duration(duration),
      _startTime(std::move(startTime)),
      _endTime(std::move(endTime)),
      _targetId(std::move(options.targetId)),
      _filterMethod(options.filterMethod),
      _groupTime(options.groupTime),
      _maxDataCount(options.maxDataCount)
{
}

ChartQueryData1 ChartQueryData1::initial(const QDateTime& now)
{
    // Ten minutes are 600000 ms, so the start lies that far before now. The same constant is
    // stored as the duration, which keeps range and duration in agreement.
    const qint64 windowMs = kInitialDuration.count();
    return ChartQueryData1(MeasurementType::displacement, now, true, kInitialDuration, now.addMSecs(-windowMs));
}

std::optional<MeasurementMetricGroup> ChartQueryData1::defaultGroup(MeasurementType type)
{
    // Without a default label the compiler can warn when a new measurement type is not handled
    // here. The return after the switch covers a value outside the listed ones.
    switch (type) {
    case MeasurementType::displacement: return std::nullopt;
    case MeasurementType::environment: return MeasurementMetricGroup::environmentTemperature;
    case MeasurementType::deviceStatus: return MeasurementMetricGroup::deviceTemperature;
    case MeasurementType::ambientLight: return MeasurementMetricGroup::ambientIlluminance;
    }
    return std::nullopt;
}

ChartQueryData1 ChartQueryData1::copyWith(const Changes& changes) const
{
    ChartQueryData1 next = *this;
    next._chartType = changes.chartType.value_or(_chartType);
    // The type has to be settled first, since the group is checked against the new one. Going from
    // environment to deviceStatus with environmentTemperature still set, the old group no longer
    // belongs and deviceTemperature takes its place.
    next._chartMetricGroup = fitting(changes.chartMetricGroup ? changes.chartMetricGroup : _chartMetricGroup,
                                     next._chartType);
    next._endTime = changes.endTime.value_or(_endTime);
    next._filterMethod = changes.filterMethod.value_or(_filterMethod);
    next._groupTime = changes.groupTime.value_or(_groupTime);
    next._isRealtime = changes.isRealtime.value_or(_isRealtime);
    next._maxDataCount = changes.maxDataCount.value_or(_maxDataCount);
    next._startTime = changes.startTime.value_or(_startTime);
    // The field is itself optional, so it is assigned only when a new target is given; a plain
    // assignment would wipe the current target on each unrelated change.
    if (changes.targetId)
        next._targetId = changes.targetId;
    return next;
}

ChartQueryData1 ChartQueryData1::withDuration(std::optional<Duration> duration) const
{
    ChartQueryData1 next = *this;
    // Assigned as given, so none clears the duration here. The start and end times are not
    // recalculated and stay as they were.
    next._duration = duration;
    return next;
}

}  // namespace client
