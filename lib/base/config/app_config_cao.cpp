/*
 * Loads and saves the configuration record as JSON text in the preference store. A read first
 * prepares a fallback that holds just the language matched to the system locale, then tries the
 * stored text and checks that it converts to a full configuration. Missing or unusable text leads
 * to the fallback.
 */
#include "base/config/app_config_cao.h"

#include "base/config/app_config.h"
#include "base/log.h"
#include "base/preference_store.h"

#include <exception>

namespace app {

namespace json = client::json;

std::optional<int> seededLanguageIndex(const QLocale& locale)
{
    // QLocale keeps codes in their canonical forms ("iw" reads as Hebrew, "he").
    std::optional<int> result;
    for (const l10n::Language language : l10n::kLanguages) {
        const QLocale candidate = l10n::languageLocale(language);
        if (candidate.language() != locale.language())
            continue;
        // Remembers the first entry with the right language but keeps looping, because a later one
        // may match the region as well.
        if (!result)
            result = l10n::languageIndex(language);
        if (candidate.territory() == locale.territory())
            return l10n::languageIndex(language);
    }
    return result;
}

QLocale systemPreferredLocale()
{
    const QStringList preferred = QLocale::system().uiLanguages();
    return preferred.isEmpty() ? QLocale::system() : QLocale(preferred.first());
}

AppConfigCao::AppConfigCao(client::PreferenceStore& store, QLocale systemLocale)
    : _store(store), _systemLocale(std::move(systemLocale))
{
}

AppConfigPo AppConfigCao::read() const
{
    // The seed applies to the whole record or not at all: a stored "{}" is readable and gets
    // language index 0, not the system's language. Without a matching language the object stays
    // empty and index 0 results as well.
    client::Json seeded = client::Json::object();
    if (const auto index = seededLanguageIndex(_systemLocale))
        seeded["languageIndex"] = *index;

    const std::optional<QString> text = _store.getString(QString::fromLatin1(kAppConfigKey));
    if (!text)
        return AppConfigPo::fromPo(seeded);
    try {
        // Parsing checks just the kinds of the values. A themeColorIndex of 8 is a valid integer
        // and passes here, but the trial conversion on the next line rejects it.
        const AppConfigPo po = AppConfigPo::fromPo(json::parse(text->toUtf8()));
        (void)AppConfig::fromPo(po);  // an index outside its list fails here
        return po;
    } catch (const std::exception& e) {
        client::warnLog(QStringLiteral("app-config unreadable, starting with the defaults: %1")
                            .arg(QString::fromUtf8(e.what())));
        return AppConfigPo::fromPo(seeded);
    }
}

bool AppConfigCao::write(const AppConfigPo& po)
{
    return _store.setString(QString::fromLatin1(kAppConfigKey), json::dumpString(po.toJson()));
}

}  // namespace app
