#pragma once

// Whether each of the instrument's two cloud links is connected right now.

#include "base/json.h"

#include <QHashFunctions>
#include <QString>

namespace client {

struct CloudConnectionStatus {
    bool cloud1 = false;
    bool cloud2 = false;

    bool operator==(const CloudConnectionStatus&) const = default;

    // Missing or null flags are false; a flag of another kind fails.
    [[nodiscard]] static CloudConnectionStatus fromJson(const Json& json);
    [[nodiscard]] Json toJson() const;
    [[nodiscard]] QString toString() const;
};

[[nodiscard]] inline size_t qHash(const CloudConnectionStatus& s, size_t seed = 0)
{
    return qHashMulti(seed, s.cloud1, s.cloud2);
}

}  // namespace client
