#pragma once

// The one line that describes an alarm wherever a work order shows it: severity,
// originator, creation time, joined with " · ".

#include <QString>

namespace l10n {
class AppL10n;
}  // namespace l10n

namespace cloud {
struct AlarmInfo;
}  // namespace cloud

namespace client {

// The creation time in local time through the work-order date-time form; pieces that
// are blank are left out.
[[nodiscard]] QString workorderAlarmSubtitle(const l10n::AppL10n& t, const cloud::AlarmInfo& alarm);

}  // namespace client
