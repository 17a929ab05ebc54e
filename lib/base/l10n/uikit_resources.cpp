/*
 * Answers toolkit texts from the active string table, both as a Qt translator and through static
 * accessors. Nothing is cached: each call goes to AppL10n::of() again, so a language switch shows
 * up at the next read without any update to this object.
 */
#include "base/l10n/uikit_resources.h"

#include <cstring>

namespace l10n {

// Only the exact source texts "OK" and "Cancel" are answered. For anything else the null QString
// tells Qt to try the next translator and finally the source text; an empty but non-null string
// would be taken as the translation. The null checks come first because strcmp needs valid
// pointers.
QString IntlResourceDelegate::translate(const char* context, const char* sourceText, const char*, int) const
{
    // Qt's standard dialog buttons take their labels from this context.
    if (!context || !sourceText || std::strcmp(context, "QPlatformTheme") != 0)
        return {};
    if (std::strcmp(sourceText, "OK") == 0)
        return confirm();
    if (std::strcmp(sourceText, "Cancel") == 0)
        return cancel();
    return {};
}

QString IntlResourceDelegate::releaseToRefresh() { return AppL10n::of().kitReleaseToRefresh(); }
QString IntlResourceDelegate::refreshing() { return AppL10n::of().kitRefreshing(); }
QString IntlResourceDelegate::cancel() { return AppL10n::of().cancel(); }
QString IntlResourceDelegate::confirm() { return AppL10n::of().confirm(); }
QString IntlResourceDelegate::switchOn() { return AppL10n::of().kitSwitchOn(); }
QString IntlResourceDelegate::switchOff() { return AppL10n::of().kitSwitchOff(); }
QString IntlResourceDelegate::year() { return AppL10n::of().kitYear(); }
QString IntlResourceDelegate::month() { return AppL10n::of().kitMonth(); }
QString IntlResourceDelegate::day() { return AppL10n::of().kitDay(); }
QString IntlResourceDelegate::week() { return AppL10n::of().kitWeek(); }
QString IntlResourceDelegate::hour() { return AppL10n::of().kitHour(); }
QString IntlResourceDelegate::minute() { return AppL10n::of().kitMinute(); }
QString IntlResourceDelegate::second() { return AppL10n::of().kitSecond(); }

QString IntlResourceDelegate::weekdayShort(int weekday)
{
    // Activating a language destroys the previous table, so this reference must not be kept beyond
    // the call.
    const AppL10n& t = AppL10n::of();
    // The numbering is that of QDate::dayOfWeek(): Sunday is 7, and 0 gives an empty text.
    switch (weekday) {
    case 1: return t.kitMonday();
    case 2: return t.kitTuesday();
    case 3: return t.kitWednesday();
    case 4: return t.kitThursday();
    case 5: return t.kitFriday();
    case 6: return t.kitSaturday();
    case 7: return t.kitSunday();
    default: return {};
    }
}

QString IntlResourceDelegate::monthName(int month)
{
    const AppL10n& t = AppL10n::of();
    // Months count from 1, as in QDate::month(); a zero-based index would give an empty text for
    // January and November for December.
    switch (month) {
    case 1: return t.kitJanuary();
    case 2: return t.kitFebruary();
    case 3: return t.kitMarch();
    case 4: return t.kitApril();
    case 5: return t.kitMay();
    case 6: return t.kitJune();
    case 7: return t.kitJuly();
    case 8: return t.kitAugust();
    case 9: return t.kitSeptember();
    case 10: return t.kitOctober();
    case 11: return t.kitNovember();
    case 12: return t.kitDecember();
    default: return {};
    }
}

QString IntlResourceDelegate::yearSuffix() { return AppL10n::of().kitYearSuffix(); }
QString IntlResourceDelegate::badgeZero() { return AppL10n::of().kitBadgeZero(); }

}  // namespace l10n
