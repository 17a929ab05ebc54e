#pragma once

// The instrument's cloud connection form, widget-free: the working copy of its two
// MQTT links, read once per opening, the edits the sections hand it, the save of
// both links, the save indicator and the 10 s poll of the link state. UI thread only.
//
// Outside advanced mode only link 2 is edited, always as a standard MQTT link; link 1
// is written back as it was read. After a failed read nothing may be saved: the
// defaults shown would overwrite both links, the hidden one too.

#include "base/clock.h"
#include "base/network_settings.h"
#include "instrument/rpc/cloud_connection/cloud_connection_settings_model.h"

#include <QList>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace client {

class WyApiClient;

inline const QString kPlatformStdMqtt = QStringLiteral("StdMqtt");
inline const QString kPlatformTarvelin = QStringLiteral("Tarvelin");
inline const QString kTarvelinClientIdPrefix = QStringLiteral("tarvelin_");
inline constexpr qint64 kCloudStatusPollMs = 10000;
inline constexpr qint64 kDefaultMqttPort = 1883;
inline constexpr qint64 kDefaultKeepAliveSecs = 60;

// One of the maker's two brokers.
struct MakerEndpoint final {
    QString host;
    bool isNewPlatform = true;
    qint64 port = kDefaultMqttPort;

    bool operator==(const MakerEndpoint&) const = default;
};

// What the indicator shows, in this priority.
enum class CloudIndicator { saving, failed, changed, saved };

enum class CloudSaveResult {
    saved,
    failed,       // the write failed; saveError() says why
    refused,      // a changed link's port is out of range: nothing sent
    unavailable,  // nothing loaded, the read failed, or a save is running
};

// The port field's reading: a decimal integer with an optional sign, anything else 1883.
[[nodiscard]] qint64 parseMqttPort(const QString& text);
// The keep-alive field's reading: a decimal integer, anything else 60.
[[nodiscard]] qint64 parseKeepAliveSecs(const QString& text);

class CloudConnectionForm final : public QObject {
    Q_OBJECT
public:
    // Returns the new link, or nothing to keep it.
    using Edit = std::function<std::optional<CloudConnectionConfig>(const CloudConnectionConfig&)>;

    // `network` gives the maker's brokers at each use; `clock` drives the poll and the
    // maker client ids. All three outlive the form.
    CloudConnectionForm(WyApiClient& api, SharedNetworkSettings& network, Clock& clock, bool advanced,
                        QObject* parent = nullptr);

    [[nodiscard]] bool advanced() const { return _advanced; }
    [[nodiscard]] bool loading() const { return _loading; }
    [[nodiscard]] bool loadFailed() const { return _loadFailed; }
    [[nodiscard]] bool saving() const { return _saving; }
    [[nodiscard]] bool changed() const { return _changed; }
    [[nodiscard]] const std::optional<QString>& saveError() const { return _saveError; }
    [[nodiscard]] CloudIndicator indicator() const;
    [[nodiscard]] bool canSave() const { return _config && !_loadFailed && !_saving; }
    [[nodiscard]] bool polling() const { return _poll.isActive(); }

    [[nodiscard]] const std::optional<CloudConnectionSettingsModel>& config() const { return _config; }
    // Link 1 or 2 of the working copy; needs a configuration.
    [[nodiscard]] const CloudConnectionConfig& link(int index) const;
    [[nodiscard]] bool connected(int index) const { return index == 1 ? _connected1 : _connected2; }

    // The maker's brokers, new then old, from the settings of this moment.
    [[nodiscard]] QList<MakerEndpoint> endpoints() const;
    // "Old Platform" is chosen only for exactly its broker's host.
    [[nodiscard]] bool isOldPlatformHost(const QString& host) const;

    // Reads the configuration; the form's one load. Starts the poll after a success.
    [[nodiscard]] QCoro::Task<> load();
    // The one entry point of every edit; ignored without a configuration and for
    // link 1 outside advanced mode.
    void updateCloudConfig(int index, const Edit& edit);
    void updateLink(int index, const CloudConnectionConfig::Changes& changes);
    // The "Connect platform" choice; the maker platform resets the connection.
    void choosePlatform(int index, const QString& platform);
    // One of the maker's endpoints: host and port only.
    void chooseEndpoint(int index, bool newPlatform);

    // Writes both links, each complete. `refusal` gets the input error's text.
    [[nodiscard]] QCoro::Task<CloudSaveResult> save(QString* refusal = nullptr);

Q_SIGNALS:
    // The configuration, a flag or the link state changed.
    void changedState();

private:
    void _tick();
    [[nodiscard]] QCoro::Task<> _readStatus();
    [[nodiscard]] std::optional<QString> _portRefusal() const;

    WyApiClient& _api;
    SharedNetworkSettings& _network;
    Clock& _clock;
    bool _advanced;
    std::optional<CloudConnectionSettingsModel> _config;
    std::optional<CloudConnectionSettingsModel> _read;  // as loaded, for what changed
    bool _loading = true;
    bool _loadStarted = false;
    bool _loadFailed = false;
    bool _connected1 = false;
    bool _connected2 = false;
    bool _saving = false;
    bool _changed = false;
    std::optional<QString> _saveError;
    bool _statusOutstanding = false;
    Timer _poll;
};

}  // namespace client
