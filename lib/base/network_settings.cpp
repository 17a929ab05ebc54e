/*
 * Ties each preference key to one field of the settings record through a table of rows, each with
 * a reader and a writer. load() and save() pass on the same table, so a setting needs one row to
 * be both read and written. A reader checks the stored value first and leaves the field as it was
 * when the check fails, which is how defaults survive bad input.
 */
#include "base/network_settings.h"

#include <QSettings>

namespace client {
namespace {

using Row = SettingRow<NetworkSettings>;

// The lambdas capture the member pointer by value, so the row stays usable after this function
// returns; the other row builders do the same.
Row hostRow(const char* key, QString NetworkSettings::*member)
{
    return {key,
            [member](NetworkSettings& s, const QVariant& v) {
                // " host " is stored as "host"; a text of blanks only is empty after trimming and
                // changes nothing.
                const QString host = v.toString().trimmed();
                if (!host.isEmpty())
                    s.*member = host;
            },
            [member](const NetworkSettings& s) { return QVariant(s.*member); }};
}

Row portRow(const char* key, quint16 NetworkSettings::*member)
{
    return {key,
            [member](NetworkSettings& s, const QVariant& v) {
                bool ok = false;
                const int port = v.toInt(&ok);
                // The range is checked on the int, before the cast: 65537 would otherwise wrap to
                // port 1. Port 0 is refused too.
                if (ok && port > 0 && port < 65536)
                    s.*member = static_cast<quint16>(port);
            },
            [member](const NetworkSettings& s) { return QVariant(s.*member); }};
}

Row flagRow(const char* key, bool NetworkSettings::*member)
{
    return {key,
            [member](NetworkSettings& s, const QVariant& v) {
                if (v.canConvert<bool>())
                    s.*member = v.toBool();
            },
            [member](const NetworkSettings& s) { return QVariant(s.*member); }};
}

Row durationRow(const char* key, int NetworkSettings::*member)
{
    return {key,
            [member](NetworkSettings& s, const QVariant& v) {
                bool ok = false;
                const int ms = v.toInt(&ok);
                // Zero, negative numbers and texts that are not whole numbers, such as "30s", are
                // refused, so a duration read here is at least 1 ms.
                if (ok && ms > 0)
                    s.*member = ms;
            },
            [member](const NetworkSettings& s) { return QVariant(s.*member); }};
}

}  // namespace

const SettingTable<NetworkSettings>& NetworkSettings::keys()
{
    // Built once, on the first call, and kept until the program ends, so callers may hold the
    // reference. The key texts are what preference files contain: after a renaming, a value saved
    // under the old key is no longer found.
    static const SettingTable<NetworkSettings> table = {
        hostRow("network/hotspotHost", &NetworkSettings::hotspotHost),
        portRow("network/hotspotPort", &NetworkSettings::hotspotPort),
        flagRow("network/hotspotProbeEnabled", &NetworkSettings::hotspotProbeEnabled),
        portRow("network/syncPort", &NetworkSettings::syncPort),
        {"network/platformBaseUrl",
         [](NetworkSettings& s, const QVariant& v) {
             const QUrl base(v.toString());
             // A host is required because an address typed without its scheme still parses as a
             // valid URL, but as a bare path with no host.
             if (base.isValid() && !base.host().isEmpty())
                 s.platformBaseUrl = base;
         },
         [](const NetworkSettings& s) { return QVariant(s.platformBaseUrl.toString()); }},
        {"network/mdnsGroup",
         [](NetworkSettings& s, const QVariant& v) {
             const QHostAddress group(v.toString());
             // Only a literal IP address passes; a host name gives a null address, as nothing is
             // looked up here.
             if (!group.isNull())
                 s.mdnsGroup = group;
         },
         [](const NetworkSettings& s) { return QVariant(s.mdnsGroup.toString()); }},
        portRow("network/mdnsPort", &NetworkSettings::mdnsPort),
        flagRow("network/mdnsEnabled", &NetworkSettings::mdnsEnabled),
        {"network/mdnsListenPort",
         [](NetworkSettings& s, const QVariant& v) {
             bool ok = false;
             const int port = v.toInt(&ok);
             // Not a portRow, because 0 is a meaningful value for this port and must be accepted.
             if (ok && port >= 0 && port < 65536)
                 s.mdnsListenPort = static_cast<quint16>(port);
         },
         [](const NetworkSettings& s) { return QVariant(s.mdnsListenPort); }},
        {"network/mdnsInterfaces",
         [](NetworkSettings& s, const QVariant& v) {
             // Blank names are dropped and the others trimmed: {" eth0 ", ""} becomes {"eth0"}.
             // The result is assigned even when empty, since an empty list is itself a setting.
             QStringList names;
             for (const QString& name : v.toStringList()) {
                 if (!name.trimmed().isEmpty())
                     names << name.trimmed();
             }
             s.mdnsInterfaces = names;
         },
         [](const NetworkSettings& s) { return QVariant(s.mdnsInterfaces); }},
        durationRow("network/mdnsLookupWindowMs", &NetworkSettings::mdnsLookupWindowMs),
        durationRow("network/discoveryProbeTimeoutMs", &NetworkSettings::discoveryProbeTimeoutMs),
        hostRow("network/newPlatformBrokerHost", &NetworkSettings::newPlatformBrokerHost),
        portRow("network/newPlatformBrokerPort", &NetworkSettings::newPlatformBrokerPort),
        hostRow("network/oldPlatformBrokerHost", &NetworkSettings::oldPlatformBrokerHost),
        portRow("network/oldPlatformBrokerPort", &NetworkSettings::oldPlatformBrokerPort),
        durationRow("network/cloudRequestTimeoutMs", &NetworkSettings::cloudRequestTimeoutMs),
        durationRow("network/instrumentRequestTimeoutMs", &NetworkSettings::instrumentRequestTimeoutMs),
        durationRow("network/connectTimeoutMs", &NetworkSettings::connectTimeoutMs),
        durationRow("network/otaStallTimeoutMs", &NetworkSettings::otaStallTimeoutMs),
    };
    return table;
}

NetworkSettings NetworkSettings::load(const QSettings& settings)
{
    return loadSettings(keys(), settings);
}

void NetworkSettings::save(QSettings& settings) const
{
    saveSettings(keys(), *this, settings);
}

}  // namespace client
