#pragma once

// How the firmware page reads what the instrument reports through its cloud device:
// the telemetry keys "fw_state" and "fwDownloadProgress", the state's share of the
// progress bar and its status text, and the instrument's answer to "wyReboot".

#include "base/json.h"

#include <QString>

#include <optional>

namespace client {

inline const QString kFwStateKey = QStringLiteral("fw_state");
inline const QString kFwProgressKey = QStringLiteral("fwDownloadProgress");
inline const QString kFwUpdated = QStringLiteral("UPDATED");
inline const QString kFwDownloading = QStringLiteral("DOWNLOADING");

// A "fwDownloadProgress" text as a whole decimal number clamped to 0..100; none, a
// fraction or anything else reads 0.
[[nodiscard]] int readDownloadProgress(const std::optional<QString>& text);

// The bar's percent for a state: QUEUED 10, INITIATED 20, DOWNLOADING 30, VERIFIED
// 40, DOWNLOADED 50, UPDATING 60; the empty text 0; every other text 100.
[[nodiscard]] int otaProgressPercent(const QString& state);
// The states of an update under way, QUEUED to UPDATING.
[[nodiscard]] bool isOtaRunning(const QString& state);
// The state's text in the current language ("None" for any unknown one).
[[nodiscard]] QString otaStatusText(const QString& state);

// The instrument's answer to the restart: accepted only for the code 0, "0", 200 or
// "200", with the reply's "msg" (or "Restart command sent") to show; refused with
// "Failed to send command". A body that is not an object throws JsonError.
struct RestartAnswer {
    bool accepted = false;
    QString message;

    bool operator==(const RestartAnswer&) const = default;
};
[[nodiscard]] RestartAnswer judgeRestartReply(const Json& body);

// The request map of the restart: 10 s down, 5 s for the instrument to answer.
[[nodiscard]] Json restartRequest();

}  // namespace client
