/*
 * Answers which measurement kind a metric group belongs to, and names the query choices for the
 * screen and for logs. Labels for users come from the active language table, while the toString
 * names are fixed English. Those names are looked up by enum position, so the arrays depend on the
 * order of the enums in the header.
 */
#include "model/measurement_query.h"

#include "base/l10n/gen/app_l10n.h"

#include <array>

namespace client {

bool MeasurementMetricGroupExtension::belongsTo(MeasurementMetricGroup group, MeasurementType type)
{
    // A new group needs a case here, otherwise it falls through to false and belongs to no kind.
    switch (group) {
    case MeasurementMetricGroup::environmentTemperature:
    case MeasurementMetricGroup::environmentHumidity:
    case MeasurementMetricGroup::environmentPressure: return type == MeasurementType::environment;
    case MeasurementMetricGroup::deviceVoltage:
    case MeasurementMetricGroup::deviceTemperature: return type == MeasurementType::deviceStatus;
    case MeasurementMetricGroup::ambientIlluminance:
    case MeasurementMetricGroup::ambientRawChannel: return type == MeasurementType::ambientLight;
    }
    return false;
}

QString FilterMethodLabels::getLabel(FilterMethod method)
{
    // Fetched anew on each call, so no label is kept from an earlier language.
    const l10n::AppL10n& t = l10n::AppL10n::of();
    switch (method) {
    case FilterMethod::none: return t.filterMethodNone();
    case FilterMethod::average: return t.filterMethodAverage();
    case FilterMethod::max: return t.filterMethodMax();
    case FilterMethod::min: return t.filterMethodMin();
    case FilterMethod::first: return t.filterMethodFirst();
    case FilterMethod::last: return t.filterMethodLast();
    }
    // A value outside the enum is labelled like none.
    return t.filterMethodNone();
}

QString toString(FilterMethod method)
{
    // Indexed by the enum's value with no bounds check: max is 2 and picks "max". A new member
    // needs its name at the same position and a larger array size.
    static const std::array<const char*, 6> kNames{"none", "average", "max", "min", "first", "last"};
    return QStringLiteral("FilterMethod.") + QString::fromLatin1(kNames[static_cast<std::size_t>(method)]);
}

QString toString(MeasurementType type)
{
    static const std::array<const char*, 4> kNames{"displacement", "environment", "deviceStatus", "ambientLight"};
    return QStringLiteral("MeasurementType.") + QString::fromLatin1(kNames[static_cast<std::size_t>(type)]);
}

QString toString(MeasurementMetricGroup group)
{
    // Same rule with seven entries, from environmentTemperature at 0 to ambientRawChannel at 6.
    static const std::array<const char*, 7> kNames{"environmentTemperature", "environmentHumidity",
                                                   "environmentPressure",    "deviceVoltage",
                                                   "deviceTemperature",      "ambientIlluminance",
                                                   "ambientRawChannel"};
    return QStringLiteral("MeasurementMetricGroup.") + QString::fromLatin1(kNames[static_cast<std::size_t>(group)]);
}

}  // namespace client
