#pragma once

// A Wi-Fi scanner the test answers: the permission answer, whether a scan request is
// refused or throws, and deliver() for a completed scan. Counts what it was asked.

#include "services/device_discovery/wifi_scanner.h"

#include <QMetaMethod>

#include <optional>
#include <stdexcept>

namespace support {

class FakeWifiScanner final : public client::WifiScanner {
public:
    QCoro::Task<client::CanStartScan> canStartScan(bool askPermissions) override
    {
        ++checks;
        askedPermissions = askPermissions;
        if (failCheck)
            throw std::runtime_error("no Wi-Fi interface");
        if (askPermissions && answerWhenAsking)
            co_return *answerWhenAsking;
        co_return answer;
    }

    QCoro::Task<bool> startScan() override
    {
        ++scans;
        co_return acceptScan;
    }

    void deliver(const QList<client::WifiAccessPoint>& points) { Q_EMIT scannedResults(points); }

    [[nodiscard]] bool hasListeners() const
    {
        return isSignalConnected(QMetaMethod::fromSignal(&client::WifiScanner::scannedResults));
    }

    client::CanStartScan answer = client::CanStartScan::yes;
    // The answer once the user was asked; none: `answer` again.
    std::optional<client::CanStartScan> answerWhenAsking;
    bool acceptScan = true;
    bool failCheck = false;
    int checks = 0;
    int scans = 0;
    bool askedPermissions = false;
};

}  // namespace support
