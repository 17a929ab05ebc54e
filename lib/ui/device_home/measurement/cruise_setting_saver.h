#pragma once

// The cruise settings of rotatable models (wait after a head move, time per cruise
// point, motor velocity) and the one writer of them to the instrument. Saves of one
// key are sent one at a time: a value set while its key's save is out waits, later
// ones replace it, and it goes when the reply arrives, so the instrument always ends
// on the last value set. Each accepted value goes into the instrument state holder.
//
// The saver belongs to the holder (its parent) and outlives the panel that made it:
// release() lets it finish what is queued and then delete itself.

#include "model/wy_device_attribute.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <array>
#include <optional>

namespace client {

class WyApiClient;
class WyDeviceBloc;

enum class CruiseSetting { rotationWaitTime, cruisePointMeasureTime, motorVelocity };

struct CruiseSettingRow {
    CruiseSetting setting;
    const char* key;  // the attribute key on the wire and in the log
    qint64 WyDeviceAttribute::*field;
    int min;
    int max;
    int fallback;  // shown while no attribute set is known
};

[[nodiscard]] const std::array<CruiseSettingRow, 3>& cruiseSettingRows();
[[nodiscard]] const CruiseSettingRow& cruiseSettingRow(CruiseSetting setting);
// The setting's value in `attribute` (the fallback without one), clamped to its range.
[[nodiscard]] int cruiseSettingValue(CruiseSetting setting, const std::optional<WyDeviceAttribute>& attribute);

class CruiseSettingSaver final : public QObject {
    Q_OBJECT
public:
    // The client outlives the holder.
    CruiseSettingSaver(WyDeviceBloc& bloc, WyApiClient& api);

    void save(CruiseSetting setting, int value);
    // Deletes the saver once nothing is out or queued (at once when idle).
    void release();

    [[nodiscard]] bool idle() const;

private:
    struct Slot {
        bool inFlight = false;
        std::optional<int> queued;
    };

    void _send(CruiseSetting setting, int value);
    QCoro::Task<> _run(CruiseSetting setting, int value);
    void _acknowledge(const CruiseSettingRow& row, int value);
    [[nodiscard]] Slot& _slot(CruiseSetting setting) { return _slots.at(static_cast<std::size_t>(setting)); }

    QPointer<WyDeviceBloc> _bloc;
    WyApiClient& _api;
    std::array<Slot, 3> _slots{};
    bool _released = false;
};

}  // namespace client
