/*
 * Builds lists of lights with their duty cycles, either from an instrument's reply, which
 * lightsBelowCount filters and clampedLights bounds, or from the attribute set alone through
 * modelLights.
 */
#include "view_models/fill_lights.h"

#include "model/device_capabilities.h"

#include <algorithm>

namespace client {

int clampDutyCycle(qint64 duty)
{
    // Clamped while still 64 bits wide, so a huge value ends at 8000 instead of wrapping when it
    // is narrowed to int.
    return static_cast<int>(std::clamp<qint64>(duty, 0, kMaxDutyCycle));
}

std::optional<int> lightCountOf(const std::optional<WyDeviceAttribute>& attribute)
{
    if (!attribute)
        return std::nullopt;
    return DeviceSpec::getLightCount(attribute->model);
}

QList<LightItem> lightsBelowCount(const QList<LightItem>& reply, std::optional<int> count)
{
    QList<LightItem> lights;
    for (const LightItem& light : reply) {
        // Light numbers start at 0, so a count of 4 keeps lights 0 to 3.
        if (!count || light.lightNum < *count)
            lights.append(light);
    }
    return lights;
}

QList<LightItem> clampedLights(QList<LightItem> lights)
{
    for (LightItem& light : lights)
        light.dutyCycle = clampDutyCycle(light.dutyCycle);
    return lights;
}

QList<LightItem> modelLights(const std::optional<WyDeviceAttribute>& attribute)
{
    const int count = DeviceSpec::getLightCount(attribute ? attribute->model : QString());
    const int duty = clampDutyCycle(attribute ? attribute->pwm : kDefaultDutyCycle);
    QList<LightItem> lights;
    for (int n = 0; n < count; ++n)
        lights.append(LightItem{n, duty});
    return lights;
}

}  // namespace client
