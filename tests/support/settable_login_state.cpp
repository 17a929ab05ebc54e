/*
 * Holds a login flag and signals real changes only, after storing the new value.
 */
#include "support/settable_login_state.h"

namespace client {

void SettableLoginState::setValue(bool loggedIn)
{
    if (loggedIn == _value)
        return;
    _value = loggedIn;
    Q_EMIT valueChanged(_value);
}

QCoro::Task<> SettableLoginState::initialize()
{
    co_return;
}

}  // namespace client
