/*
 * Runs the firmware page from the saved instrument to the restart question. initPage finds the
 * cloud device and its profile, subscribes to the status telemetry and loads the profile's
 * packages; chooseFirmware then marks one and startUpdate writes it into the device record. From
 * there handleOtaStatus follows the reports, with a stall timer that a report of a running update
 * starts again. The coroutines take a LifeGuard on the model and test it after an await before
 * they touch a member, while services are reached through references that do not depend on the
 * model.
 */
#include "view_models/ota/ota_update_model.h"

#include "base/async.h"
#include "base/l10n/gen/app_l10n.h"
#include "base/log.h"
#include "base/login_state.h"
#include "base/user_text.h"
#include "cloud/model/entity_id.h"
#include "cloud/model/ota_package_info.h"
#include "cloud/model/page_link.h"
#include "cloud/service/device_service.h"
#include "cloud/service/ota_package_service.h"
#include "cloud/service/telemetry_subscriber.h"
#include "cloud/thingsboard_client.h"
#include "instrument/rpc/wy_api_client.h"
#include "services/app_services.h"
#include "store/wy_device_repository.h"
#include "view_models/ota/ota_status.h"

#include <algorithm>
#include <cmath>

namespace client {
namespace {

using T = l10n::AppL10n;

// The profile id of a device record as the platform sends it, trimmed; empty when
// it names none.
QString profileIdOf(const Json& device)
{
    if (!device.is_object() || !device.contains("deviceProfileId") || !device["deviceProfileId"].is_object())
        return {};
    const Json& id = device["deviceProfileId"];
    return id.contains("id") && id["id"].is_string() ? qs(id["id"].get<std::string>()).trimmed() : QString();
}

const QList<cloud::TsValue>& valuesOf(const cloud::SubscriptionUpdate& update, const QString& key)
{
    // Static, so that a reference can be returned for an absent key as well. A list found in the
    // update is valid just as long as the update itself.
    static const QList<cloud::TsValue> none;
    for (const auto& [name, values] : update.data) {
        if (name == key)
            return values;
    }
    return none;
}

// {"entityType": "OTA_PACKAGE", "id": …}, as the platform writes its ids.
Json packageId(const QString& id)
{
    Json out = Json::object();
    out["entityType"] = str(cloud::toShortString(cloud::EntityType::OTA_PACKAGE));
    out["id"] = str(id);
    return out;
}

FirmwareOption optionOf(const cloud::OtaPackageInfo& package, QString id)
{
    FirmwareOption option{std::move(id), package.title.trimmed(), package.version.trimmed(), std::nullopt,
                          std::nullopt};
    if (package.checksumAlgorithm)
        option.checksumAlgorithm = cloud::toShortString(*package.checksumAlgorithm);
    // A blank checksum counts as none, so checksumLine shows its line for a package without one
    // instead of an empty value.
    if (package.checksum && !package.checksum->trimmed().isEmpty())
        option.checksum = package.checksum->trimmed();
    return option;
}

}  // namespace

QString FirmwareOption::checksumLine() const
{
    const T& t = T::of();
    if (!checksum)
        return t.otaNoChecksum();
    return t.otaChecksum(checksumAlgorithm.value_or(t.otaNoValue()), *checksum);
}

OtaUpdateModel::OtaUpdateModel(AppServices& services, QString instrumentId, QString deviceName,
                               QString currentFwVersion, QObject* parent)
    : QObject(parent),
      _services(services),
      _instrumentId(std::move(instrumentId)),
      _deviceName(std::move(deviceName)),
      _currentFwVersion(std::move(currentFwVersion)),
      _openingTime(services.clock().nowMs()),
      _stallTimer(services.clock())
{
}

OtaUpdateModel::~OtaUpdateModel()
{
    _unsubscribe();
}

const FirmwareOption* OtaUpdateModel::selectedFirmware() const
{
    // The pointer leads into _options and dangles once the list is replaced, so it must not be
    // kept across a reload. A chosen id that the present list lacks gives null.
    if (!_selectedId)
        return nullptr;
    for (const auto& option : _options) {
        if (option.id == *_selectedId)
            return &option;
    }
    return nullptr;
}

QString OtaUpdateModel::title() const
{
    const QString name = _deviceName.trimmed();
    return name.isEmpty() ? T::of().otaTitle() : T::of().otaTitleNamed(name);
}

QString OtaUpdateModel::currentVersionLine() const
{
    return T::of().otaCurrentVersion(_currentFwVersion.isEmpty() ? T::of().otaNoValue() : _currentFwVersion);
}

QString OtaUpdateModel::unavailableNote() const
{
    if (_available)
        return {};
    // initPage keeps the cloud id when just the login is missing and clears it when the saved
    // instrument has none; the two notes are told apart by that.
    return _cloudDeviceId ? T::of().otaLoginFirst() : T::of().otaNoCloudId();
}

QString OtaUpdateModel::statusLine() const
{
    const T& t = T::of();
    if (_stalled) {
        const qint64 ms = _services.network().get().otaStallTimeoutMs;
        // Rounded to whole minutes but at least 1: 90000 ms reads 2, and 20000 ms, which rounds to
        // 0, reads 1.
        return t.otaStalled(std::max<int>(1, static_cast<int>(std::lround(ms / 60000.0))));
    }
    const QString status = otaStatusText(_updateState);
    return _updateState == kFwDownloading ? t.otaStatusLineDownloading(status, _downloadProgress)
                                          : t.otaStatusLine(status);
}

QCoro::Task<> OtaUpdateModel::initPage()
{
    // Locals, not members, once an await has passed: the model may be gone.
    LifeGuard guard(this);
    AppServices& services = _services;
    const T& t = T::of();
    try {
        const auto saved = co_await services.deviceRepository().getSavedDeviceById(_instrumentId);
        const QString cloudId = saved && saved->entityUuid ? saved->entityUuid->trimmed() : QString();
        if (!guard)
            co_return;
        // Without a cloud id there is nothing to ask the platform for, so this ends before the
        // login is looked at.
        if (cloudId.isEmpty()) {
            _cloudDeviceId.reset();
            _deviceProfileId.reset();
            _available = false;
            _loading = false;
            Q_EMIT changed();
            co_return;
        }
        if (!services.login().value()) {
            // The id is stored although the page stays unavailable, because unavailableNote reads
            // it to ask for a login.
            _cloudDeviceId = cloudId;
            _deviceProfileId.reset();
            _available = false;
            _loading = false;
            Q_EMIT changed();
            co_return;
        }
        // Read as the platform sends it: a record without a profile is a missing
        // profile here, not an unreadable reply.
        const auto device = co_await services.cloud().getDeviceService().getDeviceJson(cloudId);
        if (!guard)
            co_return;
        const QString profileId = device ? profileIdOf(*device) : QString();
        if (device && !profileId.isEmpty()) {
            _cloudDeviceId = cloudId;
            _deviceProfileId = profileId;
            _available = true;
            // Subscribed before the packages load, so reports are followed during the paging and
            // go on even when the list cannot be read.
            _subscribeOtaStatus();
            // A try of its own: a list that fails to load is told as such and leaves the page
            // available, where the outer handler would make it unavailable.
            try {
                co_await _loadFirmwareList();
            } catch (const Cancelled&) {
                // Passed on ahead of the general handler, so that a cancelled wait is not told as
                // a failure.
                throw;
            } catch (const std::exception& e) {
                debugLog(QStringLiteral("加载 OTA 固件列表失败: ") + qs(e.what()));
                if (guard)
                    _tell(OtaNoticeKind::failure, failureText(t.otaLoadListFailed(), e));
            }
            // Needed again here, as the model may have gone during the list's awaits and both the
            // normal and the failed path arrive at this point.
            if (!guard)
                co_return;
            _loading = false;
            Q_EMIT changed();
            co_return;
        }
        _available = false;
        Q_EMIT changed();
        _loading = false;
        Q_EMIT changed();
    } catch (const Cancelled&) {
        throw;
    } catch (const std::exception& e) {
        debugLog(QStringLiteral("OTA 页面初始化失败: ") + qs(e.what()));
        if (!guard)
            co_return;
        _available = false;
        Q_EMIT changed();
        _tell(OtaNoticeKind::failure, failureText(t.otaLoadDataFailed(), e));
        _loading = false;
        Q_EMIT changed();
    }
}

QCoro::Task<> OtaUpdateModel::_loadFirmwareList()
{
    if (!_deviceProfileId || _deviceProfileId->isEmpty())
        co_return;
    LifeGuard guard(this);
    // A copy, because the loop uses it after awaits, when the member may have changed or gone.
    const QString profileId = *_deviceProfileId;
    cloud::OtaPackageService& packages = _services.cloud().getOtaPackageService();
    cloud::SortOrder newestFirst;
    newestFirst.property = QStringLiteral("createdTime");
    newestFirst.direction = cloud::Direction::DESC;
    cloud::PageLink link(kPageSize, 0, newestFirst);
    // Gathered in a local list and moved into _options after the last page, so a request that
    // fails half way leaves the former options whole and the page does not see a partial list.
    QList<FirmwareOption> options;
    // Goes on for as long as the platform reports a further page: 45 packages at kPageSize 20 take
    // three requests.
    for (;;) {
        const auto page = co_await packages.getOtaPackagesByDeviceProfileId(profileId, link);
        if (!guard)
            co_return;
        for (const auto& package : page.data) {
            const QString id = package.id ? package.id->id().trimmed() : QString();
            // A package without an id could not be assigned to the device, so it is left out of
            // the choice.
            if (!id.isEmpty())
                options.append(optionOf(package, id));
        }
        if (!page.hasNext)
            break;
        link = link.nextPageLink();
    }
    _options = std::move(options);
    Q_EMIT changed();
}

void OtaUpdateModel::_subscribeOtaStatus()
{
    if (!_cloudDeviceId || _cloudDeviceId->isEmpty())
        return;
    // Ends a former subscription first, so that two subscribers do not feed handleOtaStatus at
    // once.
    _unsubscribe();
    const QStringList keys{kFwStateKey, kFwProgressKey};
    _subscriber = cloud::TelemetrySubscriber::createEntityAttributesSubscription(
        QString::fromLatin1(cloud::kLatestTelemetry), cloud::DeviceId(*_cloudDeviceId), keys,
        _services.cloud().getTelemetryService());
    // The signals are connected before subscribe(), so nothing that it emits at once is missed.
    connect(_subscriber.get(), &cloud::TelemetrySubscriber::dataReceived, this,
            &OtaUpdateModel::handleOtaStatus);
    connect(_subscriber.get(), &cloud::TelemetrySubscriber::connectionFailed, this,
            [this](const QString& error) { _tell(OtaNoticeKind::failure, T::of().otaSubscribeFailed(error)); });
    connect(_subscriber.get(), &cloud::TelemetrySubscriber::reconnected, this,
            [this] { _tell(OtaNoticeKind::text, T::of().otaReconnected()); });
    _subscriber->subscribe();
}

void OtaUpdateModel::_unsubscribe()
{
    if (!_subscriber)
        return;
    // Disconnected before unsubscribing, so whatever the subscriber still emits while it ends does
    // not reach this model. The destructor relies on this order too.
    _subscriber->disconnect(this);
    _subscriber->unsubscribe();
    _subscriber.reset();
}

void OtaUpdateModel::handleOtaStatus(const cloud::SubscriptionUpdate& update)
{
    // An error code of 0 counts as no error, so such an update is applied like one without a code.
    if (update.errorCode && *update.errorCode != 0) {
        const QString message = update.errorMsg && !update.errorMsg->isEmpty() ? *update.errorMsg
                                                                                : QString::number(*update.errorCode);
        _tell(OtaNoticeKind::failure, T::of().otaSubscriptionFailed(message));
        return;
    }
    bool changedNow = false;
    const auto& progress = valuesOf(update, kFwProgressKey);
    if (!progress.isEmpty()) {
        // Reads the first value of the key and no later one; a key the update does not carry
        // leaves the former progress as it is.
        const int value = readDownloadProgress(progress.first().value);
        if (value != _downloadProgress) {
            _downloadProgress = value;
            changedNow = true;
        }
    }
    const auto& states = valuesOf(update, kFwStateKey);
    // Stays empty when the update carries no state. The stall and restart steps below depend on
    // that to tell a new state from the one remembered in _updateState.
    QString newState;
    qint64 stateTs = 0;
    if (!states.isEmpty()) {
        newState = states.first().value.value_or(QString()).trimmed();
        stateTs = states.first().ts;
        // An empty state does not overwrite the last known one, which the stall check below still
        // consults.
        if (!newState.isEmpty() && newState != _updateState) {
            _updateState = newState;
            changedNow = true;
        }
        const int percent = otaProgressPercent(newState);
        if (percent != _stateProgress) {
            _stateProgress = percent;
            changedNow = true;
        }
    }
    // An update with neither key is no sign of life from the instrument, so it neither clears the
    // stall nor touches the timer.
    if (!progress.isEmpty() || !states.isEmpty()) {
        // A late report takes the stalled line back, even when it repeats the known state and
        // progress.
        if (_stalled) {
            _stalled = false;
            changedNow = true;
        }
        // Any report restarts the stall time while an update runs; an end state stops it.
        if (!newState.isEmpty() && !isOtaRunning(newState))
            _stallTimer.stop();
        else if (_stallTimer.isActive() || isOtaRunning(_updateState))
            _restartStallTimer();
    }
    // One signal for the whole update, after its fields are set, so the page does not redraw with
    // a new progress beside an old state.
    if (changedNow)
        Q_EMIT changed();
    // Both times must be passed. With the page opened at 1000, an "UPDATED" stamped 900 belongs to
    // an earlier update and is ignored; one stamped 1500 asks, and the same report delivered again
    // does not, as 1500 is no longer later than _lastPromptedTs.
    if (newState == kFwUpdated && stateTs > _openingTime && stateTs > _lastPromptedTs) {
        // Noted before the signal, so the same report arriving while a slot still runs cannot ask
        // twice.
        _lastPromptedTs = stateTs;
        Q_EMIT restartAsked();
    }
}

void OtaUpdateModel::_restartStallTimer()
{
    // The timeout is read at every start, so a changed setting takes effect with the next report
    // and not in the middle of a wait.
    _stallTimer.start(_services.network().get().otaStallTimeoutMs, [this] {
        _stalled = true;
        Q_EMIT changed();
    }, false);
}

int OtaUpdateModel::pickerStartRow() const
{
    // No choice, a choice missing from the list and an empty list all end at row 0, so the caller
    // must not take 0 as proof that the row exists.
    for (int row = 0; row < _options.size(); ++row) {
        if (_selectedId && _options.at(row).id == *_selectedId)
            return row;
    }
    return 0;
}

bool OtaUpdateModel::chooseFirmware(int row)
{
    if (row < 0 || row >= _options.size())
        return false;
    _selectedId = _options.at(row).id;
    // The label is a copy of its own and stays readable when _options is replaced, unlike the
    // pointer from selectedFirmware.
    _selectedLabel = _options.at(row).label();
    Q_EMIT changed();
    return true;
}

QCoro::Task<> OtaUpdateModel::startUpdate()
{
    // _starting stays set through the pause and the save, so a second tap in that time does not
    // assign twice.
    if (_starting || !_cloudDeviceId || _cloudDeviceId->isEmpty() || !_selectedId)
        co_return;
    LifeGuard guard(this);
    // The services outlive the page; the save goes on after it closed.
    AppServices& services = _services;
    // Both ids are copied before the pause: choosing another package during it does not change
    // what is being assigned, and the save needs no member of a closed page.
    const QString cloudId = *_cloudDeviceId;
    const QString firmwareId = *_selectedId;
    const T& t = T::of();
    _starting = true;
    Q_EMIT changed();
    _tell(OtaNoticeKind::text, t.otaResetting());
    try {
        co_await services.clock().sleep(kAssignDelayMs);
        cloud::DeviceService& devices = services.cloud().getDeviceService();
        // Read after the pause and not before, because the whole record is written back and an
        // older copy could undo changes made meanwhile.
        std::optional<Json> device = co_await devices.getDeviceJson(cloudId);
        if (!device) {
            if (guard)
                _tell(OtaNoticeKind::failure, t.otaReadDeviceFailed());
        } else {
            // Every other field goes back as read: a typed record would drop the
            // ones this client does not know.
            (*device)["firmwareId"] = packageId(firmwareId);
            co_await devices.saveDeviceJson(std::move(*device));
            if (guard) {
                _tell(OtaNoticeKind::success, t.otaStarting());
                // The stall time starts with the save, not with the first report, so an instrument
                // that stays silent from the start is shown as stalled as well.
                _restartStallTimer();
            }
        }
    } catch (const Cancelled&) {
        throw;
    } catch (const std::exception& e) {
        debugLog(QStringLiteral("下发 OTA 升级失败: ") + qs(e.what()));
        if (guard)
            _tell(OtaNoticeKind::failure, failureText(t.otaStartFailed(), e));
    }
    if (!guard)
        co_return;
    _starting = false;
    Q_EMIT changed();
}

QCoro::Task<> OtaUpdateModel::sendRestartCommand()
{
    LifeGuard guard(this);
    const T& t = T::of();
    Json request = restartRequest();
    try {
        const HttpReply reply = co_await _services.instrument().postRpc(std::move(request));
        if (!guard)
            co_return;
        // A body that is not an object throws here and lands in the handler below, so an
        // unreadable answer is told as a failed send.
        const RestartAnswer answer = judgeRestartReply(reply.body);
        _tell(answer.accepted ? OtaNoticeKind::success : OtaNoticeKind::failure, answer.message);
    } catch (const Cancelled&) {
        throw;
    } catch (const std::exception& e) {
        if (guard)
            _tell(OtaNoticeKind::failure, failureText(t.otaSendFailed(), e));
    }
}

void OtaUpdateModel::_tell(OtaNoticeKind kind, const QString& text)
{
    Q_EMIT notice(OtaNotice{kind, text});
}

}  // namespace client
