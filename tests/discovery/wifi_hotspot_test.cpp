/*
 * Checks how Wi-Fi scan results become discovered instruments. The first suite tests the step from
 * network name to id alone. The others run a WifiHotspot on a fake scanner: they set the scanner's
 * answers, await the start, deliver access points by hand, then look at the emitted lists, the log
 * and the scanner's counters. Each deviceLists signal adds one entry to emitted, so its size
 * counts emissions, not instruments.
 */
#include "services/device_discovery/wifi_hotspot.h"
#include "support/await.h"
#include "support/fake_wifi_scanner.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

namespace {

using client::CanStartScan;
using client::WifiAccessPoint;
using support::await;

struct SsidCase {
    const char* name;
    const char* ssid;
    const char* id;  // "" for no instrument
};

class HotspotSsid : public testing::TestWithParam<SsidCase> {};

TEST_P(HotspotSsid, GivesTheIdAfterTheLastDash)
{
    // Qt treats a null and an empty QString as equal, so either one passes for a name without an
    // instrument.
    EXPECT_EQ(client::hotspotDeviceId(QString::fromUtf8(GetParam().ssid)), QString::fromUtf8(GetParam().id));
}

// An id is the part after the last dash, made of ASCII capitals and digits: ZQN-M7-site-2-AB12
// gives AB12, while ZQN-AB12- leaves an empty part and so no id. The Ä row matters because Unicode
// counts that letter as a capital too. The first field becomes part of the test name, so it must
// be unique and without spaces or dashes.
INSTANTIATE_TEST_SUITE_P(
    Names, HotspotSsid,
    testing::Values(SsidCase{"Plain", "ZQN-WY01A", "WY01A"}, SsidCase{"FurtherParts", "ZQN-M7-site-2-AB12", "AB12"},
                    SsidCase{"DigitsOnly", "ZQN-0042", "0042"}, SsidCase{"LowerCaseInId", "ZQN-Ab12", ""},
                    SsidCase{"OtherCharacter", "ZQN-AB_12", ""}, SsidCase{"EndsInDash", "ZQN-AB12-", ""},
                    SsidCase{"PrefixOnly", "ZQN-", ""}, SsidCase{"PrefixInOtherCase", "zqn-AB12", ""},
                    SsidCase{"NotAHotspot", "Office-AB12", ""}, SsidCase{"NonAsciiLetter", "ZQN-ÄB12", ""}),
    [](const auto& info) { return std::string(info.param.name); });

class Hotspot : public testing::Test {
protected:
    Hotspot()
    {
        QObject::connect(&source, &client::DiscoveryService::deviceLists,
                         [this](const QList<client::DiscoveredDevice>& list) { emitted.append(list); });
    }

    // The points differ only in their SSID; the second field is the same for each.
    static QList<WifiAccessPoint> points(std::initializer_list<const char*> ssids)
    {
        QList<WifiAccessPoint> out;
        for (const char* ssid : ssids)
            out.append(WifiAccessPoint{QString::fromUtf8(ssid), QStringLiteral("00:11:22:33:44:55")});
        return out;
    }

    [[nodiscard]] QStringList emittedIds(qsizetype index) const
    {
        QStringList ids;
        for (const auto& device : emitted.at(index))
            ids << device.id;
        return ids;
    }

    support::LogCapture logs;
    support::FakeWifiScanner scanner;
    // Declared after the scanner it is built on, so it is destroyed first.
    client::WifiHotspot source{scanner};
    QList<QList<client::DiscoveredDevice>> emitted;
};

TEST_F(Hotspot, StartAsksLetsTheScannerAskTheUserAndRequestsOneScan)
{
    await(source.start());
    EXPECT_EQ(scanner.checks, 1);
    EXPECT_TRUE(scanner.askedPermissions);
    EXPECT_EQ(scanner.scans, 1);

    // Four points give one emission of two ids, in scan order. Office lacks the prefix; ZQN-bad
    // has it, but its lower-case id is rejected and the name logged.
    scanner.deliver(points({"Office", "ZQN-M7-AB12", "ZQN-bad", "ZQN-CD34"}));
    ASSERT_EQ(emitted.size(), 1);
    EXPECT_EQ(emittedIds(0), (QStringList{"AB12", "CD34"}));
    const client::DiscoveredDevice& found = emitted[0][0];
    // The network name yields nothing but the id, so the other fields must stay unset rather than
    // be guessed.
    EXPECT_FALSE(found.name || found.ipAddress || found.port || found.model || found.entityUuid);
    EXPECT_TRUE(logs.contains("ZQN hotspot: ssid=ZQN-bad"));

    // Every later result is handled too, until stop.
    scanner.deliver(points({"ZQN-EF56"}));
    // The delivery after this must add nothing: emitted stays at two, and the scanner has no
    // listener left.
    await(source.stop());
    scanner.deliver(points({"ZQN-GH78"}));
    ASSERT_EQ(emitted.size(), 2);
    EXPECT_EQ(emittedIds(1), QStringList{"EF56"});
    EXPECT_FALSE(scanner.hasListeners());
}

TEST_F(Hotspot, ResultsWithoutAnInstrumentEmitNothing)
{
    await(source.start());
    scanner.deliver(points({"Office", "Cafe"}));
    EXPECT_TRUE(logs.contains("no ZQN- hotspot found"));
    // Both names carry the prefix but no valid id, so the list comes out empty and is not emitted.
    scanner.deliver(points({"ZQN-lower", "ZQN-"}));
    EXPECT_TRUE(emitted.isEmpty());
}

struct RefusalCase {
    const char* name;
    CanStartScan answer;
    bool failCheck;
    const char* logged;
};

// Hotspot already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class HotspotRefusal : public Hotspot, public testing::WithParamInterface<RefusalCase> {};

TEST_P(HotspotRefusal, AnyAnswerButYesEndsTheStartLogged)
{
    // Set before the start, which is when the check is made. In the CheckThrows row the answer is
    // yes, so only the exception can be what ends the start.
    scanner.answer = GetParam().answer;
    scanner.failCheck = GetParam().failCheck;
    // Returns normally even when the check throws: the failure ends inside the start and shows
    // only in the log.
    await(source.start());
    EXPECT_EQ(scanner.scans, 0);
    EXPECT_FALSE(scanner.hasListeners());
    EXPECT_TRUE(logs.contains(QString::fromUtf8(GetParam().logged))) << logs.joined().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Answers, HotspotRefusal,
    testing::Values(RefusalCase{"NotSupported", CanStartScan::notSupported, false, "CanStartScan.notSupported"},
                    RefusalCase{"Denied", CanStartScan::noLocationPermissionDenied, false,
                                "CanStartScan.noLocationPermissionDenied"},
                    RefusalCase{"ServiceOff", CanStartScan::noLocationServiceDisabled, false,
                                "CanStartScan.noLocationServiceDisabled"},
                    RefusalCase{"CheckThrows", CanStartScan::yes, true, "scan wifi failed: no Wi-Fi interface"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Hotspot, ARefusedScanIsLoggedAndTheSubscriptionStays)
{
    // Here the check says yes and only the scan request is turned down, so unlike the refusals
    // above the source keeps listening and handles results that come anyway.
    scanner.acceptScan = false;
    await(source.start());
    EXPECT_TRUE(logs.contains("wifi hotspot startScan failed"));
    scanner.deliver(points({"ZQN-AB12"}));
    EXPECT_EQ(emitted.size(), 1);
}

TEST_F(Hotspot, NothingIsEmittedAfterDispose)
{
    await(source.start());
    // Called without a stop, so dispose alone has to keep the next delivery from being emitted.
    source.dispose();
    scanner.deliver(points({"ZQN-AB12"}));
    EXPECT_TRUE(emitted.isEmpty());
}

}  // namespace
