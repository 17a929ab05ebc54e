/*
 * Keeps tokens in the secure store and clears away plain copies of the same key in the
 * preferences. Reads ask the secure store first and turn to the preferences only when it gives
 * none, while writes and deletes throw when the secure store refuses. Both stores are held by
 * reference and used again after a wait, so they must outlive a running call.
 */
#include "cloud/secure_token_storage.h"

#include "base/l10n/gen/app_l10n.h"
#include "base/log.h"

#include <stdexcept>

namespace cloud {

SecureTokenStorage::SecureTokenStorage(client::SecureStore& secure, client::PreferenceStore& preferences)
    : _secure(secure), _preferences(preferences)
{
}

QString SecureTokenStorage::fullKey(const QString& key) { return QStringLiteral("tb_client.") + key; }

// A failed removal is only a warning, which names the key and leaves the value out.
void SecureTokenStorage::_dropPlainCopy(const QString& fullKey)
{
    if (_preferences.contains(fullKey) && !_preferences.remove(fullKey))
        client::warnLog(QStringLiteral("Could not remove the plain copy of ") + fullKey + QStringLiteral(" from the preferences"));
}

QCoro::Task<std::optional<QString>> SecureTokenStorage::getItem(QString key)
{
    const QString full = fullKey(key);
    if (auto value = co_await _secure.read(full)) {
        // A stale plain copy beside the secure one goes too.
        _dropPlainCopy(full);
        co_return value;
    }
    auto plain = _preferences.getString(full);
    if (!plain)
        co_return std::nullopt;
    if (!co_await _secure.write(full, *plain))
        client::warnLog(QStringLiteral("Could not move ") + full + QStringLiteral(" into the secure store"));
    _dropPlainCopy(full);
    co_return plain;
}

QCoro::Task<> SecureTokenStorage::setItem(QString key, QString value)
{
    const QString full = fullKey(key);
    // A refused write throws before the drop, so a plain copy of an earlier value is still there.
    if (!co_await _secure.write(full, value))
        throw std::runtime_error(l10n::AppL10n::of().cloudTokenStoreFailed(full).toStdString());
    _dropPlainCopy(full);
}

QCoro::Task<> SecureTokenStorage::deleteItem(QString key)
{
    const QString full = fullKey(key);
    const bool removed = co_await _secure.remove(full);
    // Dropped before a refusal is thrown, because getItem would serve a copy left here once the
    // secure store gave none.
    _dropPlainCopy(full);
    if (!removed)
        throw std::runtime_error(l10n::AppL10n::of().cloudTokenRemoveFailed(full).toStdString());
}

}  // namespace cloud
