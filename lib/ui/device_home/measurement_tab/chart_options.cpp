/*
 * Pairs translated labels with the enum values, windows and bucket lengths that the query row puts
 * into a query. The row uses the values twice: it sends them on when a control fires, and compares
 * them with the current query to choose the tag or entry to highlight. A value changed here
 * therefore also changes which queries match a control.
 */
#include "ui/device_home/measurement_tab/chart_options.h"

#include "base/l10n/gen/app_l10n.h"

#include <chrono>

namespace client {
namespace {

using std::chrono::seconds;

// Takes seconds; chrono converts them to the unit of Duration, so the callers need no factor.
TimeOption window(const QString& label, qint64 s)
{
    return {label, ChartQueryData1::Duration(seconds(s))};
}

}  // namespace

QList<DataTypeItem> getDataTypeList()
{
    const l10n::AppL10n& t = l10n::AppL10n::of();
    return {
        {t.cqTypeDisplacement(), MeasurementType::displacement},
        {t.cqTypeEnvironment(), MeasurementType::environment},
        {t.cqTypeDeviceStatus(), MeasurementType::deviceStatus},
        {t.cqTypeAmbientLight(), MeasurementType::ambientLight},
    };
}

QList<MetricGroupItem> getMetricGroupList(MeasurementType type)
{
    const l10n::AppL10n& t = l10n::AppL10n::of();
    switch (type) {
    // No groups here: the query row hides the category box for this type and asks for a target
    // instead.
    case MeasurementType::displacement: return {};
    case MeasurementType::environment:
        return {{t.cqGroupTemperature(), MeasurementMetricGroup::environmentTemperature},
                {t.cqGroupHumidity(), MeasurementMetricGroup::environmentHumidity},
                {t.cqGroupPressure(), MeasurementMetricGroup::environmentPressure}};
    case MeasurementType::deviceStatus:
        return {{t.cqGroupTemperature(), MeasurementMetricGroup::deviceTemperature},
                {t.cqGroupVoltage(), MeasurementMetricGroup::deviceVoltage}};
    case MeasurementType::ambientLight:
        return {{t.cqGroupIlluminance(), MeasurementMetricGroup::ambientIlluminance},
                {t.cqGroupRawChannel(), MeasurementMetricGroup::ambientRawChannel}};
    }
    return {};
}

QList<TimeOption> getRealTimeOptions()
{
    const l10n::AppL10n& t = l10n::AppL10n::of();
    return {window(t.cqWindow1Minute(), 60),    window(t.cqWindow5Minutes(), 300),
            window(t.cqWindow10Minutes(), 600), window(t.cqWindow30Minutes(), 1800),
            window(t.cqWindow1Hour(), 3600),    window(t.cqWindow6Hours(), 21600),
            window(t.cqWindow12Hours(), 43200)};
}

QList<TimeOption> getHistoryTimeOptions()
{
    const l10n::AppL10n& t = l10n::AppL10n::of();
    // The nullopt at the end equals the duration of a query whose start or end was picked by hand,
    // so the last tag lights up for it.
    return {window(t.cqWindow1Hour(), 3600),        window(t.cqWindow1Day(), 86400),
            window(t.cqWindow3Days(), 259200),      window(t.cqWindow7Days(), 604800),
            window(t.cqWindow30Days(), 2592000),    window(t.cqWindow90Days(), 7776000),
            TimeOption{t.cqWindowCustomize(), std::nullopt}};
}

QList<IntervalOption> getIntervalOptions()
{
    const l10n::AppL10n& t = l10n::AppL10n::of();
    // Milliseconds, unlike the seconds above: two hours are 2 * 3600 * 1000 = 7'200'000.
    return {{t.cqWindow1Minute(), 60'000},    {t.cqWindow5Minutes(), 300'000}, {t.cqWindow2Hours(), 7'200'000},
            {t.cqWindow5Hours(), 18'000'000}, {t.cqWindow10Hours(), 36'000'000}, {t.cqWindow12Hours(), 43'200'000},
            {t.cqWindow1Day(), 86'400'000}};
}

// The row pairs its tags with this list by index, so each call must give the same order.
QList<FilterMethod> filterMethodOrder()
{
    return {FilterMethod::none, FilterMethod::average, FilterMethod::max,
            FilterMethod::min,  FilterMethod::first,   FilterMethod::last};
}

}  // namespace client
