#pragma once

// The dialog that asks which sources a scan uses, and the location notice shown
// while the platform is asked for the permission a Wi-Fi scan needs. The dialog has a
// row for the local network, one for the cloud (only while logged in) and the
// caller's last box; the Wi-Fi hotspot choice, and a hidden cloud choice, keep what
// the caller passed. Confirm needs at least one source, hidden ones counted, and,
// with the Wi-Fi choice set, a scan the platform can start. Cancel, the close icon
// and a click beside the dialog close it unconfirmed. UI thread only.

#include "services/device_discovery/wifi_scanner.h"

#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

namespace client {

class AppServices;
class Clock;

struct ScanChoices {
    bool cloudPlatform = false;
    bool lastCheckbox = false;
    bool localNetwork = false;
    bool wifiHotspot = false;

    bool operator==(const ScanChoices&) const = default;
};

struct ScanDialogResult {
    ScanChoices choices;  // as the dialog held them when it closed, whichever way
    bool confirmed = false;
};

// The least time the location notice stays up.
inline constexpr qint64 kLocationNoticeMinMs = 1200;

// Opens the dialog over `page`, titled "Start Scan", the last box labelled
// `lastLabel`; completes when it closes. None when `page` is gone by then or was
// never given.
[[nodiscard]] QCoro::Task<std::optional<ScanDialogResult>> showScanDialog(QWidget* page, AppServices& services,
                                                                          QString lastLabel, ScanChoices choices);

// Shows the location notice over the window of `anchor`, asks the scanner for a scan
// with permission and closes the notice once the answer is in and at least
// kLocationNoticeMinMs have passed. A notice closed before the answer, and any
// failure of the question, give notSupported.
[[nodiscard]] QCoro::Task<CanStartScan> requestWifiPermissionWithPopup(QWidget* anchor, WifiScanner& scanner,
                                                                       Clock& clock);

}  // namespace client
