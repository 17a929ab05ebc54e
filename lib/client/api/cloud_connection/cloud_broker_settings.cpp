/*
 * Fills in two broker addresses from the preferences, each host and port on its own, starting from
 * the struct's default values, so one bad key costs only its own value.
 */
#include "client/api/cloud_connection/cloud_broker_settings.h"

#include <QSettings>

namespace client {
namespace {

QString hostOr(const QSettings& s, const char* key, const QString& fallback)
{
    const QString value = s.value(QLatin1String(key)).toString().trimmed();
    return value.isEmpty() ? fallback : value;
}

quint16 portOr(const QSettings& s, const char* key, quint16 fallback)
{
    bool ok = false;
    const int port = s.value(QLatin1String(key)).toInt(&ok);
    // On text that is no number ok stays false. The range is tested before the cast, which would
    // turn 65536 into port 0.
    return ok && port > 0 && port < 65536 ? static_cast<quint16>(port) : fallback;
}

}  // namespace

CloudBrokerSettings CloudBrokerSettings::load(const QSettings& s)
{
    CloudBrokerSettings b;
    b.newPlatformHost = hostOr(s, "network/newPlatformBrokerHost", b.newPlatformHost);
    b.newPlatformPort = portOr(s, "network/newPlatformBrokerPort", b.newPlatformPort);
    b.oldPlatformHost = hostOr(s, "network/oldPlatformBrokerHost", b.oldPlatformHost);
    b.oldPlatformPort = portOr(s, "network/oldPlatformBrokerPort", b.oldPlatformPort);
    return b;
}

}  // namespace client
