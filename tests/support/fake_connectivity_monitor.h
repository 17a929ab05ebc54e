#pragma once

// A connectivity monitor the test sets: `current` answers the direct query, and
// report() sends a change.

#include "base/config/connectivity_monitor.h"

namespace support {

class FakeConnectivityMonitor final : public app::ConnectivityMonitor {
public:
    QCoro::Task<app::ConnectivityList> checkConnectivity() override { co_return current; }

    void report(const app::ConnectivityList& kinds) { Q_EMIT connectivityChanged(kinds); }

    app::ConnectivityList current;
};

}  // namespace support
