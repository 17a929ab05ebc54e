#pragma once

// The Wi-Fi panel's form, widget-free: the master switch and the two interfaces as
// the user edits them, the state last read, the checks and the change set of a save.
// UI thread only.
//
// A password the instrument reports is never kept: the form keeps only whether one
// is stored, its field starts empty, and a password is sent only when the user typed
// a new one.

#include "instrument/rpc/wifi_info.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>
#include <variant>

namespace client {

class WyApiClient;

enum class WifiInterface { client, ap };  // "wlan0", "wlan1"

struct WifiInterfaceFields final {
    bool enabled = false;
    QString ssid;
    QString password;             // only what the user typed
    bool passwordStored = false;  // the instrument holds one

    bool operator==(const WifiInterfaceFields&) const = default;
};

enum class WifiSaveResult {
    saved,      // the instrument took the changes
    unchanged,  // nothing to send: counts as saved
    invalid,    // an input error: nothing was sent
    failed,     // no state loaded, no reply, a refusal or a reply that does not parse
    busy,       // loading or saving: ignored
};

struct WifiSaveOutcome final {
    WifiSaveResult result;
    QString message;  // the input error, or the failure's text
};

class SettingWifiForm final : public QObject {
    Q_OBJECT
public:
    explicit SettingWifiForm(QObject* parent = nullptr);

    [[nodiscard]] bool loading() const { return _loading; }
    [[nodiscard]] bool saving() const { return _saving; }
    // The state last read, its passwords dropped; absent until a load succeeds.
    [[nodiscard]] const std::optional<WifiInfo>& loaded() const { return _loaded; }
    [[nodiscard]] bool master() const { return _master; }
    [[nodiscard]] const WifiInterfaceFields& fields(WifiInterface which) const;
    // The interface's status in the state last read, if it reports one.
    [[nodiscard]] std::optional<WifiStatus> status(WifiInterface which) const;

    // Every change emits changed().
    void setMaster(bool on);
    void setEnabled(WifiInterface which, bool on);
    void setSsid(WifiInterface which, const QString& text);
    void setPassword(WifiInterface which, const QString& text);

    // Takes `info` as the state last read and the fields from it.
    void apply(WifiInfo info);

    // The changes against the state last read (none: nullopt), or the first input
    // error's text. Needs a loaded state; the fields are taken trimmed.
    [[nodiscard]] std::variant<std::optional<SetWifiParams>, QString> changes() const;

    // Reads the state. A failure is logged and returns its toast text ("failed"
    // when it has none); nothing is touched when the form is gone by then.
    [[nodiscard]] QCoro::Task<std::optional<QString>> load(WyApiClient& api);
    // Trims the fields (written back), checks, sends only the changes. Never throws.
    [[nodiscard]] QCoro::Task<WifiSaveOutcome> save(WyApiClient& api);

Q_SIGNALS:
    void changed();

private:
    WifiInterfaceFields& _fields(WifiInterface which);
    void _trimFields();

    bool _loading = true;
    bool _saving = false;
    std::optional<WifiInfo> _loaded;
    bool _master = false;
    WifiInterfaceFields _client;
    WifiInterfaceFields _ap;
};

}  // namespace client
