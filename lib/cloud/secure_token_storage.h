#pragma once

// The token store of the login: values live in the secure store under
// "tb_client.<key>". A value an earlier version left in the preference file under
// the same key is moved into the secure store and deleted from the file.

#include "base/preference_store.h"
#include "base/secure_store.h"
#include "cloud/tb_storage.h"

namespace cloud {

class SecureTokenStorage final : public TbStorage {
public:
    SecureTokenStorage(client::SecureStore& secure, client::PreferenceStore& preferences);

    [[nodiscard]] static QString fullKey(const QString& key);  // "tb_client.jwt_token"

    QCoro::Task<std::optional<QString>> getItem(QString key) override;
    QCoro::Task<> setItem(QString key, QString value) override;
    QCoro::Task<> deleteItem(QString key) override;

private:
    void _dropPlainCopy(const QString& fullKey);

    client::SecureStore& _secure;
    client::PreferenceStore& _preferences;
};

}  // namespace cloud
