/*
 * Seeds a temporary preference file with loopback settings, then assembles the services over the
 * fakes when a test first asks for them. What a test changes in between, in the file or the
 * fields, is what the services start with.
 */
#include "support/test_services.h"

#include <QSettings>

namespace support {

client::NetworkSettings loopbackNetworkSettings()
{
    client::NetworkSettings settings;
    settings.hotspotHost = QStringLiteral("127.0.0.1");
    settings.hotspotProbeEnabled = false;
    settings.platformBaseUrl = QUrl(QStringLiteral("http://127.0.0.1:9"));
    settings.mdnsEnabled = false;
    // Even if a test turns discovery on, its queries stay on loopback.
    settings.mdnsGroup = QHostAddress(QHostAddress::LocalHost);
    settings.mdnsListenPort = 0;
    settings.newPlatformBrokerHost = QStringLiteral("127.0.0.1");
    settings.oldPlatformBrokerHost = QStringLiteral("127.0.0.1");
    return settings;
}

TestServices::TestServices(QLocale systemLocale) : _systemLocale(std::move(systemLocale))
{
    QSettings file(preferencePath(), QSettings::IniFormat);
    // The QSettings object ends with this constructor, which writes the file out before a test
    // edits it.
    loopbackNetworkSettings().save(file);
}

TestServices::~TestServices() = default;

QString TestServices::preferencePath() const
{
    return client::PreferenceStore::pathIn(_temp.roots);
}

client::AppServices& TestServices::build()
{
    // Options are read on the first call only; setting otherLogin or cloudLogin afterwards changes
    // nothing.
    if (!_services) {
        client::AppServicesOptions options;
        options.roots = _temp.roots;
        options.systemLocale = _systemLocale;
        options.secureStore = &secure;
        options.clock = &clock;
        options.monitor = &monitor;
        options.urlLauncher = &urlLauncher;
        options.mediaPlayers = &mediaPlayers;
        options.nativeData = otherNativeData ? otherNativeData : &nativeData;
        options.wifiScanner = &wifiScanner;
        // cloudLogin wins: with it set, null is passed even if otherLogin is given.
        options.login = cloudLogin ? nullptr : otherLogin ? otherLogin : &login;
        _services = std::make_unique<client::AppServices>(std::move(options));
    }
    return *_services;
}

}  // namespace support
