#pragma once

// A login state set by hand: the start-up's until the cloud login state exists, and the
// tests'. It restores nothing.

#include "client/services/login_state.h"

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
