/*
 * Chooses a numeric date pattern by language and formats moments with it in local time. The
 * date-and-time form extends the date-only pattern, so a change to one language's row affects
 * both.
 */
#include "base/date_patterns.h"

#include "base/l10n/app_l10n_scope.h"

#include <QLocale>

namespace client {

QString numericDatePattern(l10n::Language language)
{
    switch (language) {
    case l10n::Language::zh_CN:
        return QStringLiteral("yyyy/M/d");
    case l10n::Language::zh_HK:
        return QStringLiteral("d/M/yyyy");
    case l10n::Language::ru_RU:
        return QStringLiteral("dd.MM.yyyy");
    case l10n::Language::en_US:
        break;
    }
    // Reached by en_US through its break. For 5 March 2024 this gives 3/5/2024, where ru_RU gives
    // 05.03.2024 and zh_CN 2024/3/5.
    return QStringLiteral("M/d/yyyy");
}

QString dateTimePattern(l10n::Language language)
{
    return numericDatePattern(language) + u' ' + QLatin1String(kTimePattern);
}

l10n::Language displayLanguage()
{
    return l10n::activeLanguage().value_or(l10n::Language::en_US);
}

// The C locale: the patterns are digits only, and a default locale with other digits
// must not change them.
QString formatDateTime(const QDateTime& moment, l10n::Language language)
{
    return QLocale::c().toString(moment.toLocalTime(), dateTimePattern(language));
}

QString formatDate(const QDateTime& moment, l10n::Language language)
{
    // The conversion to local time can move the date: 23:30 UTC shows the next day at UTC+3.
    return QLocale::c().toString(moment.toLocalTime(), numericDatePattern(language));
}

}  // namespace client
