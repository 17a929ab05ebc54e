#pragma once

// Alarm acknowledgement. Holds only the client, which outlives it.

#include "cloud/model/alarm.h"

#include <QString>

#include <qcoro/qcorotask.h>

namespace cloud {

class ThingsboardClient;

class AlarmService final {
public:
    explicit AlarmService(ThingsboardClient& client) : _client(client) {}

    // Sent without a body; gives the acknowledged alarm.
    [[nodiscard]] QCoro::Task<AlarmInfo> ackAlarm(QString alarmId);

private:
    ThingsboardClient& _client;
};

}  // namespace cloud
