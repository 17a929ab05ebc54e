#include "base/l10n/app_l10n_scope.h"

#include "base/l10n/app_l10n_lookup.h"
#include "base/l10n/uikit_resources.h"

#include <QCoreApplication>

#include <memory>

namespace l10n {
namespace {

struct Scope {
    std::optional<Language> language;
    std::unique_ptr<AppL10n> table;
    std::unique_ptr<IntlResourceDelegate> kit;
};

Scope& scope()
{
    static Scope s;
    return s;
}

}  // namespace

const AppL10n& AppL10n::of()
{
    const auto& table = scope().table;
    if (table)
        return *table;
    // Core code words its errors through the table, and an error must never turn
    // into a second failure because no screen has chosen a language yet.
    static const AppL10nEn english;
    return english;
}

void activateLanguage(Language language)
{
    Scope& s = scope();
    s.table = tableForLanguage(language);
    s.language = language;
    // The toolkit's own controls (calendars, date and number fields) format in it too.
    QLocale::setDefault(languageLocale(language));
    // Removing and installing the translator sends LanguageChange to every widget.
    if (s.kit)
        QCoreApplication::removeTranslator(s.kit.get());
    else
        s.kit = std::make_unique<IntlResourceDelegate>();
    QCoreApplication::installTranslator(s.kit.get());
}

std::optional<Language> activeLanguage()
{
    return scope().language;
}

}  // namespace l10n
