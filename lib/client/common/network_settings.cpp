/*
 * Moves the network settings between their record and the preference store. Loading starts from a
 * record that holds the built-in defaults and overwrites a field only when the stored value passes
 * that field's check, so one bad entry costs one field and not the load. Saving writes the current
 * values, defaults among them, so a default changed later does not reach a store saved before. The
 * two methods are tied by the key names alone, which have to be changed in both.
 */
#include "client/common/network_settings.h"

#include <QSettings>

namespace client {
namespace {

// T comes from the fallback. The conversion test compares types, not contents: text from an INI
// file can be read as a bool, with "false" and "0" giving false.
template <typename T>
T valueOr(const QSettings& s, const char* key, T fallback)
{
    const QVariant v = s.value(QLatin1String(key));
    if (!v.isValid() || !v.canConvert<T>())
        return fallback;
    return v.value<T>();
}

// Reads through int so that the range is checked before narrowing: a stored 70000 is refused,
// where a straight cast to quint16 would give 4464. A missing key fails toInt and so yields the
// fallback too.
quint16 portOr(const QSettings& s, const char* key, quint16 fallback)
{
    bool ok = false;
    const int port = s.value(QLatin1String(key)).toInt(&ok);
    return ok && port > 0 && port < 65536 ? static_cast<quint16>(port) : fallback;
}

QString hostOr(const QSettings& s, const char* key, const QString& fallback)
{
    const QString value = s.value(QLatin1String(key)).toString().trimmed();
    return value.isEmpty() ? fallback : value;
}

int positiveOr(const QSettings& s, const char* key, int fallback)
{
    bool ok = false;
    const int v = s.value(QLatin1String(key)).toInt(&ok);
    return ok && v > 0 ? v : fallback;
}

}  // namespace

NetworkSettings NetworkSettings::load(const QSettings& s)
{
    NetworkSettings n;
    n.hotspotHost = hostOr(s, "network/hotspotHost", n.hotspotHost);
    n.hotspotPort = portOr(s, "network/hotspotPort", n.hotspotPort);
    n.hotspotProbeEnabled = valueOr(s, "network/hotspotProbeEnabled", n.hotspotProbeEnabled);
    // Text without a scheme, such as myserver/api, is a valid QUrl made of a path alone, so the
    // host is checked as well.
    const QUrl base(valueOr(s, "network/platformBaseUrl", n.platformBaseUrl.toString()));
    if (base.isValid() && !base.host().isEmpty())
        n.platformBaseUrl = base;
    // QHostAddress parses numeric addresses and looks nothing up, so a host name gives a null
    // address and the default stays.
    const QHostAddress group(valueOr(s, "network/mdnsGroup", n.mdnsGroup.toString()));
    if (!group.isNull())
        n.mdnsGroup = group;
    n.mdnsPort = portOr(s, "network/mdnsPort", n.mdnsPort);
    n.mdnsEnabled = valueOr(s, "network/mdnsEnabled", n.mdnsEnabled);
    n.newPlatformBrokerHost = hostOr(s, "network/newPlatformBrokerHost", n.newPlatformBrokerHost);
    n.newPlatformBrokerPort = portOr(s, "network/newPlatformBrokerPort", n.newPlatformBrokerPort);
    n.oldPlatformBrokerHost = hostOr(s, "network/oldPlatformBrokerHost", n.oldPlatformBrokerHost);
    n.oldPlatformBrokerPort = portOr(s, "network/oldPlatformBrokerPort", n.oldPlatformBrokerPort);
    n.cloudRequestTimeoutMs = positiveOr(s, "network/cloudRequestTimeoutMs", n.cloudRequestTimeoutMs);
    n.instrumentRequestTimeoutMs = positiveOr(s, "network/instrumentRequestTimeoutMs", n.instrumentRequestTimeoutMs);
    n.connectTimeoutMs = positiveOr(s, "network/connectTimeoutMs", n.connectTimeoutMs);
    return n;
}

// Nothing is checked on the way out: a port of 0 is written as it is, and load then replaces it
// with the default.
void NetworkSettings::save(QSettings& s) const
{
    s.setValue(QStringLiteral("network/hotspotHost"), hotspotHost);
    s.setValue(QStringLiteral("network/hotspotPort"), hotspotPort);
    s.setValue(QStringLiteral("network/hotspotProbeEnabled"), hotspotProbeEnabled);
    s.setValue(QStringLiteral("network/platformBaseUrl"), platformBaseUrl.toString());
    s.setValue(QStringLiteral("network/mdnsGroup"), mdnsGroup.toString());
    s.setValue(QStringLiteral("network/mdnsPort"), mdnsPort);
    s.setValue(QStringLiteral("network/mdnsEnabled"), mdnsEnabled);
    s.setValue(QStringLiteral("network/newPlatformBrokerHost"), newPlatformBrokerHost);
    s.setValue(QStringLiteral("network/newPlatformBrokerPort"), newPlatformBrokerPort);
    s.setValue(QStringLiteral("network/oldPlatformBrokerHost"), oldPlatformBrokerHost);
    s.setValue(QStringLiteral("network/oldPlatformBrokerPort"), oldPlatformBrokerPort);
    s.setValue(QStringLiteral("network/cloudRequestTimeoutMs"), cloudRequestTimeoutMs);
    s.setValue(QStringLiteral("network/instrumentRequestTimeoutMs"), instrumentRequestTimeoutMs);
    s.setValue(QStringLiteral("network/connectTimeoutMs"), connectTimeoutMs);
}

}  // namespace client
