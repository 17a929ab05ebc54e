#pragma once

// The numeric date and time forms of every screen, one row per language, so a date
// reads the same wherever it is shown. Only digits and separators: no month names,
// hence no locale data is needed to format them.

#include "base/l10n/enum/language.h"

#include <QDateTime>
#include <QString>

namespace client {

// 24-hour hours and minutes, the same in every language.
inline constexpr const char* kTimePattern = "HH:mm";

// The language's year-month-day pattern: en "M/d/yyyy", ru "dd.MM.yyyy",
// zh "yyyy/M/d", zh-HK "d/M/yyyy".
[[nodiscard]] QString numericDatePattern(l10n::Language language);

// The date pattern, a blank, then kTimePattern.
[[nodiscard]] QString dateTimePattern(l10n::Language language);

// The language of the active string table; English before the first activation.
[[nodiscard]] l10n::Language displayLanguage();

// `moment` in local time by dateTimePattern().
[[nodiscard]] QString formatDateTime(const QDateTime& moment, l10n::Language language);
[[nodiscard]] QString formatDate(const QDateTime& moment, l10n::Language language);

}  // namespace client
