#pragma once

// The state of the firmware page and the work behind it: the instrument's cloud
// device and its profile's firmware packages, the choice of one, the assignment of
// it to the device, the update followed through the device's "fw_state" and
// "fwDownloadProgress" telemetry, and the restart once the instrument reports a new
// "UPDATED". The page owns the model, redraws on changed(), shows every notice() as
// a toast and asks the restart question on restartAsked().
//
// Everything runs on the UI thread. Work of a closed page changes nothing and tells
// nothing: a step checks the model is still there after every await. The one
// exception is an assignment already waiting out its pause, which still saves.

#include "base/clock.h"

#include <QList>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace cloud {
class TelemetrySubscriber;
struct SubscriptionUpdate;
}  // namespace cloud

namespace client {

class AppServices;

// One firmware package of the device's profile.
struct FirmwareOption {
    QString id;
    QString title;
    QString version;
    std::optional<QString> checksumAlgorithm;  // the platform's name, "SHA256"
    std::optional<QString> checksum;

    bool operator==(const FirmwareOption&) const = default;

    [[nodiscard]] QString label() const { return title + QLatin1Char(' ') + version; }
    // "Checksum (SHA256): …", or the line for a package without one.
    [[nodiscard]] QString checksumLine() const;
};

enum class OtaNoticeKind { text, success, failure };

struct OtaNotice {
    OtaNoticeKind kind = OtaNoticeKind::text;
    QString text;

    bool operator==(const OtaNotice&) const = default;
};

class OtaUpdateModel final : public QObject {
    Q_OBJECT
public:
    // The pause before a start assigns the firmware.
    static constexpr qint64 kAssignDelayMs = 2000;
    static constexpr int kPageSize = 20;

    // The instrument's id and the two attributes the page shows, read once when it
    // opens. The opening time is taken from the services' clock now.
    OtaUpdateModel(AppServices& services, QString instrumentId, QString deviceName, QString currentFwVersion,
                   QObject* parent = nullptr);
    // Unsubscribes the status.
    ~OtaUpdateModel() override;

    [[nodiscard]] bool loading() const { return _loading; }
    [[nodiscard]] bool starting() const { return _starting; }
    [[nodiscard]] bool available() const { return _available; }
    [[nodiscard]] const std::optional<QString>& cloudDeviceId() const { return _cloudDeviceId; }
    [[nodiscard]] const std::optional<QString>& deviceProfileId() const { return _deviceProfileId; }
    [[nodiscard]] const QList<FirmwareOption>& firmwareOptions() const { return _options; }
    [[nodiscard]] const std::optional<QString>& selectedFirmwareId() const { return _selectedId; }
    [[nodiscard]] const QString& selectedFirmwareLabel() const { return _selectedLabel; }
    // The chosen package, none without a choice.
    [[nodiscard]] const FirmwareOption* selectedFirmware() const;
    [[nodiscard]] const QString& updateState() const { return _updateState; }
    [[nodiscard]] int downloadProgress() const { return _downloadProgress; }
    [[nodiscard]] int stateProgress() const { return _stateProgress; }
    [[nodiscard]] qint64 openingTime() const { return _openingTime; }
    [[nodiscard]] qint64 lastPromptedUpdateTime() const { return _lastPromptedTs; }
    [[nodiscard]] bool subscribed() const { return _subscriber != nullptr; }
    // No report came for the stall time of the settings while an update ran.
    [[nodiscard]] bool stalled() const { return _stalled; }

    // The texts the page shows, in the current language.
    [[nodiscard]] QString title() const;
    [[nodiscard]] QString currentVersionLine() const;
    // Why nothing can be chosen; empty while available.
    [[nodiscard]] QString unavailableNote() const;
    [[nodiscard]] QString statusLine() const;

    // The opening sequence; never throws (its failures become notices).
    QCoro::Task<> initPage();

    // The row the picker opens on: the chosen package's, else the first.
    [[nodiscard]] int pickerStartRow() const;
    // Takes the package of that row; false (and nothing changes) for a row outside
    // the list.
    bool chooseFirmware(int row);

    // Assigns the chosen package to the cloud device after kAssignDelayMs. Does
    // nothing while one runs, without a cloud device or without a choice. Never
    // throws.
    QCoro::Task<> startUpdate();
    // Sends "wyReboot" over whichever way the RPC client has; never throws.
    QCoro::Task<> sendRestartCommand();

    // Applies one update of the status subscription. The telemetry WebSocket keeps
    // refused updates (an error code) from its subscribers; one that came anyway is
    // told and changes nothing.
    void handleOtaStatus(const cloud::SubscriptionUpdate& update);

Q_SIGNALS:
    void changed();
    void notice(const client::OtaNotice& notice);
    // A new "UPDATED" came: ask whether to restart (once per such report).
    void restartAsked();

private:
    QCoro::Task<> _loadFirmwareList();
    void _subscribeOtaStatus();
    void _unsubscribe();
    void _restartStallTimer();
    void _tell(OtaNoticeKind kind, const QString& text);

    AppServices& _services;
    QString _instrumentId;
    QString _deviceName;
    QString _currentFwVersion;
    qint64 _openingTime = 0;

    QList<FirmwareOption> _options;
    std::unique_ptr<cloud::TelemetrySubscriber> _subscriber;
    std::optional<QString> _cloudDeviceId;
    std::optional<QString> _deviceProfileId;
    std::optional<QString> _selectedId;
    QString _selectedLabel;
    QString _updateState;
    int _downloadProgress = 0;
    int _stateProgress = 0;
    bool _loading = true;
    bool _starting = false;
    bool _available = false;
    qint64 _lastPromptedTs = 0;
    Timer _stallTimer;
    bool _stalled = false;
};

}  // namespace client

Q_DECLARE_METATYPE(client::OtaNotice)
