#pragma once

// Secrets (the cloud tokens) live here and nowhere else: never in the preference
// file, never in the log. The desktop build uses the system keychain; without one,
// values are kept in memory for the run only.

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace client {

class SecureStore {
public:
    virtual ~SecureStore() = default;

    [[nodiscard]] virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    // False when the value could not be stored.
    [[nodiscard]] virtual QCoro::Task<bool> write(QString key, QString value) = 0;
    [[nodiscard]] virtual QCoro::Task<bool> remove(QString key) = 0;

    // Whether what is written lasts only until the app closes (no keychain found).
    [[nodiscard]] virtual bool keepsForThisRunOnly() const { return false; }
    // True the first time it is asked while keepsForThisRunOnly(), so the user is
    // told once a run.
    [[nodiscard]] bool takeRunOnlyNotice()
    {
        if (!keepsForThisRunOnly() || _runOnlyNoticed)
            return false;
        _runOnlyNoticed = true;
        return true;
    }

private:
    bool _runOnlyNoticed = false;
};

}  // namespace client
