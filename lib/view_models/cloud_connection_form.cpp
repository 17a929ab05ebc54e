/*
 * Keeps a working copy of the two links beside the copy first read, so a save can tell which link
 * was edited. A single load fills both copies and, on success, starts a poll that refreshes only
 * the connection flags. Edits pass through one function that swaps in a changed link and marks the
 * form as changed, and a save sends both links after checking the ports of the edited ones. The
 * coroutines test a life guard after each await, before they touch a member, since the form may be
 * gone by then.
 */
#include "view_models/cloud_connection_form.h"

#include "base/async.h"
#include "base/l10n/gen/app_l10n.h"
#include "base/log.h"
#include "base/user_text.h"
#include "instrument/rpc/common/api_error.h"
#include "instrument/rpc/wy_api_client.h"

#include <QRegularExpression>

namespace client {
namespace {

// The pattern runs before the conversion because toLongLong would also accept surrounding blanks:
// " 8883" is refused here. Digits too large for 64 bits pass the pattern but fail the conversion,
// so they give nothing as well.
std::optional<qint64> decimal(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral(R"(\A[+-]?[0-9]+\z)"));
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

}  // namespace

// The range is not checked here: "70000" comes back as 70000 and is refused by _portRefusal when
// its link is saved.
qint64 parseMqttPort(const QString& text)
{
    return decimal(text).value_or(kDefaultMqttPort);
}

qint64 parseKeepAliveSecs(const QString& text)
{
    return decimal(text).value_or(kDefaultKeepAliveSecs);
}

CloudConnectionForm::CloudConnectionForm(WyApiClient& api, SharedNetworkSettings& network, Clock& clock, bool advanced,
                                         QObject* parent)
    : QObject(parent), _api(api), _network(network), _clock(clock), _advanced(advanced), _poll(clock)
{
}

// The order matters because the flags overlap: an earlier error is cleared only by a successful
// save, so it is still set while a retry runs, and it hides later edits.
CloudIndicator CloudConnectionForm::indicator() const
{
    if (_saving)
        return CloudIndicator::saving;
    if (_saveError)
        return CloudIndicator::failed;
    if (_changed)
        return CloudIndicator::changed;
    return CloudIndicator::saved;
}

// Any index other than 1 means link 2. The reference points into the working copy, so its content
// follows the next edit.
const CloudConnectionConfig& CloudConnectionForm::link(int index) const
{
    return index == 1 ? _config->cloud1 : _config->cloud2;
}

// The new broker must stay first: choosePlatform takes the front entry.
QList<MakerEndpoint> CloudConnectionForm::endpoints() const
{
    const NetworkSettings& n = _network.get();
    return {MakerEndpoint{n.newPlatformBrokerHost, true, n.newPlatformBrokerPort},
            MakerEndpoint{n.oldPlatformBrokerHost, false, n.oldPlatformBrokerPort}};
}

bool CloudConnectionForm::isOldPlatformHost(const QString& host) const
{
    return host == _network.get().oldPlatformBrokerHost;
}

QCoro::Task<> CloudConnectionForm::load()
{
    if (_loadStarted)
        co_return;
    // Set before the first await, so a second call during the read returns at once. It is never
    // reset: a failed read is not repeated by this form.
    _loadStarted = true;
    const LifeGuard guard(this);
    std::optional<CloudConnectionSettingsModel> read;
    QString failure;
    try {
        auto reading = _api.getCloudConfig();
        read = co_await std::move(reading);
    } catch (const std::exception& e) {
        failure = cloudErrorText(e);
    }
    if (!guard)
        co_return;
    if (read) {
        debugLog(QStringLiteral("云配置数据: "), read->toJson());
        // Done before both copies are taken, so forcing the standard platform does not make link 2
        // look edited in _portRefusal.
        if (!_advanced) {
            CloudConnectionConfig::Changes standard;
            standard.platformConnect = kPlatformStdMqtt;
            read->cloud2 = read->cloud2.copyWith(standard);
        }
        _config = read;
        _read = read;
        // An answer without a status object counts as both links down.
        _connected1 = read->cloudConnectStatus && read->cloudConnectStatus->cloud1;
        _connected2 = read->cloudConnectStatus && read->cloudConnectStatus->cloud2;
        _poll.start(kCloudStatusPollMs, [this] { _tick(); }, true);
    } else {
        debugLog(QStringLiteral("加载云配置失败: ") + failure);
        // Gives the page something to show. _read stays empty, and _loadFailed keeps save() from
        // ever reaching the comparison with it.
        _config = CloudConnectionSettingsModel::defaults(_api.newPlatformBrokerHost());
        _loadFailed = true;
    }
    _loading = false;
    Q_EMIT changedState();
}

void CloudConnectionForm::_tick()
{
    // One read at a time: a tick while one is outstanding is skipped.
    if (_statusOutstanding)
        return;
    launch(_readStatus(), QStringLiteral("CloudConnectionForm.readStatus"));
}

QCoro::Task<> CloudConnectionForm::_readStatus()
{
    const LifeGuard guard(this);
    _statusOutstanding = true;
    std::optional<CloudConnectionStatus> status;
    QString failure;
    try {
        auto reading = _api.getCloudStatus();
        status = co_await std::move(reading);
    } catch (const Cancelled&) {
        // A cancelled read leaves as an exception instead of being logged as a failed one.
        throw;
    } catch (const std::exception& e) {
        failure = cloudErrorText(e);
    }
    if (!guard)
        co_return;
    _statusOutstanding = false;
    // After a failed read the last known flags stay in place, and the next tick may try again.
    if (!status) {
        debugLog(QStringLiteral("获取云连接状态失败: ") + failure);
        co_return;
    }
    // Signals only on a real change, so a poll that finds the same state causes no refresh.
    if (status->cloud1 != _connected1 || status->cloud2 != _connected2) {
        _connected1 = status->cloud1;
        _connected2 = status->cloud2;
        Q_EMIT changedState();
    }
    debugLog(QStringLiteral("更新云连接状态成功"));
}

void CloudConnectionForm::updateCloudConfig(int index, const Edit& edit)
{
    if (!_config || (index == 1 && !_advanced))
        return;
    std::optional<CloudConnectionConfig> next = edit(link(index));
    if (next) {
        CloudConnectionSettingsModel::Changes changes;
        (index == 1 ? changes.cloud1 : changes.cloud2) = std::move(*next);
        _config = _config->copyWith(changes);
    }
    // Reached even when the edit returned nothing: the link is kept, yet the form counts as
    // changed.
    _changed = true;
    Q_EMIT changedState();
}

void CloudConnectionForm::updateLink(int index, const CloudConnectionConfig::Changes& changes)
{
    // Capturing by reference is enough, as the edit runs before updateCloudConfig returns.
    updateCloudConfig(index, [&changes](const CloudConnectionConfig& current) { return current.copyWith(changes); });
}

// Other platforms change only the platform name and keep host, login and encryption. All values go
// in as one edit, so listeners get a single signal and never see a half-switched link.
void CloudConnectionForm::choosePlatform(int index, const QString& platform)
{
    CloudConnectionConfig::Changes changes;
    changes.platformConnect = platform;
    if (platform == kPlatformTarvelin) {
        const MakerEndpoint maker = endpoints().front();
        changes.host = maker.host;
        changes.port = maker.port;
        // The time makes a fresh id at each choice: at 1700000000000 ms the prefix is followed by
        // exactly those digits.
        changes.clientId = kTarvelinClientIdPrefix + QString::number(_clock.nowMs());
        changes.username = QString();
        changes.password = QString();
        changes.sslEnabled = false;
    }
    updateLink(index, changes);
}

void CloudConnectionForm::chooseEndpoint(int index, bool newPlatform)
{
    for (const MakerEndpoint& endpoint : endpoints()) {
        if (endpoint.isNewPlatform != newPlatform)
            continue;
        CloudConnectionConfig::Changes changes;
        changes.host = endpoint.host;
        changes.port = endpoint.port;
        updateLink(index, changes);
        return;
    }
}

// Needs _read, so save() asks canSave() first. An unedited link is skipped: if link 1 was read
// with port 0, link 2 can still be saved, but changing just the host of link 1 then brings a
// refusal. The comparison is with the loaded values, not with those last saved.
std::optional<QString> CloudConnectionForm::_portRefusal() const
{
    for (int index : {1, 2}) {
        const CloudConnectionConfig& now = link(index);
        const CloudConnectionConfig& before = index == 1 ? _read->cloud1 : _read->cloud2;
        if (now != before && (now.port < 1 || now.port > 65535))
            return l10n::AppL10n::of().cloudFormPortRange();
    }
    return std::nullopt;
}

QCoro::Task<CloudSaveResult> CloudConnectionForm::save(QString* refusal)
{
    if (!canSave())
        co_return CloudSaveResult::unavailable;
    // Checked before _saving is set, so a refusal leaves the form's state as it was. The text is
    // written before any await.
    if (const std::optional<QString> message = _portRefusal()) {
        if (refusal)
            *refusal = *message;
        co_return CloudSaveResult::refused;
    }
    const LifeGuard guard(this);
    _saving = true;
    Q_EMIT changedState();
    CloudConnectionSettingsUpdate update{_config->cloud1, _config->cloud2};
    std::optional<HttpReply> reply;
    QString failure;
    QString shown;
    try {
        auto writing = _api.setCloudConfig(std::move(update));
        reply = co_await std::move(writing);
    } catch (const std::exception& e) {
        // Two texts from one exception: the first goes to the log, the second to the user through
        // saveError().
        failure = cloudErrorText(e);
        shown = userText(e);
    }
    // The outcome is still reported from locals when the form is gone, but no member is touched
    // and no signal sent.
    if (!guard)
        co_return reply ? CloudSaveResult::saved : CloudSaveResult::failed;
    _saving = false;
    if (reply) {
        debugLog(QStringLiteral("保存云配置成功: "), *reply);
        _changed = false;
        _saveError.reset();
    } else {
        debugLog(QStringLiteral("保存云配置失败: ") + failure);
        // _changed stays set, so the edits still count as unsaved after a failed write.
        _saveError = shown;
    }
    Q_EMIT changedState();
    co_return reply ? CloudSaveResult::saved : CloudSaveResult::failed;
}

}  // namespace client
