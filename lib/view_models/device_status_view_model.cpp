/*
 * Builds fixed lists of display items and picks one from them, by status value or by signal level.
 * The position in each list carries meaning, so reordering entries changes what the lookups
 * return.
 */
#include "view_models/device_status_view_model.h"

#include "base/l10n/gen/app_l10n.h"

#include <algorithm>
#include <cmath>

namespace client {

QList<StatusItem> getStatusList()
{
    const auto& t = l10n::AppL10n::of();
    return {
        {WyDeviceStatus::idle, StatusIcon::pauseCircle, StatusColor::grey, t.statusIdle()},
        {WyDeviceStatus::initializing, StatusIcon::sync, StatusColor::orange, t.statusInitializing()},
        {WyDeviceStatus::testing, StatusIcon::flask, StatusColor::purple, t.statusTesting()},
        {WyDeviceStatus::measuring, StatusIcon::heartMonitor, StatusColor::green, t.statusMeasuring()},
        {WyDeviceStatus::accuracyCalibration, StatusIcon::wrenchCircle, StatusColor::yellow, t.statusCalibrating()},
    };
}

StatusItem findStatusItem(WyDeviceStatus status)
{
    const QList<StatusItem> items = getStatusList();
    const auto found = std::find_if(items.begin(), items.end(), [&](const StatusItem& i) { return i.status == status; });
    // The fallback is simply the first entry, so idle must stay at the head of getStatusList().
    return found != items.end() ? *found : items.first();
}

StatusItem statusItemOf(const std::optional<WyDeviceAttribute>& attribute)
{
    return findStatusItem(attribute ? attribute->wyDeviceStatus : WyDeviceStatus(WyDeviceStatus::idle));
}

// The order is the index that signalQualityLevel() returns: 0 low, 1 medium, 2 high.
QList<SignalQualityItem> getSignalQualityList()
{
    const auto& t = l10n::AppL10n::of();
    return {
        {SignalIcon::oneBar, StatusColor::red, t.signalQualityLow()},
        {SignalIcon::twoBars, StatusColor::blue, t.signalQualityMedium()},
        {SignalIcon::allBars, StatusColor::green, t.signalQualityHigh()},
    };
}

std::optional<int> signalQualityLevel(const QString& signalQuality)
{
    bool isInteger = false;
    const qlonglong value = signalQuality.toLongLong(&isInteger);
    if (!isInteger)
        return std::nullopt;
    // Steps of 34: "67" gives 1.97 and so 1, "68" gives 2, "-50" gives -1 and is raised to 0,
    // "102" gives 3 and is lowered to 2. Clamping comes before the cast to int, so even a huge
    // number fits.
    const double level = std::trunc(static_cast<double>(value) / 34.0);
    return static_cast<int>(std::clamp(level, 0.0, 2.0));
}

std::optional<SignalQualityItem> signalQualityItemOf(const std::optional<WyDeviceAttribute>& attribute)
{
    if (!attribute)
        return std::nullopt;
    const std::optional<int> level = signalQualityLevel(attribute->signalQuality);
    if (!level)
        return std::nullopt;
    // The clamped level lies within the three entries, so at() stays in range.
    return getSignalQualityList().at(*level);
}

}  // namespace client
