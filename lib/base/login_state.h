#pragma once

// Whether the user is logged in to the cloud platform, as every screen follows it: the
// current value, and a change signal. The cloud login state (TbClientService)
// implements it; tests of the shell set one by hand (SettableLoginState).

#include <QObject>

#include <qcoro/qcorotask.h>

namespace client {

class LoginState : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    [[nodiscard]] virtual bool value() const = 0;

    // Restores a stored login; start-up starts it and never waits for it.
    [[nodiscard]] virtual QCoro::Task<> initialize() = 0;

Q_SIGNALS:
    // Sent synchronously, and only when the value differs from the one before.
    void valueChanged(bool loggedIn);
};

}  // namespace client
