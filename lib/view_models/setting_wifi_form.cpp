/*
 * Keeps the edited Wi-Fi fields beside the state last read and sends only their difference. load
 * and save both pass the instrument's reply to apply, which replaces fields and snapshot together,
 * so the next comparison starts from what the instrument reported. save trims the fields, lets
 * changes() check and compare them, then sends. Saving is refused as busy until a load has ended,
 * and as failed until one has succeeded.
 */
#include "view_models/setting_wifi_form.h"

#include "base/async.h"
#include "base/l10n/gen/app_l10n.h"
#include "base/log.h"
#include "instrument/rpc/common/api_error.h"
#include "instrument/rpc/common/api_exception.h"
#include "instrument/rpc/wy_api_client.h"

namespace client {
namespace {

// Returns the slot itself, not a copy, so apply and changes can write through it: client is wlan0,
// ap is wlan1.
std::optional<WifiConfig>& configOf(SetWifiConfig& config, WifiInterface which)
{
    return which == WifiInterface::client ? config.wlan0 : config.wlan1;
}

const std::optional<WifiConfig>& configOf(const SetWifiConfig& config, WifiInterface which)
{
    return which == WifiInterface::client ? config.wlan0 : config.wlan1;
}

QString sectionTitle(WifiInterface which)
{
    const l10n::AppL10n& t = l10n::AppL10n::of();
    return which == WifiInterface::client ? t.wifiClientMode() : t.wifiApMode();
}

// Only the members that differ from what the instrument reported; an empty field
// never counts as a change, and any typed password does.
std::optional<WifiConfig> changedConfig(const WifiInterfaceFields& fields, const std::optional<WifiConfig>& loaded)
{
    // Members left unset mean "no change". With "Lab" loaded and enabled, a field of " Lab " that
    // is still enabled and an empty password give none; typing "Lab2" gives a change holding only
    // the ssid.
    WifiConfig change;
    // A missing interface or missing enabled counts as off. apply fills the field by the same
    // rule, so an untouched switch never looks changed.
    const bool wasEnabled = loaded && loaded->enabled.value_or(false);
    if (fields.enabled != wasEnabled)
        change.enabled = fields.enabled;
    const QString ssid = fields.ssid.trimmed();
    if (!ssid.isEmpty() && ssid != (loaded ? loaded->ssid.value_or(QString()) : QString()))
        change.ssid = ssid;
    const QString password = fields.password.trimmed();
    if (!password.isEmpty())
        change.password = password;
    if (change == WifiConfig{})
        return std::nullopt;
    return change;
}

}  // namespace

SettingWifiForm::SettingWifiForm(QObject* parent) : QObject(parent) {}

const WifiInterfaceFields& SettingWifiForm::fields(WifiInterface which) const
{
    return which == WifiInterface::client ? _client : _ap;
}

WifiInterfaceFields& SettingWifiForm::_fields(WifiInterface which)
{
    return which == WifiInterface::client ? _client : _ap;
}

std::optional<WifiStatus> SettingWifiForm::status(WifiInterface which) const
{
    if (!_loaded)
        return std::nullopt;
    return which == WifiInterface::client ? _loaded->status.wlan0 : _loaded->status.wlan1;
}

void SettingWifiForm::setMaster(bool on)
{
    if (_master == on)
        return;
    _master = on;
    Q_EMIT changed();
}

void SettingWifiForm::setEnabled(WifiInterface which, bool on)
{
    bool& enabled = _fields(which).enabled;
    if (enabled == on)
        return;
    enabled = on;
    Q_EMIT changed();
}

void SettingWifiForm::setSsid(WifiInterface which, const QString& text)
{
    QString& ssid = _fields(which).ssid;
    if (ssid == text)
        return;
    ssid = text;
    Q_EMIT changed();
}

void SettingWifiForm::setPassword(WifiInterface which, const QString& text)
{
    QString& password = _fields(which).password;
    if (password == text)
        return;
    password = text;
    Q_EMIT changed();
}

void SettingWifiForm::apply(WifiInfo info)
{
    _master = info.wifi;
    for (WifiInterface which : {WifiInterface::client, WifiInterface::ap}) {
        std::optional<WifiConfig>& config = configOf(info.config, which);
        WifiInterfaceFields& fields = _fields(which);
        // An interface absent from the reply becomes off, with an empty ssid and no stored
        // password.
        fields.enabled = config && config->enabled.value_or(false);
        fields.ssid = config ? config->ssid.value_or(QString()) : QString();
        // Drops what the user typed, so a password just saved is not sent again by the next save.
        fields.password.clear();
        // Must be read before the reset below, which removes the password from `info`.
        fields.passwordStored = config && !config->password.value_or(QString()).isEmpty();
        if (config)
            config->password.reset();
    }
    // Moved last, because `config` in the loop refers into `info` and the passwords have to be
    // gone before it is kept.
    _loaded = std::move(info);
    Q_EMIT changed();
}

std::variant<std::optional<SetWifiParams>, QString> SettingWifiForm::changes() const
{
    if (!_loaded)
        return l10n::AppL10n::of().operationFailed();
    const l10n::AppL10n& t = l10n::AppL10n::of();
    for (WifiInterface which : {WifiInterface::client, WifiInterface::ap}) {
        const WifiInterfaceFields& f = fields(which);
        // An interface that is off skips these checks, but an edited ssid or password of it still
        // enters the change set below.
        if (!f.enabled)
            continue;
        if (f.ssid.trimmed().isEmpty())
            return t.wifiSsidEmpty(sectionTitle(which));
        // An empty field is fine when the instrument already holds a password; changedConfig then
        // leaves the password out.
        if (f.password.trimmed().isEmpty() && !f.passwordStored)
            return t.wifiPasswordEmpty(sectionTitle(which));
    }
    SetWifiParams params;
    if (_master != _loaded->wifi)
        params.wifi = _master;
    SetWifiConfig config;
    // Each interface is compared on its own: if only the ap ssid was edited, wlan1 carries that
    // ssid and wlan0 stays none.
    for (WifiInterface which : {WifiInterface::client, WifiInterface::ap})
        configOf(config, which) = changedConfig(fields(which), configOf(_loaded->config, which));
    if (config.wlan0 || config.wlan1)
        params.config = config;
    if (params == SetWifiParams{})
        return std::optional<SetWifiParams>();
    return std::optional<SetWifiParams>(params);
}

QCoro::Task<std::optional<QString>> SettingWifiForm::load(WyApiClient& api)
{
    const LifeGuard guard(this);
    std::optional<QString> failure;
    try {
        auto reading = api.getWifi();
        WifiInfo info = co_await std::move(reading);
        if (guard)
            apply(std::move(info));
    } catch (const std::exception& e) {
        debugLog(QStringLiteral("loadWifi error: ") + describeError(e));
        failure = panelErrorText(e, l10n::AppL10n::of().operationFailed());
    }
    if (guard) {
        // Cleared after a failure too, so a later save reports failed for the missing state
        // instead of busy. After a success this is the second changed(); the one from apply still
        // showed loading as true.
        _loading = false;
        Q_EMIT changed();
    }
    co_return failure;
}

// Goes through the setters, so changed() is emitted only for a field that trimming really altered.
void SettingWifiForm::_trimFields()
{
    for (WifiInterface which : {WifiInterface::client, WifiInterface::ap}) {
        const WifiInterfaceFields& f = fields(which);
        setSsid(which, f.ssid.trimmed());
        setPassword(which, f.password.trimmed());
    }
}

QCoro::Task<WifiSaveOutcome> SettingWifiForm::save(WyApiClient& api)
{
    if (_loading || _saving)
        co_return WifiSaveOutcome{WifiSaveResult::busy, QString()};
    if (!_loaded)
        co_return WifiSaveOutcome{WifiSaveResult::failed, l10n::AppL10n::of().operationFailed()};
    // Trimmed before the check, so the fields stay trimmed even when the save then ends as invalid
    // or unchanged.
    _trimFields();
    std::variant<std::optional<SetWifiParams>, QString> checked = changes();
    if (const auto* message = std::get_if<QString>(&checked))
        co_return WifiSaveOutcome{WifiSaveResult::invalid, *message};
    std::optional<SetWifiParams> params = std::get<std::optional<SetWifiParams>>(std::move(checked));
    if (!params)
        co_return WifiSaveOutcome{WifiSaveResult::unchanged, QString()};

    const LifeGuard guard(this);
    // Raised only once there is something to send; the early returns above never touch it.
    _saving = true;
    Q_EMIT changed();
    WifiSaveOutcome outcome{WifiSaveResult::saved, QString()};
    try {
        auto writing = api.setWifi(std::move(*params));
        WifiInfo info = co_await std::move(writing);
        // Skipped when the form is gone, yet the outcome still says saved. On an exception it is
        // not reached, so the typed fields remain for another try.
        if (guard)
            apply(std::move(info));
    } catch (const std::exception& e) {
        debugLog(QStringLiteral("setWifi error: ") + describeError(e));
        outcome = WifiSaveOutcome{WifiSaveResult::failed, panelErrorText(e, l10n::AppL10n::of().operationFailed())};
    }
    if (guard) {
        _saving = false;
        Q_EMIT changed();
    }
    co_return outcome;
}

}  // namespace client
