/*
 * Turns truth values into stored text and back.
 */
#include "ui/discovery/discovery_preferences.h"

#include "base/preference_store.h"

namespace client {

std::optional<bool> DiscoveryPreferences::read(const char* key) const
{
    const std::optional<QString> text = _store.getString(QString::fromLatin1(key));
    // An absent value equals neither text, so it ends as nullopt too; the match is exact, so
    // "True" also reads as absent.
    if (text == QStringLiteral("true"))
        return true;
    if (text == QStringLiteral("false"))
        return false;
    return std::nullopt;
}

bool DiscoveryPreferences::write(const char* key, bool value)
{
    return _store.setString(QString::fromLatin1(key), value ? QStringLiteral("true") : QStringLiteral("false"));
}

}  // namespace client
