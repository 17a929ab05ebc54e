#pragma once

// The logged-in flag the shell follows, with the shape of the cloud login state's
// `loggedIn` notifier: a value, and a change signal sent synchronously when a
// different value is set. The cloud login state takes its place when it exists.

#include <QObject>

#include <qcoro/qcorotask.h>

namespace shell {

class LoginState : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    [[nodiscard]] bool value() const { return _value; }
    // Setting the same value again tells nobody.
    void setValue(bool loggedIn);

    // Restores a stored login; start-up starts it and never waits for it.
    [[nodiscard]] virtual QCoro::Task<> initialize();

Q_SIGNALS:
    void valueChanged(bool loggedIn);

private:
    bool _value = false;
};

}  // namespace shell
