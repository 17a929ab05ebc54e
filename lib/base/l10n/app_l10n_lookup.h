#pragma once

// Choosing the string table for a locale, and the one active table of the run.

#include "base/l10n/enum/language.h"
#include "base/l10n/gen/app_l10n.h"

#include <QLocale>

#include <memory>

namespace l10n {

// A locale the tables serve: a language code and, for one of them, a region.
struct SupportedLocale {
    QString language;  // "en", "ru", "zh"
    QString region;    // "" or "HK"

    bool operator==(const SupportedLocale&) const = default;
};

// In order; the first one is the fallback.
[[nodiscard]] const std::array<SupportedLocale, 4>& supportedLocales();

// Same language and region first, then the first with the same language, else English.
[[nodiscard]] SupportedLocale matchSupportedLocale(const QLocale& locale);

// True when the language is "en", "ru" or "zh"; region and script are not looked at.
[[nodiscard]] bool isSupported(const QLocale& locale);

// A new table: "zh" with region "HK" gets the traditional one, any other Chinese the
// simplified one. Throws std::invalid_argument for a language without a table.
[[nodiscard]] std::unique_ptr<AppL10n> lookupAppL10n(const QLocale& locale);

// The table of the configured language, after matching.
[[nodiscard]] std::unique_ptr<AppL10n> tableForLanguage(Language language);

}  // namespace l10n
