/*
 * Answers which measurement type a metric group belongs to and turns the query enums into text.
 * The label and name functions use the enum's number as an index into fixed tables, so the rows
 * must stay in enumerator order and a new enumerator needs a row in each table for its enum. The
 * index is not checked, so a number cast from outside must be validated before the call.
 */
#include "client/model/measurement_query.h"

#include <array>

namespace client {

// No case compares with displacement, so that type gets false for every group. The switch has no
// default, which lets compilers warn about an enumerator left out; a number outside the enum
// reaches the final false.
bool MeasurementMetricGroupExtension::belongsTo(MeasurementMetricGroup group, MeasurementType type)
{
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

QString FilterMethodLabels::getLabel(FilterMethod method, const QString& localeName)
{
    // English, Russian, simplified Chinese, traditional Chinese (Hong Kong).
    static const std::array<std::array<const char*, 4>, 6> kLabels{{
        {"None", "Нет", "无", "無"},
        {"Average", "Среднее", "平均值", "平均值"},
        {"Maximum", "Максимум", "最大值", "最大值"},
        {"Minimum", "Минимум", "最小值", "最小值"},
        {"First One", "Первое", "第一个", "第一個"},
        {"Last One", "Последнее", "最后一个", "最後一個"},
    }};
    // Locale names are compared whole: zh_HK selects traditional Chinese, while ru_RU matches
    // nothing and falls back to English, as does any other name.
    std::size_t language = 0;
    if (localeName == QLatin1String("ru"))
        language = 1;
    else if (localeName == QLatin1String("zh"))
        language = 2;
    else if (localeName == QLatin1String("zh_HK"))
        language = 3;
    return QString::fromUtf8(kLabels[static_cast<std::size_t>(method)][language]);
}

// The text is the enum's name, a dot and the table entry, so the value 2 gives FilterMethod.max.
// Unlike getLabel, it does not depend on the locale.
QString toString(FilterMethod method)
{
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
    static const std::array<const char*, 7> kNames{"environmentTemperature", "environmentHumidity",
                                                   "environmentPressure",    "deviceVoltage",
                                                   "deviceTemperature",      "ambientIlluminance",
                                                   "ambientRawChannel"};
    return QStringLiteral("MeasurementMetricGroup.") + QString::fromLatin1(kNames[static_cast<std::size_t>(group)]);
}

}  // namespace client
