#pragma once

// The fill-light panel's form, widget-free: the working copy of the brightness and
// the adaptive infrared options, the light list (first the model's, then the
// instrument's), the brightness shown for the chosen light, and the save. UI thread
// only.

#include "base/json.h"
#include "instrument/rpc/light_list.h"
#include "model/wy_device_attribute.h"
#include "view_models/panel_form.h"
#include "view_models/panel_save.h"

#include <QList>

#include <qcoro/qcorotask.h>

#include <optional>

namespace client {

class WyApiClient;
class WyDeviceBloc;

inline constexpr int kAllLights = -1;

struct SettingPwmValues final {
    int chosenLight = kAllLights;
    int brightness = 2000;
    bool irAuto = true;
    bool ae = true;
    bool irAutoMute = true;
    int irAutoMin = 200;
    int irAutoMax = 5000;
    QList<LightItem> lights;

    bool operator==(const SettingPwmValues&) const = default;
};

class SettingPwmForm final : public PanelForm {
    Q_OBJECT
public:
    // `attribute` is the holder's set when the panel opens (null before one is loaded).
    explicit SettingPwmForm(std::optional<WyDeviceAttribute> attribute, QObject* parent = nullptr);

    [[nodiscard]] static SettingPwmValues initialValues(const std::optional<WyDeviceAttribute>& attribute);
    // The brightness a choice shows: the chosen light's duty cycle (by its position in
    // the list), or the mean of all lights rounded half away from zero; unchanged with
    // no lights or no such position; clamped into 0..8000.
    [[nodiscard]] static int displayPwm(const QList<LightItem>& lights, int chosenLight, int brightness);

    [[nodiscard]] const SettingPwmValues& values() const { return _values; }

    // Every change emits changed().
    void chooseLight(int light);  // kAllLights for all; the brightness follows
    void setBrightness(int duty);
    void setIrAuto(bool on);
    void setAe(bool on);
    void setIrAutoMute(bool on);
    void setIrAutoMin(int duty);
    void setIrAutoMax(int duty);

    // The lights getInfraRedPWM reports, cut to the model's count; a failure is
    // logged and keeps the model's list.
    [[nodiscard]] QCoro::Task<> load(WyApiClient& api);

    // What Confirm sends: every listed light, numbered 0..n-1, or the chosen one, all
    // at the brightness.
    [[nodiscard]] LightList lightsToSend() const;
    // The adaptive keys whose working value differs from `current`, in their fixed order.
    [[nodiscard]] static Json adaptiveChanges(const SettingPwmValues& values, const WyDeviceAttribute& current);

    // Checks the adaptive bounds, sends setInfraRedPWM, then, when the holder has an
    // attribute set by then, the changed adaptive keys by wySetAttributes followed by
    // LoadDeviceAttributes. A refused setInfraRedPWM stops before the attributes.
    [[nodiscard]] QCoro::Task<PanelOutcome> save(WyApiClient& api, WyDeviceBloc& device);

private:
    std::optional<WyDeviceAttribute> _attribute;
    SettingPwmValues _values;
};

}  // namespace client
