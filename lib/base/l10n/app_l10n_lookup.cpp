/*
 * Turns a locale or a configured language into a string table. matchSupportedLocale reduces a
 * locale to one of the four supported entries, and lookupAppL10n creates the table for it.
 * tableForLanguage runs both in that order, so its lookup gets a language that has a table and
 * does not reach the throw.
 */
#include "base/l10n/app_l10n_lookup.h"

#include <stdexcept>

namespace l10n {
namespace {

QString languageCode(const QLocale& locale)
{
    return QLocale::languageToCode(locale.language());
}

QString regionCode(const QLocale& locale)
{
    return QLocale::territoryToCode(locale.territory());
}

}  // namespace

const std::array<SupportedLocale, 4>& supportedLocales()
{
    static const std::array<SupportedLocale, 4> locales = {{
        {QStringLiteral("en"), {}},
        {QStringLiteral("ru"), {}},
        {QStringLiteral("zh"), {}},
        {QStringLiteral("zh"), QStringLiteral("HK")},
    }};
    return locales;
}

SupportedLocale matchSupportedLocale(const QLocale& locale)
{
    const QString language = languageCode(locale);
    const QString region = regionCode(locale);
    for (const auto& s : supportedLocales()) {
        // Entries without a region wait for the second pass. zh_HK matches the fourth entry here;
        // zh_TW matches nothing here and then gets the first "zh" entry, which is why plain "zh"
        // must stay ahead of the HK one.
        if (!s.region.isEmpty() && s.language == language && s.region == region)
            return s;
    }
    for (const auto& s : supportedLocales()) {
        if (s.language == language)
            return s;
    }
    return supportedLocales().front();
}

bool isSupported(const QLocale& locale)
{
    const QString language = languageCode(locale);
    return language == u"en" || language == u"ru" || language == u"zh";
}

std::unique_ptr<AppL10n> lookupAppL10n(const QLocale& locale)
{
    const QString language = languageCode(locale);
    // Must come before the plain "zh" test, which would also accept Hong Kong.
    if (language == u"zh" && regionCode(locale) == u"HK")
        return std::make_unique<AppL10nZhHk>();
    if (language == u"en")
        return std::make_unique<AppL10nEn>();
    if (language == u"ru")
        return std::make_unique<AppL10nRu>();
    if (language == u"zh")
        return std::make_unique<AppL10nZh>();
    throw std::invalid_argument("no string table for locale " + locale.name().toStdString());
}

std::unique_ptr<AppL10n> tableForLanguage(Language language)
{
    const SupportedLocale match = matchSupportedLocale(languageLocale(language));
    // zh_HK becomes "zh_HK", while zh_CN matches the entry without a region and becomes "zh",
    // which leads to the simplified table.
    const QString name = match.region.isEmpty() ? match.language : match.language + u'_' + match.region;
    return lookupAppL10n(QLocale(name));
}

}  // namespace l10n
