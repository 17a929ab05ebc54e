/*
 * Stores a changed flag before signalling it, so listeners calling value() read the new one.
 */
#include "src/navigation/login_state.h"

namespace shell {

void LoginState::setValue(bool loggedIn)
{
    if (loggedIn == _value)
        return;
    _value = loggedIn;
    Q_EMIT valueChanged(_value);
}

QCoro::Task<> LoginState::initialize()
{
    co_return;
}

}  // namespace shell
