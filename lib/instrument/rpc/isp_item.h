#pragma once

#include "base/json.h"

#include <QHashFunctions>
#include <QString>

namespace client {

// The image settings of one camera, as the "isp" list of "getAttribute" holds them.
struct IspItem {
    int cameraId = 0;
    int expTime = 0;  // microseconds
    int gain = 0;

    bool operator==(const IspItem&) const = default;

    [[nodiscard]] static IspItem fromJson(const Json& json);
    [[nodiscard]] Json toJson() const;
    [[nodiscard]] QString toString() const;
};

[[nodiscard]] inline size_t qHash(const IspItem& v, size_t seed = 0)
{
    return qHashMulti(seed, v.cameraId, v.expTime, v.gain);
}

}  // namespace client
