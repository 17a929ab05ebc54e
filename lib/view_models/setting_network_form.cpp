/*
 * Holds the Ethernet settings as text while they are edited and turns them into one write request.
 * load() replaces mode and fields with what the instrument reports and keeps that configuration,
 * whose interface name params() reuses later. save() trims the fields, has params() check them,
 * and sends only when that gives a request instead of a message. Both coroutines can resume after
 * the form is destroyed, so they test a LifeGuard before they touch members again.
 */
#include "view_models/setting_network_form.h"

#include "base/async.h"
#include "base/l10n/gen/app_l10n.h"
#include "base/log.h"
#include "instrument/rpc/common/api_error.h"
#include "instrument/rpc/common/api_exception.h"
#include "instrument/rpc/wy_api_client.h"

#include <QRegularExpression>

namespace client {
namespace {

QString label(NetField field)
{
    const l10n::AppL10n& t = l10n::AppL10n::of();
    switch (field) {
    case NetField::ip:
        return t.netIpAddress();
    case NetField::netmask:
        return t.netMask();
    case NetField::gateway:
        return t.netGateway();
    case NetField::dns1:
        return t.netDns1();
    case NetField::dns2:
        return t.netDns2();
    }
    // Reached only for a value outside the enumeration; without a default case, a compiler can
    // warn when a new field has no label.
    return QString();
}

// An empty DNS field becomes an absent value, so the request does not carry an empty string as an
// address.
std::optional<QString> unlessEmpty(const QString& text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

}  // namespace

SettingNetworkForm::SettingNetworkForm(const QString& ipAddress, QObject* parent) : QObject(parent)
{
    // The enumerator's value is the array index, so NetField must keep counting from 0 and
    // kNetFieldCount must grow with it.
    _fields[int(NetField::ip)] = ipAddress;
}

bool SettingNetworkForm::isValidIpv4(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral(
        R"(^((25[0-5]|2[0-4]\d|1\d{2}|[1-9]?\d)\.){3}(25[0-5]|2[0-4]\d|1\d{2}|[1-9]?\d)$)"));
    // "$" alone would also take a text ending in a line break.
    return !text.contains(QLatin1Char('\n')) && pattern.match(text).hasMatch();
}

void SettingNetworkForm::setMode(NetConfigMode mode)
{
    if (_mode == mode)
        return;
    _mode = mode;
    Q_EMIT changed();
}

void SettingNetworkForm::setField(NetField field, const QString& text)
{
    QString& value = _fields[int(field)];
    if (value == text)
        return;
    value = text;
    Q_EMIT changed();
}

std::variant<SetNetConfigParams, QString> SettingNetworkForm::params() const
{
    // The method is const and checks trimmed copies; the fields themselves stay as typed until
    // save() writes them back.
    std::array<QString, kNetFieldCount> v;
    for (int i = 0; i < kNetFieldCount; ++i)
        v[i] = _fields[i].trimmed();

    SetNetConfigParams params;
    params.interface = _loaded ? _loaded->interface : QStringLiteral("eth0");
    params.mode = _mode;
    // DHCP returns before the checks, so a half-typed static address neither blocks the switch nor
    // is sent.
    if (_mode == NetConfigMode::dhcp)
        return params;

    const l10n::AppL10n& t = l10n::AppL10n::of();
    // Missing values are looked for before malformed ones: with a bad IP address and an empty
    // gateway, the gateway is reported.
    for (NetField required : {NetField::ip, NetField::netmask, NetField::gateway}) {
        if (v[int(required)].isEmpty())
            return t.netFieldEmpty(label(required));
    }
    // Only the two DNS fields can still be empty here, and they may be.
    for (int i = 0; i < kNetFieldCount; ++i) {
        if (!v[i].isEmpty() && !isValidIpv4(v[i]))
            return t.netFieldInvalid(label(NetField(i)));
    }
    params.address = v[int(NetField::ip)];
    params.netmask = v[int(NetField::netmask)];
    params.gateway = v[int(NetField::gateway)];
    params.dns1 = unlessEmpty(v[int(NetField::dns1)]);
    params.dns2 = unlessEmpty(v[int(NetField::dns2)]);
    return params;
}

QCoro::Task<std::optional<QString>> SettingNetworkForm::load(WyApiClient& api)
{
    const LifeGuard guard(this);
    try {
        auto reading = api.getNetConfig();
        const GetNetConfigResponse reply = co_await std::move(reading);
        if (!guard)
            co_return std::nullopt;
        const NetConfig& config = reply.data.config;
        _loaded = config;
        _mode = config.mode;
        // A value the instrument leaves out clears its field, so no older text stays beside the
        // new configuration.
        _fields[int(NetField::ip)] = config.address.value_or(QString());
        _fields[int(NetField::netmask)] = config.netmask.value_or(QString());
        _fields[int(NetField::gateway)] = config.gateway.value_or(QString());
        _fields[int(NetField::dns1)] = config.dns1.value_or(QString());
        _fields[int(NetField::dns2)] = config.dns2.value_or(QString());
        // The members are assigned directly, not through the setters, so listeners get one signal
        // once the whole configuration is in place.
        Q_EMIT changed();
        co_return std::nullopt;
    } catch (const std::exception& e) {
        debugLog(QStringLiteral("loadNetConfig error: ") + describeError(e));
        co_return panelErrorText(e, l10n::AppL10n::of().operationFailed());
    }
}

QCoro::Task<NetSaveOutcome> SettingNetworkForm::save(WyApiClient& api)
{
    if (_saving)
        co_return NetSaveOutcome{NetSaveResult::busy, QString(), {}};
    // Done before the check, so the panel shows the text that was judged even when the outcome is
    // invalid.
    for (int i = 0; i < kNetFieldCount; ++i)
        setField(NetField(i), _fields[i].trimmed());
    std::variant<SetNetConfigParams, QString> checked = params();
    if (const auto* message = std::get_if<QString>(&checked))
        co_return NetSaveOutcome{NetSaveResult::invalid, *message, {}};

    const LifeGuard guard(this);
    // Set only after the check, so an input error returns without ever marking the form as saving.
    _setSaving(true);
    NetSaveOutcome outcome{NetSaveResult::saved, QString(), {}};
    try {
        auto writing = api.setNetConfig(std::get<SetNetConfigParams>(std::move(checked)));
        const SetNetConfigResponse reply = co_await std::move(writing);
        outcome.warnings = reply.data.warnings;
    } catch (const std::exception& e) {
        debugLog(QStringLiteral("setNetConfig error: ") + describeError(e));
        outcome = NetSaveOutcome{NetSaveResult::failed, panelErrorText(e, l10n::AppL10n::of().operationFailed()), {}};
    }
    // The outcome is a local and is returned either way; only the flag needs a living form.
    if (guard)
        _setSaving(false);
    co_return outcome;
}

void SettingNetworkForm::_setSaving(bool saving)
{
    if (_saving == saving)
        return;
    _saving = saving;
    Q_EMIT changed();
}

}  // namespace client
