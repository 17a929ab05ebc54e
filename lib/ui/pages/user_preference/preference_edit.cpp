/*
 * Turns the editor's two raw texts into either a trimmed key with a parsed JSON object or the
 * first error text, and turns a stored value back into indented text.
 */
#include "ui/pages/user_preference/preference_edit.h"

#include "base/l10n/gen/app_l10n.h"

namespace client {

std::variant<PreferenceEditResult, QString> checkPreferenceEdit(const QString& keyText, const QString& valueText,
                                                              const QStringList& takenKeys,
                                                              const l10n::AppL10n& table)
{
    const QString key = keyText.trimmed();
    if (key.isEmpty())
        return table.preferenceKeyRequired();
    // QString::size counts UTF-16 units, so an emoji outside the basic plane uses two of the 128.
    // A key of exactly 128 units passes.
    if (key.size() > kPreferenceKeyMaxUnits)
        return table.preferenceKeyTooLong();
    // Adding under a listed key would silently replace its value: editing does that.
    if (takenKeys.contains(key))
        return table.preferenceKeyExists();
    const auto value = json::tryParse(valueText.toUtf8());
    if (!value)
        return table.preferenceInvalidJson();
    if (!value->is_object())
        return table.preferenceNotObject();
    return PreferenceEditResult{key, *value};
}

QString formatPreferenceJson(const Json& value)
{
    return QString::fromStdString(value.dump(2, ' ', false, Json::error_handler_t::replace));
}

}  // namespace client
