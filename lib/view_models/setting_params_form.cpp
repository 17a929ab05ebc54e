/*
 * Keeps the attributes the form was opened with beside an editable copy, and sends only the
 * difference between them. The setters go through _set(), which signals real changes only.
 * changes() validates the copy and builds a JSON object of the differing keys, or returns an error
 * text. save() sends that object through the holder's repository and, once it is accepted, posts a
 * reload to the holder.
 */
#include "view_models/setting_params_form.h"

#include "base/async.h"
#include "base/l10n/gen/app_l10n.h"
#include "base/log.h"
#include "instrument/rpc/common/api_exception.h"
#include "state/wy_device_bloc.h"
#include "store/wy_device_repository.h"

#include <QPointer>

#include <cmath>
#include <optional>

namespace client {
namespace {

// Both ends of each range are allowed, since changes() rejects only values below the minimum or
// above the maximum: -20.0 and 65.0 pass.
constexpr double kTargetTempMin = -20.0;
constexpr double kTargetTempMax = 65.0;
constexpr double kHysteresisMin = 0.1;
constexpr double kHysteresisMax = 25.5;

const char* const kMeanFilter = "mean";
const char* const kNoFilter = "none";

// The text can be coarser than the value: 21.46 becomes "21.5". No value gives an empty text,
// which changes() reads back as none.
QString oneDecimal(const std::optional<double>& value)
{
    return value ? QString::number(*value, 'f', 1) : QString();
}

// A finite number, or none: "nan" reads as a number but passes no range check.
std::optional<double> readReal(const QString& text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Takes whole numbers from 0 up, with blanks around them ignored. Empty text, "1.5" and "-3" all
// give none.
std::optional<qint64> readInterval(const QString& text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    if (!ok || value < 0)
        return std::nullopt;
    return value;
}

}  // namespace

// The values are built from the member, because the parameter has been moved from by then. This
// relies on _attribute being declared before _values in the class.
SettingParamsForm::SettingParamsForm(WyDeviceAttribute attribute, bool advanced, QObject* parent)
    : QObject(parent), _attribute(std::move(attribute)), _advanced(advanced), _values(initialValues(_attribute))
{
}

SettingParamsValues SettingParamsForm::initialValues(const WyDeviceAttribute& a)
{
    SettingParamsValues v;
    v.stableSample = a.stableSample;
    v.maxSampleFreq = a.wyMaxSampleFreq;
    v.observeDisp = a.observeDisp;
    v.observeDispInterval = QString::number(a.observeDispInterval);
    // Any type other than "mean" is shown as off.
    v.filterOn = a.filter.type == QLatin1String(kMeanFilter);
    v.minorWindow = a.filter.args.minor;
    v.majorWindow = a.filter.args.major;
    v.sigmaXDirection = a.sigmaXDirection;
    v.sigmaYDirection = a.sigmaYDirection;
    v.brightnessThreshold = a.wyBrightnessThr;
    v.reportEnvStatusInterval = a.reportEnvStatusInterval;
    // Without a thermostat record the defaults stay: switched off, with both texts empty.
    if (a.thermostat) {
        v.thermostatEnabled = a.thermostat->enabled;
        v.targetTemp = oneDecimal(a.thermostat->targetTemp);
        v.hysteresis = oneDecimal(a.thermostat->hysteresis);
    }
    return v;
}

// Comparing first keeps a control that writes back the value it was just given from causing
// another signal. It also works on the whole _values struct, which the window setters use to
// change two members under one changed().
template <typename T>
void SettingParamsForm::_set(T& field, T value)
{
    if (field == value)
        return;
    field = std::move(value);
    Q_EMIT changed();
}

void SettingParamsForm::setStableSample(bool on) { _set(_values.stableSample, on); }
void SettingParamsForm::setMaxSampleFreq(double hz) { _set(_values.maxSampleFreq, hz); }
void SettingParamsForm::setObserveDisp(bool on) { _set(_values.observeDisp, on); }
void SettingParamsForm::setObserveDispInterval(const QString& text) { _set(_values.observeDispInterval, text); }
void SettingParamsForm::setFilterOn(bool on) { _set(_values.filterOn, on); }
// Only the panel's folding state: it signals a redraw, but changes() never looks at it.
void SettingParamsForm::toggleDirectionSection() { _set(_values.directionExpanded, !_values.directionExpanded); }
void SettingParamsForm::setSigmaXDirection(bool leftPositive) { _set(_values.sigmaXDirection, leftPositive); }
void SettingParamsForm::setSigmaYDirection(bool upPositive) { _set(_values.sigmaYDirection, upPositive); }
void SettingParamsForm::setBrightnessThreshold(qint64 threshold) { _set(_values.brightnessThreshold, threshold); }
void SettingParamsForm::setReportEnvStatusInterval(qint64 seconds) { _set(_values.reportEnvStatusInterval, seconds); }
void SettingParamsForm::setThermostatEnabled(bool on) { _set(_values.thermostatEnabled, on); }
void SettingParamsForm::setTargetTemp(const QString& text) { _set(_values.targetTemp, text); }

// With windows 6 and 10, a minor window of 12 gives 12 and 12. The pair is edited in a copy, so no
// listener ever sees the minor window above the major one.
void SettingParamsForm::setMinorWindow(qint64 window)
{
    SettingParamsValues next = _values;
    next.minorWindow = window;
    if (window > next.majorWindow)
        next.majorWindow = window;
    _set(_values, next);
}

// The mirror case: with 6 and 10, a major window of 4 pulls the minor one down to 4 and 4.
void SettingParamsForm::setMajorWindow(qint64 window)
{
    SettingParamsValues next = _values;
    next.majorWindow = window;
    if (window < next.minorWindow)
        next.minorWindow = window;
    _set(_values, next);
}

std::variant<Json, QString> SettingParamsForm::changes() const
{
    const l10n::AppL10n& t = l10n::AppL10n::of();
    const SettingParamsValues& v = _values;
    const WyDeviceAttribute& a = _attribute;

    // A bad interval is an error only in advanced mode with displacement observation on. Otherwise
    // the unreadable text is passed over and its key is left out below.
    const std::optional<qint64> interval = readInterval(v.observeDispInterval);
    if (_advanced && v.observeDisp && !interval)
        return t.paramsObserveIntervalInvalid();

    // Blank text means no target, not zero. Typed text has to be valid even while the thermostat
    // is switched off.
    std::optional<double> targetTemp;
    if (const QString text = v.targetTemp.trimmed(); !text.isEmpty()) {
        targetTemp = readReal(text);
        if (!targetTemp)
            return t.paramsInvalidNumber();
        if (*targetTemp < kTargetTempMin || *targetTemp > kTargetTempMax)
            return t.paramsTargetTempRange();
    }

    // There is no entry for the band: the text is the instrument's own, and so is the
    // value sent back (never a made-up one).
    std::optional<double> hysteresis;
    if (const QString text = v.hysteresis.trimmed(); !text.isEmpty()) {
        hysteresis = readReal(text);
        if (!hysteresis)
            return t.paramsInvalidNumber();
        if (*hysteresis < kHysteresisMin || *hysteresis > kHysteresisMax)
            return t.paramsHysteresisRange();
        const std::optional<double> own = a.thermostat ? a.thermostat->hysteresis : std::nullopt;
        // An untouched text stands for the exact value: 1.04 is shown as "1.0", and comparing 1.0
        // with 1.04 would report a change nobody made.
        if (own && text == oneDecimal(own))
            hysteresis = own;
    }

    // Stays empty when the instrument reports no thermostat and nothing was entered, so such a
    // device is not sent the key. Otherwise the record is compared and sent whole: a new target
    // temperature also carries the switch and the hysteresis.
    std::optional<Thermostat> thermostat;
    if (a.thermostat || v.thermostatEnabled || targetTemp || hysteresis)
        thermostat = Thermostat{v.thermostatEnabled, targetTemp, hysteresis};

    // Starts as an empty object, so an unchanged form gives {} and not a JSON null.
    Json params = Json::object();
    if (v.stableSample != a.stableSample)
        params["stableSample"] = v.stableSample;
    // Exact comparison of doubles works here, because an untouched value is a plain copy of the
    // attribute.
    if (v.maxSampleFreq != a.wyMaxSampleFreq)
        params["wyMaxSampleFreq"] = v.maxSampleFreq;
    if (_advanced && v.observeDisp != a.observeDisp)
        params["observeDisp"] = v.observeDisp;
    if (_advanced && interval && *interval != a.observeDispInterval)
        params["observeDispInterval"] = *interval;
    // Type and windows form one key: changing only a window sends the type along with both
    // windows.
    Filter filter;
    filter.type = QLatin1String(v.filterOn ? kMeanFilter : kNoFilter);
    filter.args = Args{v.minorWindow, v.majorWindow};
    if (filter != a.filter)
        params["filter"] = filter.toJson();
    if (v.sigmaXDirection != a.sigmaXDirection)
        params["sigmaXDirection"] = v.sigmaXDirection;
    if (v.sigmaYDirection != a.sigmaYDirection)
        params["sigmaYDirection"] = v.sigmaYDirection;
    if (v.brightnessThreshold != a.wyBrightnessThr)
        params["wyBrightnessThr"] = v.brightnessThreshold;
    if (v.reportEnvStatusInterval != a.reportEnvStatusInterval)
        params["reportEnvStatusInterval"] = v.reportEnvStatusInterval;
    // Built whenever the instrument has one, so a difference always has a record.
    if (thermostat && thermostat != a.thermostat)
        params["thermostat"] = thermostat->toJson();
    return params;
}

QCoro::Task<SettingParamsOutcome> SettingParamsForm::save(WyDeviceBloc& device)
{
    if (_saving)
        co_return SettingParamsOutcome{SettingParamsSaved::busy, QString()};
    std::variant<Json, QString> checked = changes();
    if (const auto* message = std::get_if<QString>(&checked))
        co_return SettingParamsOutcome{SettingParamsSaved::invalid, *message};

    const LifeGuard guard(this);
    // The holder may be destroyed while the request is running; the QPointer then reads as null
    // and the reload is dropped.
    const QPointer<WyDeviceBloc> holder(&device);
    WyDeviceRepository& repository = device.repository();
    _setSaving(true);
    QString failure;
    try {
        auto sending = repository.saveDeviceAttributes(std::get<Json>(std::move(checked)));
        // A refusal is turned into a text, so it takes the same logging path as an exception. From
        // here on an empty failure text means success.
        if (!co_await std::move(sending))
            failure = QStringLiteral("refused by the instrument");
    } catch (const std::exception& e) {
        failure = describeError(e);
    }
    if (failure.isEmpty() && holder)
        holder->add(LoadDeviceAttributes{});
    if (!failure.isEmpty())
        debugLog(QStringLiteral("保存设备属性失败: ") + failure);
    if (guard)
        _setSaving(false);
    // The reason for a failure goes to the log only; the message is filled just for input errors,
    // which returned earlier.
    co_return SettingParamsOutcome{failure.isEmpty() ? SettingParamsSaved::saved : SettingParamsSaved::failed,
                                   QString()};
}

void SettingParamsForm::_setSaving(bool saving)
{
    _set(_saving, saving);
}

}  // namespace client
