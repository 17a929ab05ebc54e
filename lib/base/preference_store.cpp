/*
 * Stores texts in an INI file under the "prefs/" group, which keeps them apart from other settings
 * in the same file. Every access encodes its key the same way, and each change is written out at
 * once so that its success can be returned.
 */
#include "base/preference_store.h"

namespace client {
namespace {

// QSettings reads "/" as a group separator; keep keys flat.
QString encodeKey(const QString& key)
{
    QString k = key;
    return k.replace(QLatin1Char('/'), QLatin1Char('\\'));
}

}  // namespace

PreferenceStore::PreferenceStore(const QString& filePath)
    : _settings(std::make_unique<QSettings>(filePath, QSettings::IniFormat))
{
}

QString PreferenceStore::pathIn(const AppRoots& roots)
{
    return roots.appSupport + QStringLiteral("/preferences.ini");
}

std::optional<QString> PreferenceStore::getString(const QString& key) const
{
    const QVariant v = _settings->value(QStringLiteral("prefs/") + encodeKey(key));
    // A missing key gives an invalid QVariant, while a stored empty text is valid and is returned
    // as "".
    if (!v.isValid())
        return std::nullopt;
    return v.toString();
}

bool PreferenceStore::setString(const QString& key, const QString& value)
{
    _settings->setValue(QStringLiteral("prefs/") + encodeKey(key), value);
    return _flush();
}

bool PreferenceStore::remove(const QString& key)
{
    _settings->remove(QStringLiteral("prefs/") + encodeKey(key));
    return _flush();
}

bool PreferenceStore::contains(const QString& key) const
{
    return _settings->contains(QStringLiteral("prefs/") + encodeKey(key));
}

bool PreferenceStore::_flush()
{
    // status() can only tell of a failed write after sync() has tried it.
    _settings->sync();
    return _settings->status() == QSettings::NoError;
}

}  // namespace client
