#pragma once

// The one mapping of an instrument's status and 4G signal quality to what the
// screens show: an icon, a colour and a label in the active language. Free
// functions without state; every call builds its items anew, so a language switch
// shows at the next build. Core: icons and colours are names the screens paint.

#include "model/wy_device_attribute.h"
#include "model/wy_device_status.h"

#include <QList>
#include <QString>

#include <optional>

namespace client {

// The palette of the status displays; the screens pick the shades.
enum class StatusColor { grey, orange, purple, green, yellow, red, blue, amber };

enum class StatusIcon { pauseCircle, sync, flask, heartMonitor, wrenchCircle };

struct StatusItem final {
    WyDeviceStatus status;
    StatusIcon icon = StatusIcon::pauseCircle;
    StatusColor color = StatusColor::grey;
    QString label;

    bool operator==(const StatusItem&) const = default;
};

enum class SignalIcon { oneBar, twoBars, allBars };

struct SignalQualityItem final {
    SignalIcon icon = SignalIcon::oneBar;
    StatusColor color = StatusColor::red;
    QString label;  // the tooltip

    bool operator==(const SignalQualityItem&) const = default;
};

// Idle, initializing, testing, measuring, calibrating.
[[nodiscard]] QList<StatusItem> getStatusList();
// The item of the status; idle when none matches.
[[nodiscard]] StatusItem findStatusItem(WyDeviceStatus status);
// The item of the attribute set's status; idle without attributes.
[[nodiscard]] StatusItem statusItemOf(const std::optional<WyDeviceAttribute>& attribute);

// Low, medium, high.
[[nodiscard]] QList<SignalQualityItem> getSignalQualityList();
// 0 (below 34, negatives too), 1 (34 to 67) or 2 (68 and above) for a decimal
// integer text; none for anything else ("", "abc", "50.5").
[[nodiscard]] std::optional<int> signalQualityLevel(const QString& signalQuality);
// None without attributes or without a readable level: then no signal is shown.
[[nodiscard]] std::optional<SignalQualityItem> signalQualityItemOf(const std::optional<WyDeviceAttribute>& attribute);

}  // namespace client
