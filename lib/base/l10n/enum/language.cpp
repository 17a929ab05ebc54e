/*
 * Maps each selectable language to its Qt locale, its label and its stored index.
 */
#include "base/l10n/enum/language.h"

namespace l10n {

QLocale languageLocale(Language language)
{
    switch (language) {
    case Language::zh_CN:
        return QLocale(QLocale::Chinese, QLocale::China);
    case Language::zh_HK:
        return QLocale(QLocale::Chinese, QLocale::HongKong);
    case Language::en_US:
        return QLocale(QLocale::English, QLocale::UnitedStates);
    case Language::ru_RU:
        return QLocale(QLocale::Russian, QLocale::Russia);
    }
    // Reached only by a value outside the enumerators, for instance one cast from a bad index;
    // languageLabel gives an empty string for the same input.
    return QLocale(QLocale::English, QLocale::UnitedStates);
}

QString languageLabel(Language language)
{
    switch (language) {
    case Language::zh_CN:
        return QStringLiteral("简体中文");
    case Language::zh_HK:
        return QStringLiteral("繁体中文");
    case Language::en_US:
        return QStringLiteral("English");
    case Language::ru_RU:
        return QStringLiteral("Русский");
    }
    return {};
}

int languageIndex(Language language)
{
    // The declaration order gives zh_CN 0, zh_HK 1, en_US 2 and ru_RU 3, so a new language has to
    // go at the end.
    return static_cast<int>(language);
}

}  // namespace l10n
