#pragma once

// An in-memory secure store; `failWrites` makes every write and removal fail.

#include "base/secure_store.h"

#include <QMap>

namespace support {

class FakeSecureStore final : public client::SecureStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        const auto it = values.constFind(key);
        co_return it == values.constEnd() ? std::nullopt : std::optional<QString>(*it);
    }

    QCoro::Task<bool> write(QString key, QString value) override
    {
        if (failWrites)
            co_return false;
        values.insert(key, value);
        co_return true;
    }

    QCoro::Task<bool> remove(QString key) override
    {
        if (failWrites)
            co_return false;
        values.remove(key);
        co_return true;
    }

    QMap<QString, QString> values;
    bool failWrites = false;
};

}  // namespace support
