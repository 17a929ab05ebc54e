/*
 * Checks that network settings and string preferences survive storage in an INI file, and that bad
 * stored values fall back to defaults. The network record is read and written through the
 * QSettings that a PreferenceStore hands out, while the shared record adds change signals on top.
 * Persistence is tested by opening a second store on the same path and comparing what it reads
 * with what the first one was given.
 */
#include "base/network_settings.h"
#include "base/preference_store.h"

#include "support/temp_roots.h"
#include "support/test_services.h"

#include <QFile>
#include <QSettings>

#include <gtest/gtest.h>

namespace {

TEST(NetworkSettingsTest, DefaultsWhenNothingStoredAndRoundTrip)
{
    support::TempPreferences prefs;
    const auto defaults = client::NetworkSettings::load(prefs.store->settings());
    // The literals below pin the defaults themselves; this comparison alone would still pass if a
    // default changed.
    EXPECT_EQ(defaults, client::NetworkSettings{});
    EXPECT_EQ(defaults.hotspotHost, QStringLiteral("192.168.6.1"));
    EXPECT_EQ(defaults.hotspotPort, 9999);
    EXPECT_EQ(defaults.mdnsGroup.toString(), QStringLiteral("224.0.0.251"));

    client::NetworkSettings local;
    local.hotspotHost = QStringLiteral("127.0.0.1");
    local.hotspotPort = 18080;
    local.platformBaseUrl = QUrl(QStringLiteral("http://127.0.0.1:9000"));
    local.mdnsEnabled = false;
    local.instrumentRequestTimeoutMs = 500;
    local.save(prefs.store->settings());
    // The host and port differ from the defaults checked above, so a save or load that skipped
    // either would bring the default back and break the equality.
    EXPECT_EQ(client::NetworkSettings::load(prefs.store->settings()), local);
}

TEST(NetworkSettingsTest, UnreadableValuesKeepDefaults)
{
    support::TempPreferences prefs;
    auto& s = prefs.store->settings();
    s.setValue(QStringLiteral("network/hotspotPort"), QStringLiteral("not a port"));
    s.setValue(QStringLiteral("network/mdnsGroup"), QStringLiteral("nowhere"));
    s.setValue(QStringLiteral("network/platformBaseUrl"), QStringLiteral("::"));
    // Unlike the text values above, -1 does convert to a number, so load has to check the range as
    // well as the conversion.
    s.setValue(QStringLiteral("network/cloudRequestTimeoutMs"), -1);
    EXPECT_EQ(client::NetworkSettings::load(s), client::NetworkSettings{});
}

TEST(SharedSettingsTest, ReadersSeeEditsAndHearOnlyRealChanges)
{
    client::SharedNetworkSettings shared;
    int changes = 0;
    QObject::connect(&shared, &client::SettingsNotifier::changed, [&] { ++changes; });
    // The reference is taken before the edit and read after it: set must change the record in
    // place, so that holders of the reference see 250 without calling get again.
    const client::NetworkSettings& seen = shared.get();

    client::NetworkSettings edited = shared.get();
    edited.connectTimeoutMs = 250;
    shared.set(edited);
    // An equal record must not emit changed, so the second call leaves the count at 1.
    shared.set(edited);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(seen.connectTimeoutMs, 250);
}

// The services load the record from the preference file once, and every edit is in
// the file at once, for the next run.
TEST(SharedSettingsTest, TheServicesLoadTheFileAndSaveEveryEditBack)
{
    support::TestServices services;
    {
        // Leaving the inner scope destroys this QSettings, which writes its pending change to the
        // file before the services are first used below.
        QSettings file(services.preferencePath(), QSettings::IniFormat);
        file.setValue(QStringLiteral("network/hotspotPort"), 18080);
    }
    // Only the port is in the file, so the other fields must keep their loopback values.
    client::NetworkSettings expected = support::loopbackNetworkSettings();
    expected.hotspotPort = 18080;
    EXPECT_EQ(services->network().get(), expected);

    client::NetworkSettings edited = services->network().get();
    edited.hotspotHost = QStringLiteral("127.0.0.7");
    edited.connectTimeoutMs = 250;
    services->network().set(edited);
    // Nothing calls save between set and this reopening; set alone has to store the edit.
    client::PreferenceStore reopened(services.preferencePath());
    EXPECT_EQ(client::NetworkSettings::load(reopened.settings()), edited);
}

TEST(PreferenceStoreTest, KeysStayFlatAndSurviveReopen)
{
    support::TempPreferences prefs;
    ASSERT_TRUE(prefs.store->setString(QStringLiteral("app-config"), QStringLiteral(R"({"a":1})")));
    // QSettings takes a slash as a group separator. The key must still come back whole, and its
    // first part "a" must not show up as a key.
    ASSERT_TRUE(prefs.store->setString(QStringLiteral("a/b"), QStringLiteral("slash")));
    client::PreferenceStore reopened(prefs.filePath());
    EXPECT_EQ(reopened.getString(QStringLiteral("app-config")), QStringLiteral(R"({"a":1})"));
    EXPECT_EQ(reopened.getString(QStringLiteral("a/b")), QStringLiteral("slash"));
    EXPECT_FALSE(reopened.getString(QStringLiteral("a")));
    ASSERT_TRUE(reopened.remove(QStringLiteral("a/b")));
    EXPECT_FALSE(reopened.contains(QStringLiteral("a/b")));
}

TEST(PreferenceStoreTest, WriteFailureIsReported)
{
    // On Linux, directories cannot be created under /proc, whatever the user's rights, so this
    // write is bound to fail.
    client::PreferenceStore store(QStringLiteral("/proc/quorvane-cannot-write/prefs.ini"));
    EXPECT_FALSE(store.setString(QStringLiteral("tos"), QStringLiteral("x")));
}

}  // namespace
