#pragma once

// A login state set by hand, for tests of screens that only follow the flag. It
// restores nothing.

#include "base/login_state.h"

namespace client {

class SettableLoginState final : public LoginState {
    Q_OBJECT
public:
    using LoginState::LoginState;

    [[nodiscard]] bool value() const override { return _value; }
    // Setting the same value again tells nobody.
    void setValue(bool loggedIn);

    [[nodiscard]] QCoro::Task<> initialize() override;

private:
    bool _value = false;
};

}  // namespace client
