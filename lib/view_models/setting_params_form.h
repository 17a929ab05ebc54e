#pragma once

// The parameter settings panel's form, widget-free: the working copy of the values
// it edits, the window coupling of the filter, the checks before a save, the map of
// changed keys and the save itself. The panel only draws it and shows the outcome.
// UI thread only.

#include "base/json.h"
#include "model/wy_device_attribute.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <variant>

namespace client {

class WyDeviceBloc;

inline constexpr int kFilterWindowMin = 1;
inline constexpr int kFilterWindowMax = 1000;
inline constexpr int kBrightnessThresholdMin = 0;
inline constexpr int kBrightnessThresholdMax = 255;
inline constexpr int kEnvReportIntervalMin = 1;
inline constexpr int kEnvReportIntervalMax = 3600;

struct SettingParamsValues final {
    bool stableSample = false;
    double maxSampleFreq = 1.0;  // Hz
    bool observeDisp = false;
    QString observeDispInterval;  // whole seconds as typed
    bool filterOn = false;        // type "mean"; off is "none"
    qint64 minorWindow = 6;
    qint64 majorWindow = 10;
    bool directionExpanded = true;
    bool sigmaXDirection = false;
    bool sigmaYDirection = false;
    qint64 brightnessThreshold = 225;
    qint64 reportEnvStatusInterval = 900;  // s
    bool thermostatEnabled = false;
    QString targetTemp;  // °C as typed, "" for none
    QString hysteresis;  // °C, the instrument's, "" for none

    bool operator==(const SettingParamsValues&) const = default;
};

enum class SettingParamsSaved {
    saved,    // the instrument took it; the reload was posted
    invalid,  // an input error: nothing was sent
    failed,   // no reply, or a refusal
    busy,     // a save was already running
};

struct SettingParamsOutcome final {
    SettingParamsSaved result;
    QString message;  // the input error's text when invalid
};

class SettingParamsForm final : public QObject {
    Q_OBJECT
public:
    // `advanced` is the app's advanced mode: only then the upload keys are checked and sent.
    SettingParamsForm(WyDeviceAttribute attribute, bool advanced, QObject* parent = nullptr);

    [[nodiscard]] static SettingParamsValues initialValues(const WyDeviceAttribute& attribute);

    [[nodiscard]] const WyDeviceAttribute& attribute() const { return _attribute; }
    [[nodiscard]] const SettingParamsValues& values() const { return _values; }
    [[nodiscard]] bool advanced() const { return _advanced; }
    [[nodiscard]] bool saving() const { return _saving; }

    // Every change emits changed(). The windows keep small <= large by moving the other.
    void setStableSample(bool on);
    void setMaxSampleFreq(double hz);
    void setObserveDisp(bool on);
    void setObserveDispInterval(const QString& text);
    void setFilterOn(bool on);
    void setMinorWindow(qint64 window);
    void setMajorWindow(qint64 window);
    void toggleDirectionSection();
    void setSigmaXDirection(bool leftPositive);
    void setSigmaYDirection(bool upPositive);
    void setBrightnessThreshold(qint64 threshold);
    void setReportEnvStatusInterval(qint64 seconds);
    void setThermostatEnabled(bool on);
    void setTargetTemp(const QString& text);

    // The parameters of the write (only the changed keys, in their fixed order), or
    // the message of the first input error.
    [[nodiscard]] std::variant<Json, QString> changes() const;

    // Checks, then sends the changes in one wySetAttributes through the holder's
    // repository, even when none changed. Only a reply the call counts as success
    // posts LoadDeviceAttributes to `device`, also when this form is gone by then.
    // A failure is logged ("保存设备属性失败: " and the error) and never thrown.
    [[nodiscard]] QCoro::Task<SettingParamsOutcome> save(WyDeviceBloc& device);

Q_SIGNALS:
    void changed();

private:
    template <typename T>
    void _set(T& field, T value);
    void _setSaving(bool saving);

    WyDeviceAttribute _attribute;
    bool _advanced;
    SettingParamsValues _values;
    bool _saving = false;
};

}  // namespace client
