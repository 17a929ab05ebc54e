#pragma once

// The languages a user can choose. A value's position is the stored "languageIndex",
// so the order is part of the stored format.

#include <QLocale>
#include <QString>

#include <array>

namespace l10n {

enum class Language { zh_CN, zh_HK, en_US, ru_RU };

inline constexpr std::array<Language, 4> kLanguages = {Language::zh_CN, Language::zh_HK, Language::en_US,
                                                       Language::ru_RU};

// Its locale: language and region as in the value's name.
[[nodiscard]] QLocale languageLocale(Language language);
// Its label, shown untranslated in every language.
[[nodiscard]] QString languageLabel(Language language);
[[nodiscard]] int languageIndex(Language language);

}  // namespace l10n
