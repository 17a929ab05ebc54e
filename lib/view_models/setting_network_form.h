#pragma once

// The Ethernet panel's form, widget-free: the mode, the five address fields, the
// configuration last read, the checks of a static address and the write. The panel
// draws it and shows the outcomes. UI thread only.

#include "instrument/rpc/net_config.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <array>
#include <optional>
#include <variant>

namespace client {

class WyApiClient;

enum class NetField { ip, netmask, gateway, dns1, dns2 };
inline constexpr int kNetFieldCount = 5;

enum class NetSaveResult {
    saved,
    invalid,  // an input error: nothing was sent
    failed,   // no reply, an HTTP error, a refusal or a reply that does not parse
    busy,     // a save was already running: ignored
};

struct NetSaveOutcome final {
    NetSaveResult result;
    QString message;        // the input error, or the failure's text
    QStringList warnings;   // the instrument's, after a save
};

class SettingNetworkForm final : public QObject {
    Q_OBJECT
public:
    // Static mode with `ipAddress` (the holder's) in the IP field, the rest empty.
    explicit SettingNetworkForm(const QString& ipAddress, QObject* parent = nullptr);

    // Four parts 0 to 255 without leading zeros, nothing around them.
    [[nodiscard]] static bool isValidIpv4(const QString& text);

    [[nodiscard]] NetConfigMode mode() const { return _mode; }
    [[nodiscard]] const QString& field(NetField field) const { return _fields[int(field)]; }
    [[nodiscard]] const std::optional<NetConfig>& loaded() const { return _loaded; }
    [[nodiscard]] bool saving() const { return _saving; }

    // Every change emits changed().
    void setMode(NetConfigMode mode);
    void setField(NetField field, const QString& text);

    // The write for the fields as they stand, or the first input error's text. The
    // fields are taken trimmed.
    [[nodiscard]] std::variant<SetNetConfigParams, QString> params() const;

    // Reads the configuration into the form. A failure is logged and leaves the form
    // as it was; its toast text ("failed" when it has none) is returned. Nothing is
    // touched when the form is gone by then.
    [[nodiscard]] QCoro::Task<std::optional<QString>> load(WyApiClient& api);
    // Trims the fields (written back), checks, writes. Never throws.
    [[nodiscard]] QCoro::Task<NetSaveOutcome> save(WyApiClient& api);

Q_SIGNALS:
    void changed();

private:
    void _setSaving(bool saving);

    NetConfigMode _mode = NetConfigMode::staticMode;
    std::array<QString, kNetFieldCount> _fields;
    std::optional<NetConfig> _loaded;
    bool _saving = false;
};

}  // namespace client
