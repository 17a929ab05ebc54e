#pragma once

// The user of the held login. Holds only the client, which outlives it.

#include "cloud/model/user.h"

#include <qcoro/qcorotask.h>

namespace cloud {

class ThingsboardClient;

class UserService final {
public:
    explicit UserService(ThingsboardClient& client) : _client(client) {}

    [[nodiscard]] QCoro::Task<User> getUser();

private:
    ThingsboardClient& _client;
};

}  // namespace cloud
