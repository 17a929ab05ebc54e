#pragma once

// The infrared fill lights' duty cycles, as "getInfraRedPWM" reports them and
// "setInfraRedPWM" takes them.

#include "base/json.h"

#include <QHashFunctions>
#include <QList>
#include <QString>

namespace client {

struct LightItem {
    int lightNum = 0;  // counted from 0
    int dutyCycle = 0;

    bool operator==(const LightItem&) const = default;

    // Both members required numbers; a fraction is cut.
    [[nodiscard]] static LightItem fromJson(const Json& json);
    [[nodiscard]] Json toJson() const;
    [[nodiscard]] QString toString() const;
};

struct LightList {
    QList<LightItem> lights;

    bool operator==(const LightList&) const = default;

    // "lights" a required list of maps.
    [[nodiscard]] static LightList fromJson(const Json& json);
    [[nodiscard]] Json toJson() const;
    [[nodiscard]] QString toString() const;
};

[[nodiscard]] inline size_t qHash(const LightItem& v, size_t seed = 0)
{
    return qHashMulti(seed, v.lightNum, v.dutyCycle);
}
[[nodiscard]] size_t qHash(const LightList& v, size_t seed = 0);

}  // namespace client
