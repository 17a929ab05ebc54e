/*
 * Edits the fill-light brightness and the adaptive lighting attributes, which reach the instrument
 * through two separate calls. The list of lights starts from the model and is replaced when load()
 * gets the instrument's own duty cycles. The chosen light, or kAllLights, decides which brightness
 * is shown and which lights are written. save() writes the lights first, then only those
 * attributes that differ from the holder's current ones.
 */
#include "view_models/setting_pwm_form.h"

#include "base/async.h"
#include "base/clock.h"
#include "base/l10n/gen/app_l10n.h"
#include "base/log.h"
#include "instrument/rpc/common/api_exception.h"
#include "instrument/rpc/wy_api_client.h"
#include "state/wy_device_bloc.h"
#include "view_models/fill_lights.h"

#include <QPointer>

#include <cmath>
#include <stdexcept>

namespace client {

SettingPwmForm::SettingPwmForm(std::optional<WyDeviceAttribute> attribute, QObject* parent)
    : PanelForm(parent), _attribute(std::move(attribute)), _values(initialValues(_attribute))
{
}

SettingPwmValues SettingPwmForm::initialValues(const std::optional<WyDeviceAttribute>& attribute)
{
    SettingPwmValues v;
    // Filled before the test for attributes, so the form has its list of lights in either case.
    v.lights = modelLights(attribute);
    if (!attribute)
        return v;
    v.brightness = clampDutyCycle(attribute->pwm);
    v.irAuto = attribute->irAuto;
    v.ae = attribute->ae;
    v.irAutoMute = attribute->irAutoMute;
    v.irAutoMin = clampDutyCycle(attribute->irAutoMin);
    v.irAutoMax = clampDutyCycle(attribute->irAutoMax);
    return v;
}

// An empty list returns the brightness as given, and an index outside the list returns it clamped.
// A valid index gives that light's own duty cycle. For all lights it is the mean, rounded half up
// before clamping: 10 and 25 give 17.5, shown as 18.
int SettingPwmForm::displayPwm(const QList<LightItem>& lights, int chosenLight, int brightness)
{
    if (lights.isEmpty())
        return brightness;
    if (chosenLight != kAllLights) {
        if (chosenLight < 0 || chosenLight >= lights.size())
            return clampDutyCycle(brightness);
        return clampDutyCycle(lights[chosenLight].dutyCycle);
    }
    qint64 sum = 0;
    for (const LightItem& light : lights)
        sum += light.dutyCycle;
    return clampDutyCycle(std::llround(static_cast<double>(sum) / static_cast<double>(lights.size())));
}

void SettingPwmForm::chooseLight(int light)
{
    _values.chosenLight = light;
    // Switching replaces a brightness that was set but not saved with the listed value of the new
    // choice.
    _values.brightness = displayPwm(_values.lights, light, _values.brightness);
    Q_EMIT changed();
}

void SettingPwmForm::setBrightness(int duty)
{
    // Changes the working brightness only, not the entry in the list of lights, so choosing the
    // same light again brings its listed duty cycle back.
    _set(_values.brightness, clampDutyCycle(duty));
}

void SettingPwmForm::setIrAuto(bool on)
{
    _set(_values.irAuto, on);
}

void SettingPwmForm::setAe(bool on)
{
    _set(_values.ae, on);
}

void SettingPwmForm::setIrAutoMute(bool on)
{
    _set(_values.irAutoMute, on);
}

// The two bounds do not push each other as they are edited; save() refuses a minimum above the
// maximum.
void SettingPwmForm::setIrAutoMin(int duty)
{
    _set(_values.irAutoMin, clampDutyCycle(duty));
}

void SettingPwmForm::setIrAutoMax(int duty)
{
    _set(_values.irAutoMax, clampDutyCycle(duty));
}

QCoro::Task<> SettingPwmForm::load(WyApiClient& api)
{
    const LifeGuard guard(this);
    // Taken before the request, so no member is needed for it after the wait.
    const std::optional<int> count = lightCountOf(_attribute);
    try {
        const LightList reply = co_await api.getInfraRedPWM();
        if (!guard)
            co_return;
        debugLog(QStringLiteral("getInfraRedPWM-response: ") + reply.toString());
        _values.lights = lightsBelowCount(reply.lights, count);
        // Uses the light chosen when the reply arrives, which need not be the one chosen when the
        // request went out.
        _values.brightness = displayPwm(_values.lights, _values.chosenLight, _values.brightness);
        Q_EMIT changed();
    } catch (const Cancelled&) {
    } catch (const std::exception& e) {
        // A failed read leaves the lights and the brightness as they were and is not reported to
        // the caller. A cancelled one ends without a log line.
        debugLog(QStringLiteral("SettingPwm.getInfraRedPWM-error: ") + describeError(e));
    }
}

// A chosen light is sent alone. For all lights each list position gets the same brightness: three
// lights at 40 give 0, 1 and 2 with 40 each, which evens out their former differences. With no
// lights listed, the result is empty.
LightList SettingPwmForm::lightsToSend() const
{
    LightList out;
    if (_values.chosenLight != kAllLights) {
        out.lights.append(LightItem{_values.chosenLight, _values.brightness});
        return out;
    }
    for (int n = 0; n < _values.lights.size(); ++n)
        out.lights.append(LightItem{n, _values.brightness});
    return out;
}

// Takes both sides as arguments and reads no member, so save() can call it with its own copy after
// the form is gone.
Json SettingPwmForm::adaptiveChanges(const SettingPwmValues& v, const WyDeviceAttribute& current)
{
    Json changes = Json::object();
    if (v.irAuto != current.irAuto)
        changes["irAuto"] = v.irAuto;
    if (v.ae != current.ae)
        changes["ae"] = v.ae;
    if (v.irAutoMute != current.irAutoMute)
        changes["irAutoMute"] = v.irAutoMute;
    if (v.irAutoMin != current.irAutoMin)
        changes["irAutoMin"] = v.irAutoMin;
    if (v.irAutoMax != current.irAutoMax)
        changes["irAutoMax"] = v.irAutoMax;
    return changes;
}

QCoro::Task<PanelOutcome> SettingPwmForm::save(WyApiClient& api, WyDeviceBloc& device)
{
    if (saving())
        co_return PanelOutcome{PanelSave::busy, QString()};
    // Equal bounds are accepted. This runs before anything is sent, so an invalid pair holds back
    // the light write too.
    if (_values.irAutoMax < _values.irAutoMin)
        co_return PanelOutcome{PanelSave::invalid, l10n::AppL10n::of().pwmBoundsInvalid()};

    const LifeGuard guard(this);
    const QPointer<WyDeviceBloc> holder(&device);
    // The working copy as Confirm found it: the writes go on if the panel closes.
    const SettingPwmValues values = _values;
    const LightList lights = lightsToSend();
    _setSaving(true);
    PanelSave result = PanelSave::saved;
    try {
        (void)co_await api.setInfraRedPWM(lights);
        // Looked up only after the light write has finished, since the holder may have gone or
        // reloaded meanwhile. Without a holder or attributes there is nothing to compare with, and
        // only the lights are written.
        if (holder && holder->state().deviceAttribute) {
            Json changes = adaptiveChanges(values, *holder->state().deviceAttribute);
            if (!changes.empty()) {
                // Throwing sends a refusal down the same path as a transport error. The lights are
                // already written by then and stay so, even though the outcome is failed.
                if (!co_await api.saveDeviceAttributes(std::move(changes)))
                    throw std::runtime_error("保存自适应属性失败");
                // Tested again because the second request was another wait during which the holder
                // could be destroyed.
                if (holder)
                    holder->add(LoadDeviceAttributes{});
            }
        }
    } catch (const Cancelled&) {
        // Cancellation is passed on to the caller instead of being logged as a failed save.
        throw;
    } catch (const std::exception& e) {
        debugLog(QStringLiteral("发送补光灯请求失败：") + describeError(e));
        result = PanelSave::failed;
    }
    if (guard)
        _setSaving(false);
    co_return PanelOutcome{result, QString()};
}

}  // namespace client
