#pragma once

// The desktop's SecureStore: the system keychain through QtKeychain, never its
// plain-text fallback. When the system has no keychain, values are kept in memory
// for this run only, and one warn line says so.

#include "base/secure_store.h"

#include <QMap>
#include <QString>

namespace client {

class KeychainSecureStore final : public SecureStore {
public:
    // `service` groups the application's entries in the keychain.
    explicit KeychainSecureStore(QString service = QStringLiteral("Quorvane"));

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<bool> write(QString key, QString value) override;
    QCoro::Task<bool> remove(QString key) override;

    [[nodiscard]] bool inMemory() const { return _inMemory; }
    [[nodiscard]] bool keepsForThisRunOnly() const override { return _inMemory; }

private:
    // True when the error means there is no keychain to talk to.
    bool _fallBackOn(int error, const QString& reason);

    QString _service;
    bool _inMemory = false;
    QMap<QString, QString> _memory;
};

}  // namespace client
