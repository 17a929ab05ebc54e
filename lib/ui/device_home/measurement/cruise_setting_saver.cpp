/*
 * Sends cruise settings to the instrument, with at most one request per setting under way. Each
 * setting has its own slot, so different settings don't wait for each other. An accepted value is
 * written into the bloc's attributes; a refused one leaves them as they were. After release() the
 * saver finishes what is in flight or queued and then deletes itself.
 */
#include "ui/device_home/measurement/cruise_setting_saver.h"

#include "base/async.h"
#include "base/log.h"
#include "instrument/rpc/wy_api_client.h"
#include "state/wy_device_bloc.h"

#include <algorithm>

namespace client {

// The rows must stand in the order of the enum's values, because cruiseSettingRow uses the value
// as an index.
const std::array<CruiseSettingRow, 3>& cruiseSettingRows()
{
    static const std::array<CruiseSettingRow, 3> rows{{
        {CruiseSetting::rotationWaitTime, "rotationWaitTime", &WyDeviceAttribute::rotationWaitTime, 10, 300, 10},
        {CruiseSetting::cruisePointMeasureTime, "cruisePointMeasureTime", &WyDeviceAttribute::cruisePointMeasureTime,
         10, 300, 10},
        {CruiseSetting::motorVelocity, "motorVelocity", &WyDeviceAttribute::motorVelocity, 1, 1000, 5},
    }};
    return rows;
}

const CruiseSettingRow& cruiseSettingRow(CruiseSetting setting)
{
    return cruiseSettingRows().at(static_cast<std::size_t>(setting));
}

int cruiseSettingValue(CruiseSetting setting, const std::optional<WyDeviceAttribute>& attribute)
{
    const CruiseSettingRow& row = cruiseSettingRow(setting);
    const qint64 value = attribute ? (*attribute).*row.field : row.fallback;
    // Clamped as 64-bit before the cast, so a huge reported value can't overflow int. For
    // rotationWaitTime, 5 gives 10 and 400 gives 300.
    return static_cast<int>(std::clamp<qint64>(value, row.min, row.max));
}

// As a child of the bloc, the saver can outlive the panel that uses it and finish its requests.
CruiseSettingSaver::CruiseSettingSaver(WyDeviceBloc& bloc, WyApiClient& api) : QObject(&bloc), _bloc(&bloc), _api(api)
{
}

bool CruiseSettingSaver::idle() const
{
    return std::none_of(_slots.begin(), _slots.end(), [](const Slot& s) { return s.inFlight || s.queued; });
}

void CruiseSettingSaver::save(CruiseSetting setting, int value)
{
    Slot& slot = _slot(setting);
    if (slot.inFlight) {
        // Only the newest waiting value is kept: with 20 in flight, 30 and then 40 leave 40
        // queued, and 30 is never sent.
        slot.queued = value;
        return;
    }
    _send(setting, value);
}

void CruiseSettingSaver::release()
{
    _released = true;
    if (idle())
        deleteLater();
}

void CruiseSettingSaver::_send(CruiseSetting setting, int value)
{
    _slot(setting).inFlight = true;
    launch(_run(setting, value), QStringLiteral("saveCruiseSetting"));
}

QCoro::Task<> CruiseSettingSaver::_run(CruiseSetting setting, int value)
{
    const QPointer<CruiseSettingSaver> self(this);
    const CruiseSettingRow& row = cruiseSettingRow(setting);
    Json params = Json::object();
    params[row.key] = value;
    const bool accepted = co_await _api.saveDeviceAttributes(std::move(params));
    debugLog(QString::fromLatin1(row.key) + QStringLiteral("-result:") +
             (accepted ? QStringLiteral("true") : QStringLiteral("false")));
    if (!self)
        co_return;
    if (accepted)
        _acknowledge(row, value);
    Slot& slot = _slot(setting);
    slot.inFlight = false;
    if (slot.queued) {
        const int next = *slot.queued;
        slot.queued.reset();
        // The queue is emptied first, so this value isn't sent twice. _send marks the slot busy
        // again, so deletion waits for that request too.
        _send(setting, next);
    } else if (_released && idle()) {
        deleteLater();
    }
}

void CruiseSettingSaver::_acknowledge(const CruiseSettingRow& row, int value)
{
    if (!_bloc)
        return;
    const std::optional<WyDeviceAttribute>& current = _bloc->state().deviceAttribute;
    if (!current) {
        debugLog(QString::fromLatin1(row.key) + QStringLiteral("-skipped: no attribute set to update"));
        return;
    }
    // Copied after the wait, from the current state, so changes made to other attributes meanwhile
    // are kept.
    WyDeviceAttribute next = *current;
    next.*row.field = value;
    _bloc->add(UpdateDeviceAttributes{std::move(next)});
}

}  // namespace client
