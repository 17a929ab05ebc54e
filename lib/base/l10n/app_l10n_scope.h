#pragma once

// The one active string table of the run. The root view activates the configured
// language; screens read AppL10n::of() while they build and rebuild on the
// QEvent::LanguageChange that every activation sends to all widgets. Before the
// first activation AppL10n::of() gives the English table.

#include "base/l10n/enum/language.h"

#include <optional>

namespace l10n {

// Makes `language`'s table the active one and its locale the default one, and
// reinstalls the toolkit's text provider.
void activateLanguage(Language language);

// The language last activated; nullopt before the first activation.
[[nodiscard]] std::optional<Language> activeLanguage();

}  // namespace l10n
