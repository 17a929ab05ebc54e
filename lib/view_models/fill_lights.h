#pragma once

// The fill lights as the picture page and the fill-light panel list them: the model
// gives how many there are, the instrument's getInfraRedPWM reply what each is set to.

#include "instrument/rpc/light_list.h"
#include "model/wy_device_attribute.h"

#include <QList>

#include <optional>

namespace client {

inline constexpr int kMaxDutyCycle = 8000;
inline constexpr int kDefaultDutyCycle = 2000;

[[nodiscard]] int clampDutyCycle(qint64 duty);

// The model's light count; none while no attribute set is loaded.
[[nodiscard]] std::optional<int> lightCountOf(const std::optional<WyDeviceAttribute>& attribute);

// The reply's lights numbered below `count` (all of them without one), in reply order.
[[nodiscard]] QList<LightItem> lightsBelowCount(const QList<LightItem>& reply, std::optional<int> count);

// Each duty cycle clamped into 0..8000, as the picture page's sliders show them.
[[nodiscard]] QList<LightItem> clampedLights(QList<LightItem> lights);

// Before the reply, or without one: the model's lights (4 without an attribute set),
// numbered from 0, each at the set's `pwm` (2000 without one), clamped into 0..8000.
[[nodiscard]] QList<LightItem> modelLights(const std::optional<WyDeviceAttribute>& attribute);

}  // namespace client
