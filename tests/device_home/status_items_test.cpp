// The status, signal, connection and cloud-link display items as the app bar and
// the settings tab pick them.

#include "support/english_texts.h"
#include "view_models/connection_status.h"
#include "view_models/device_status_view_model.h"
#include "view_models/setting_options.h"

#include <gtest/gtest.h>

namespace {

using client::CloudIcon;
using client::CloudLinkPoll;
using client::SettingEntry;
using client::StatusColor;
using client::WebSocketPhase;
using client::WebsocketConnectStatus;
using client::WyDeviceStatus;

// Calls the view-model functions that turn device state into display items and compares the items
// with hand-written ones; no window or device is involved. Plain tests cover fixed lists and
// language changes, while the SignalLevel, CloudLink and SettingEntries suites each feed a table
// of row structs through one TEST_P body. A missing attribute set or reading is passed as an empty
// optional, and the tests state what is shown for it. Expected texts are English unless a test
// first makes a ScopedLanguage, so that object has to exist before the item is fetched.
TEST(StatusItems, EachStatusFindsItsOwnItemInListOrder)
{
    const QList<client::StatusItem> list = client::getStatusList();
    // Fatal, because the loop below indexes the list up to 4 and would read past the end of a
    // shorter one.
    ASSERT_EQ(list.size(), 5);
    const QList<WyDeviceStatus> order{WyDeviceStatus::idle, WyDeviceStatus::initializing, WyDeviceStatus::testing,
                                      WyDeviceStatus::measuring, WyDeviceStatus::accuracyCalibration};
    const QStringList labels{"Idle", "Initializing", "Testing", "Measuring", "Calibrating"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(list[i].status, order[i]);
        // Looking an item up by its status must give the same item as its place in the list, so
        // the two ways in cannot drift apart.
        EXPECT_EQ(client::findStatusItem(order[i]), list[i]);
        EXPECT_EQ(list[i].label, labels[i]);
    }
    EXPECT_EQ(client::findStatusItem(WyDeviceStatus::measuring).color, StatusColor::green);
}

TEST(StatusItems, NoAttributesShowIdle)
{
    // With no attributes there is no status to look up, and the result falls back to the idle
    // item.
    EXPECT_EQ(client::statusItemOf(std::nullopt).status, WyDeviceStatus::idle);
    client::WyDeviceAttribute measuring;
    measuring.wyDeviceStatus = WyDeviceStatus::measuring;
    EXPECT_EQ(client::statusItemOf(measuring).label, QStringLiteral("Measuring"));
}

TEST(StatusItems, LabelsFollowTheLanguageAtEachCall)
{
    {
        // Items are fetched under Russian here and under Hong Kong Chinese below, in one process.
        // A table whose labels were filled once, on first use, would fail the second check.
        support::ScopedLanguage ru(l10n::Language::ru_RU);
        EXPECT_EQ(client::findStatusItem(WyDeviceStatus::testing).label, QStringLiteral("Отладка"));
        EXPECT_EQ(client::getSignalQualityList().at(2).label, QStringLiteral("Качество сигнала 4G - высокое"));
    }
    support::ScopedLanguage hk(l10n::Language::zh_HK);
    EXPECT_EQ(client::findStatusItem(WyDeviceStatus::idle).label, QStringLiteral("空閒"));
}

// A signal text as the attribute set carries it, with the index of the expected item in
// getSignalQualityList(), or nullopt when no item is to be shown.
struct SignalCase {
    const char* text;
    std::optional<int> level;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SignalCase. The suite has no name generator, so its cases are told apart by this printed text;
// the quotes keep the empty one visible.
void PrintTo(const SignalCase& row, std::ostream* os) { *os << '"' << row.text << '"'; }

class SignalLevel : public testing::TestWithParam<SignalCase> {};

TEST_P(SignalLevel, DividesBy34AndClamps)
{
    client::WyDeviceAttribute attribute;
    attribute.signalQuality = QString::fromLatin1(GetParam().text);
    const auto item = client::signalQualityItemOf(attribute);
    // Fatal, so that the level dereferenced below is known to hold a value whenever the item does.
    ASSERT_EQ(item.has_value(), GetParam().level.has_value());
    if (item)
        EXPECT_EQ(*item, client::getSignalQualityList().at(*GetParam().level));
}

// The steps start at 34 and 68: 33 / 34 gives 0, 67 / 34 gives 1 and 68 / 34 gives 2. 250 / 34 is
// 7 and is held at 2, the top index, while -5 ends at 0. Empty text, letters and a decimal such as
// 50.5 give no item, not level 0.
INSTANTIATE_TEST_SUITE_P(Texts, SignalLevel,
                         testing::Values(SignalCase{"0", 0}, SignalCase{"33", 0}, SignalCase{"34", 1},
                                         SignalCase{"67", 1}, SignalCase{"68", 2}, SignalCase{"100", 2},
                                         SignalCase{"250", 2}, SignalCase{"-5", 0}, SignalCase{"", std::nullopt},
                                         SignalCase{"abc", std::nullopt}, SignalCase{"50.5", std::nullopt}));

TEST(SignalLevelWithoutAttributes, ShowsNoSignal)
{
    EXPECT_FALSE(client::signalQualityItemOf(std::nullopt).has_value());
}

TEST(ConnectionStatusItems, PhaseTableAndTooltips)
{
    struct Row {
        WebSocketPhase phase;
        client::ConnectionIcon icon;
        StatusColor color;
        const char* label;
    };
    const Row rows[] = {
        {WebSocketPhase::connecting, client::ConnectionIcon::circlingArrows, StatusColor::amber, "Connecting to device"},
        {WebSocketPhase::connected, client::ConnectionIcon::chainLink, StatusColor::green, "Connected to device"},
        {WebSocketPhase::disconnected, client::ConnectionIcon::brokenChain, StatusColor::grey,
         "Unable to connect to device"},
        {WebSocketPhase::error, client::ConnectionIcon::exclamation, StatusColor::red, "Error"},
    };
    for (const Row& row : rows) {
        // The second field of the state stays empty here, so the phase alone decides icon, colour
        // and label.
        const auto status = client::ConnectionStatus::fromState({row.phase, std::nullopt});
        EXPECT_EQ(status.icon, row.icon);
        EXPECT_EQ(status.color, row.color);
        EXPECT_EQ(status.label, QString::fromLatin1(row.label));
    }
    const client::WebSocketState connecting{WebSocketPhase::connecting, std::nullopt};
    // The tooltip is the phase label followed by the transport in brackets. The two are
    // independent inputs, so a connecting phase can stand beside a transport that is not
    // connected.
    EXPECT_EQ(client::connectionTooltip(connecting, WebsocketConnectStatus::disconnected),
              QStringLiteral("Connecting to device (Not Connected)"));
    const client::WebSocketState connected{WebSocketPhase::connected, std::nullopt};
    EXPECT_EQ(client::connectionTooltip(connected, WebsocketConnectStatus::platform),
              QStringLiteral("Connected to device (Cloud Platform)"));
    support::ScopedLanguage zh(l10n::Language::zh_CN);
    // In Chinese the status line takes full-width brackets with no space, whereas the tooltip
    // below keeps the space and the ASCII brackets for the same state.
    EXPECT_EQ(client::connectionStatusLine(connected, WebsocketConnectStatus::device),
              QStringLiteral("已连接设备（本地网络）"));
    EXPECT_EQ(client::connectionTooltip(connected, WebsocketConnectStatus::device), QStringLiteral("已连接设备 (本地网络)"));
}

struct CloudCase {
    const char* name;
    WebsocketConnectStatus transport;
    // Filled by position: the answers for two links, empty until read, then whether a poll is
    // running, then whether the last one failed.
    CloudLinkPoll poll;
    CloudIcon icon;
    StatusColor color;
    const char* text;
};

class CloudLink : public testing::TestWithParam<CloudCase> {};

// The rules are tried in order. No transport gives Unknown even with both links up, and the
// platform transport gives Connected whatever the poll says. On the device transport a link that
// is up wins over one that is down, and a failed refresh adds a suffix to the last known answer.
TEST_P(CloudLink, FirstMatchingRowApplies)
{
    const auto item = client::cloudLinkItem(GetParam().transport, GetParam().poll);
    EXPECT_EQ(item.text, QString::fromUtf8(GetParam().text));
    EXPECT_EQ(item.icon, GetParam().icon);
    EXPECT_EQ(item.color, GetParam().color);
}

// The transport for which the poll decides the item.
constexpr auto kDevice = WebsocketConnectStatus::device;

// A running poll shows Loading just while neither link has been read: {nullopt, nullopt, true,
// true} is amber, but {false, false, true, true} stays red with the failure suffix. An empty poll
// on the device transport counts as Disconnected, not Unknown.
INSTANTIATE_TEST_SUITE_P(
    Rows, CloudLink,
    testing::Values(
        CloudCase{"noTransport", WebsocketConnectStatus::disconnected, {true, true}, CloudIcon::plain, StatusColor::grey,
                  "Cloud: Unknown"},
        CloudCase{"platformNeverRead", WebsocketConnectStatus::platform, {}, CloudIcon::tick, StatusColor::green,
                  "Cloud: Connected"},
        CloudCase{"platformSaysDown", WebsocketConnectStatus::platform, {false, false, false, true}, CloudIcon::tick,
                  StatusColor::green, "Cloud: Connected"},
        CloudCase{"firstPollRunning", kDevice, {std::nullopt, std::nullopt, true, true}, CloudIcon::circlingArrows,
                  StatusColor::amber, "Cloud: Loading"},
        CloudCase{"firstPollFailed", kDevice, {std::nullopt, std::nullopt, false, true}, CloudIcon::plain,
                  StatusColor::grey, "Cloud: Unknown (failed to load)"},
        CloudCase{"secondLinkUp", kDevice, {false, true}, CloudIcon::tick, StatusColor::green, "Cloud: Connected"},
        CloudCase{"upThenRefreshFailed", kDevice, {false, true, false, true}, CloudIcon::tick, StatusColor::green,
                  "Cloud: Connected (refresh failed)"},
        CloudCase{"bothDown", kDevice, {false, false}, CloudIcon::crossedOut, StatusColor::red,
                  "Cloud: Disconnected"},
        CloudCase{"downThenRefreshFailedWhilePolling", kDevice, {false, false, true, true}, CloudIcon::crossedOut,
                  StatusColor::red, "Cloud: Disconnected (refresh failed)"},
        CloudCase{"beforeAnyPoll", kDevice, {}, CloudIcon::crossedOut, StatusColor::red, "Cloud: Disconnected"}),
    [](const testing::TestParamInfo<CloudCase>& info) { return std::string(info.param.name); });

TEST(CloudLinkSuffix, UsesFullWidthBracketsInChinese)
{
    support::ScopedLanguage zh(l10n::Language::zh_CN);
    // One link up is enough for Connected although the other was never read.
    EXPECT_EQ(client::cloudLinkItem(kDevice, {true, std::nullopt, false, true}).text,
              QStringLiteral("云连接：已连接（刷新失败）"));
}

struct EntriesCase {
    const char* name;
    // In order: the model text, whether there is a cloud id, whether the user is logged in, and
    // whether advanced mode is on.
    client::SettingConditions conditions;
    // Here firmwareUpgrade also stands for fusion, which appears together with it.
    QList<SettingEntry> added;  // beyond the entries always shown
};

class SettingEntries : public testing::TestWithParam<EntriesCase> {};

// The expected list is built in display order, with the optional entries inserted at their places,
// because the final comparison covers order as well as content.
TEST_P(SettingEntries, ShowTheEntriesWhoseConditionsHold)
{
    QList<SettingEntry> expected{SettingEntry::deviceInfo,  SettingEntry::targetManagement,
                                 SettingEntry::parameterConfig, SettingEntry::fillLight,
                                 SettingEntry::batteryManagement, SettingEntry::image,
                                 SettingEntry::measurement, SettingEntry::timed,
                                 SettingEntry::stop,        SettingEntry::restart,
                                 SettingEntry::shutdown,    SettingEntry::ethernetConfig};
    const auto& added = GetParam().added;
    if (added.contains(SettingEntry::wifiSettings))
        expected << SettingEntry::wifiSettings;
    expected << SettingEntry::timeAndRegion;
    if (added.contains(SettingEntry::firmwareUpgrade))
        expected << SettingEntry::firmwareUpgrade << SettingEntry::fusion;
    expected << SettingEntry::cloudConnection;
    if (added.contains(SettingEntry::factoryConfig))
        expected << SettingEntry::factoryConfig;
    EXPECT_EQ(client::visibleSettingEntries(GetParam().conditions), expected);
}

// The Wi-Fi entry follows the model in either letter case: T8D, T8DN and t8d-mini get it, T8L, M7
// and an empty model do not. Firmware upgrade needs both a cloud id and a login, so the two M7
// rows with one of them add nothing. In the last row Wi-Fi comes from the T8D model and
// factoryConfig from advanced mode.
INSTANTIATE_TEST_SUITE_P(
    Conditions, SettingEntries,
    testing::Values(
        EntriesCase{"noAttributes", {"", false, false, false}, {}},
        EntriesCase{"t8l", {"T8L", true, true, false}, {SettingEntry::firmwareUpgrade}},
        EntriesCase{"t8dMiniLowerCase", {"t8d-mini", false, false, false}, {SettingEntry::wifiSettings}},
        EntriesCase{"t8dn", {"T8DN", false, false, false}, {SettingEntry::wifiSettings}},
        EntriesCase{"loggedInWithoutCloudId", {"M7", false, true, false}, {}},
        EntriesCase{"cloudIdLoggedOut", {"M7", true, false, false}, {}},
        EntriesCase{"advanced", {"T8D", false, false, true}, {SettingEntry::wifiSettings, SettingEntry::factoryConfig}}),
    [](const testing::TestParamInfo<EntriesCase>& info) { return std::string(info.param.name); });

TEST(SettingEntryKeys, OnlyTheSubPagesHaveKeys)
{
    // The keys are texts of their own and differ from the enumerator names, so they cannot be
    // derived from them. An entry without a sub-page, such as restart below, gives an empty
    // optional.
    EXPECT_EQ(client::settingEntryKey(SettingEntry::targetManagement), QStringLiteral("targetManage"));
    EXPECT_EQ(client::settingEntryKey(SettingEntry::image), QStringLiteral("viewImage"));
    EXPECT_EQ(client::settingEntryKey(SettingEntry::firmwareUpgrade), QStringLiteral("otaUpdate"));
    EXPECT_EQ(client::settingEntryKey(SettingEntry::fusion), QStringLiteral("fusionManage"));
    EXPECT_FALSE(client::settingEntryKey(SettingEntry::restart).has_value());
}

}  // namespace
