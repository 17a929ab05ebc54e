#pragma once

// The id an instrument names in an attribute reply, at data.client.deviceId.

#include "base/json.h"

#include <QString>

#include <optional>

namespace client {

// None when a level or the id is absent (or null). Throws JsonError when the reply
// is no object or a level is of another kind.
[[nodiscard]] std::optional<QString> reportedDeviceId(const Json& reply);

}  // namespace client
