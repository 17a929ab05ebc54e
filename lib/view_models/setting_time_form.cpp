/*
 * Runs the clock, zone and NTP actions as coroutines over one shared set of values. Every action
 * except load returns skipped while any busy flag is up; otherwise it raises its own flag through
 * _update, awaits the client, and tests its LifeGuard before touching members again. load has no
 * such test because loading starts out true and load is what clears it, so the other actions are
 * skipped until it has ended once. A std::exception from the client stops here and becomes a
 * failed result.
 */
#include "view_models/setting_time_form.h"

#include "base/async.h"
#include "instrument/rpc/wy_api_client.h"
#include "state/wy_device_bloc.h"

#include <QDateTime>
#include <QPointer>
#include <QRegularExpression>

#include <exception>

namespace client {
namespace {

// Wall-clock parts only: a local time in this computer's daylight-saving gap is still
// the instrument's own time, which QDateTime alone would call invalid.
std::optional<QString> readIsoLocal(const QString& text)
{
    // Fractions of a second are read but not shown: "2024-05-01T08:30:15.250" gives "2024-05-01
    // 08:30:15".
    const QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.date().isValid() || !parsed.time().isValid())
        return std::nullopt;
    return parsed.date().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ')
        + parsed.time().toString(QStringLiteral("HH:mm:ss"));
}

}  // namespace

std::optional<QString> formatDateTimeWithoutTimezone(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // Matches Z, +08:00 or +0800 at the very end, with one blank before it if present. A plain
    // date is left whole because its tail, as in "-01", has too few digits; an hour-only "+08"
    // stays in the text for the same reason.
    static const QRegularExpression zone(QStringLiteral("\\s?(?:Z|[+\\-]\\d{2}:?\\d{2})$"));
    QString local = trimmed;
    const QRegularExpressionMatch designator = zone.match(local);
    if (designator.hasMatch())
        local.truncate(designator.capturedStart());
    if (std::optional<QString> shown = readIsoLocal(local))
        return shown;
    QString withT = local;
    // Second try with the first blank turned into T. It works on a copy, so the fallback below
    // still returns the text with its blank.
    const qsizetype blank = withT.indexOf(QLatin1Char(' '));
    if (blank >= 0) {
        withT[blank] = QLatin1Char('T');
        if (std::optional<QString> shown = readIsoLocal(withT))
            return shown;
    }
    return local;
}

namespace {

// Keeps the known zone when the reply names none, while the time and offset are overwritten even
// with nothing.
void applyTime(SettingTimeValues& v, const DeviceTimeInfo& time)
{
    v.deviceTime = formatDateTimeWithoutTimezone(time.dateTime);
    v.timezoneOffset = time.timezoneOffset;
    if (time.timezone)
        v.currentTimezone = time.timezone;
}

}  // namespace

SettingTimeForm::SettingTimeForm(WyDeviceBloc& device, WyApiClient& api, QObject* parent)
    : QObject(parent), _device(device), _api(api)
{
    if (const auto& attribute = device.state().deviceAttribute)
        _values.ntpServer = attribute->ntpServer.value_or(QString());
}

// Runs the whole change before the single changed(), so listeners never see half of it. The
// callback is finished on return, which is why callers may capture locals by reference.
void SettingTimeForm::_update(const std::function<void(SettingTimeValues&)>& change)
{
    change(_values);
    Q_EMIT changed();
}

QCoro::Task<TimeActionResult> SettingTimeForm::load()
{
    const LifeGuard guard(this);
    WyApiClient& api = _api;
    // Both requests leave before either reply is awaited.
    auto timeRead = api.getSysTime();
    auto zonesRead = api.getAvailableTimezones();
    std::optional<GetSysTimeResponse> time;
    std::optional<GetAvailableTimezonesResponse> zones;
    try {
        time = co_await std::move(timeRead);
    } catch (const std::exception&) {
    }
    // Awaited even when the clock read failed, so neither request is still running when loading is
    // cleared.
    try {
        zones = co_await std::move(zonesRead);
    } catch (const std::exception&) {
    }
    if (!guard)
        co_return TimeActionResult::failed;
    const bool read = time && zones;
    _update([&](SettingTimeValues& v) {
        if (read) {
            v.deviceTime = formatDateTimeWithoutTimezone(time->data.dateTime);
            v.timezoneOffset = time->data.timezoneOffset;
            v.timezones = zones->data.timezones;
            v.currentTimezone = time->data.timezone;
            // A zone the instrument does not offer is shown as none; wantsTimezoneChange then
            // accepts any non-empty name.
            if (v.currentTimezone && !v.timezones.contains(*v.currentTimezone))
                v.currentTimezone.reset();
        }
        // Cleared on failure too, or busy() would stay true and block every other action.
        v.loading = false;
    });
    co_return read ? TimeActionResult::successful : TimeActionResult::failed;
}

QCoro::Task<TimeActionResult> SettingTimeForm::refresh()
{
    return _readTime(&SettingTimeValues::refreshing, false);
}

bool SettingTimeForm::wantsTimezoneChange(const std::optional<QString>& name) const
{
    // With no current zone, a given name counts as different.
    return name && !name->isEmpty() && !_values.busy() && name != _values.currentTimezone;
}

QCoro::Task<TimeActionResult> SettingTimeForm::applyTimezone(QString name)
{
    // No co_await lies between this test and raising the flag, so two actions on the UI thread
    // cannot both pass it.
    if (_values.busy())
        co_return TimeActionResult::skipped;
    const LifeGuard guard(this);
    WyApiClient& api = _api;
    _update([](SettingTimeValues& v) { v.applyingTimezone = true; });
    std::optional<SetTimeZoneResponse> reply;
    try {
        reply = co_await api.setTimeZone(name);
    } catch (const std::exception&) {
    }
    if (!guard)
        co_return TimeActionResult::failed;
    _update([&](SettingTimeValues& v) {
        if (reply) {
            const DeviceTimeInfo& time = reply->data.deviceTime;
            // Prefers the zone inside the device time and falls back to the one beside it in the
            // reply.
            v.currentTimezone = time.timezone ? time.timezone : std::optional<QString>(reply->data.timezone);
            v.deviceTime = formatDateTimeWithoutTimezone(time.dateTime);
            v.timezoneOffset = time.timezoneOffset;
        }
        v.applyingTimezone = false;
    });
    co_return reply ? TimeActionResult::successful : TimeActionResult::failed;
}

QCoro::Task<TimeActionResult> SettingTimeForm::saveNtpServer()
{
    if (_values.busy())
        co_return TimeActionResult::skipped;
    const LifeGuard guard(this);
    WyApiClient& api = _api;
    const QPointer<WyDeviceBloc> holder(&_device);
    const QString trimmed = _values.ntpServer.trimmed();
    const std::optional<QString> value = trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
    _update([&](SettingTimeValues& v) {
        v.ntpServer = trimmed;
        v.savingNtpServer = true;
    });
    bool accepted = false;
    try {
        (void)co_await api.setNtpServer(value);
        accepted = true;
    } catch (const std::exception&) {
    }
    // The instrument took it: the holder learns it even when the panel is gone.
    if (accepted && holder) {
        // Copied from the holder after the reply, so attribute changes made during the wait
        // survive and only ntpServer is replaced. Without an attribute set there is nothing to
        // update.
        if (std::optional<WyDeviceAttribute> attribute = holder->state().deviceAttribute) {
            attribute->ntpServer = value;
            holder->add(UpdateDeviceAttributes{std::move(*attribute)});
        }
    }
    if (!guard)
        co_return accepted ? TimeActionResult::successful : TimeActionResult::failed;
    _update([&](SettingTimeValues& v) {
        // setNtpServerText works while saving, so the field may have changed meanwhile: an
        // accepted save puts the sent value back, a failed one leaves the text.
        if (accepted)
            v.ntpServer = value.value_or(QString());
        v.savingNtpServer = false;
    });
    co_return accepted ? TimeActionResult::successful : TimeActionResult::failed;
}

QCoro::Task<TimeActionResult> SettingTimeForm::syncLocalTime()
{
    return _readTime(&SettingTimeValues::syncing, true);
}

// Shared by refresh and syncLocalTime; `running` selects which busy flag is raised and dropped.
QCoro::Task<TimeActionResult> SettingTimeForm::_readTime(bool SettingTimeValues::*running, bool syncFirst)
{
    if (_values.busy())
        co_return TimeActionResult::skipped;
    const LifeGuard guard(this);
    // The form may be gone after the sync's co_await, so the second request must not reach the
    // client through a member.
    WyApiClient& api = _api;
    _update([running](SettingTimeValues& v) { v.*running = true; });
    std::optional<GetSysTimeResponse> time;
    try {
        // A failed sync skips the read as well, leaving `time` empty and the shown clock as it
        // was.
        if (syncFirst)
            (void)co_await api.syncSysTimeWithLocalNow();
        time = co_await api.getSysTime();
    } catch (const std::exception&) {
    }
    if (!guard)
        co_return TimeActionResult::failed;
    _update([&](SettingTimeValues& v) {
        if (time)
            applyTime(v, time->data);
        v.*running = false;
    });
    co_return time ? TimeActionResult::successful : TimeActionResult::failed;
}

}  // namespace client
