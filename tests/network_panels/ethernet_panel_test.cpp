// The Ethernet panel: the address check, what Confirm sends for each mode and
// field set, and how loads and saves end.

#include "panel_fixture.h"

#include "support/fake_clock.h"
#include "ui/components/toast.h"

#include <array>
#include <optional>

namespace networktest {
namespace {

using client::SettingNetworkForm;

// Tests the Ethernet settings panel from the text in its fields to the params that reach a fake
// instrument. The address check is tested alone first. A table then opens the panel, picks a mode,
// types, confirms, and compares either the one setNetConfig call or the error toast. The last
// tests follow single loads and saves through a held reply, failures, warnings and a call that
// gets no answer. Replies arrive through the event loop, so the tests wait for conditions and
// advance the fake clock where time has to pass.
struct Ipv4Case {
    const char* name;
    const char* text;
    bool valid;
};

class Ipv4Check : public testing::TestWithParam<Ipv4Case> {};

TEST_P(Ipv4Check, MatchesFourPartsWithoutLeadingZeros)
{
    EXPECT_EQ(SettingNetworkForm::isValidIpv4(QString::fromUtf8(GetParam().text)), GetParam().valid);
}

// A lone 0 is a valid part, but 001 and 01 are not, although their values are in range.
// TrailingLineBreak guards against a pattern whose end anchor also matches before a final line
// break, and FullWidthDigit against a check that takes any Unicode digit.
INSTANTIATE_TEST_SUITE_P(Addresses, Ipv4Check,
                         testing::Values(Ipv4Case{"AllZero", "0.0.0.0", true},
                                         Ipv4Case{"Broadcast", "255.255.255.255", true},
                                         Ipv4Case{"Usual", "192.168.1.100", true},
                                         Ipv4Case{"LeadingZero", "192.168.001.1", false},
                                         Ipv4Case{"SingleLeadingZero", "01.2.3.4", false},
                                         Ipv4Case{"ThreeParts", "1.2.3", false},
                                         Ipv4Case{"FiveParts", "1.2.3.4.5", false},
                                         Ipv4Case{"PartOver255", "192.168.1.256", false},
                                         Ipv4Case{"Letters", "abc", false},
                                         Ipv4Case{"Blank", " 1.2.3.4", false},
                                         Ipv4Case{"TrailingLineBreak", "1.2.3.4\n", false},
                                         Ipv4Case{"FullWidthDigit", "\xef\xbc\x91.2.3.4", false},
                                         Ipv4Case{"Empty", "", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// What the user does before Confirm: the loaded state, a tag tapped, fields typed
// (nullopt: left as they are).
struct SaveCase {
    const char* name;
    // When false, the load is answered with a 503 and the loaded value is not used.
    bool loadAnswers;
    Json loaded;  // the instrument's "config"
    std::optional<client::NetConfigMode> tapMode;
    // In field order: address, mask, gateway, primary DNS, secondary DNS. An empty string empties
    // the field, which is different from nullopt.
    std::array<std::optional<const char*>, 5> typed;
    Json expected;         // the params sent; null when nothing may be sent
    // Read only when expected is null; a row that sends leaves it empty, and the test expects
    // "successful" there.
    const char* message;   // the toast then
};

// The null DNS members show as empty fields, and a save then leaves them out instead of sending
// null.
const Json kStatic = {{"interface", "eth1"}, {"mode", "static"},  {"address", "10.0.0.5"}, {"netmask", "255.255.0.0"},
                      {"gateway", "10.0.0.1"}, {"dns1", nullptr}, {"dns2", nullptr}};
// Has an address but no mask or gateway, so a row that changes to static has to type those two.
const Json kDhcp = {{"interface", "eth1"}, {"mode", "dhcp"}, {"address", "10.0.0.5"}, {"netmask", nullptr},
                    {"gateway", nullptr}, {"dns1", nullptr}, {"dns2", nullptr}};
constexpr std::nullopt_t keep = std::nullopt;

// Adds only the parameter interface, because PanelFixture already brings the testing::Test base
// and TestWithParam would bring a second one.
class EthernetSave : public PanelFixture, public testing::WithParamInterface<SaveCase> {};

TEST_P(EthernetSave, SendsExactlyTheParamsOrShowsTheInputError)
{
    const SaveCase& c = GetParam();
    // The answer has to be set before the panel opens, since opening it starts the load.
    if (c.loadAnswers)
        instrument.netConfig = c.loaded;
    else
        instrument.onRpc(QStringLiteral("getNetConfig"), support::FakeResponse::json({{"msg", "down"}}, 503));
    client::SettingNetwork* panel = openNetwork();
    ASSERT_NE(panel, nullptr);
    // The mode comes before the typing, because DHCP makes the fields read-only and
    // StaticChosenFromDhcp needs them editable.
    if (c.tapMode)
        tap(*c.tapMode == client::NetConfigMode::dhcp ? panel->dhcpTag() : panel->staticTag());
    for (int i = 0; i < 5; ++i) {
        if (c.typed[i])
            type(panel->input(i), QString::fromUtf8(*c.typed[i]));
    }
    confirm();
    if (c.expected.is_null()) {
        EXPECT_TRUE(support::waitUntil([&] { return toast() == QString::fromUtf8(c.message); })) << toast().toStdString();
        // Gives a request that was sent by mistake the chance to arrive before the check that
        // there is none.
        support::processEvents();
        EXPECT_TRUE(calls("setNetConfig").isEmpty());
        EXPECT_TRUE(isOpen());
        EXPECT_FALSE(panel->form().saving());
        return;
    }
    ASSERT_TRUE(waitClosed());
    ASSERT_EQ(calls("setNetConfig").size(), 1);
    // Compares the whole object, so an extra member fails as well, such as a null "dns1" or an
    // address sent along with DHCP.
    EXPECT_EQ(calls("setNetConfig").front().params, c.expected);
    EXPECT_EQ(toast(), QStringLiteral("successful"));
}

INSTANTIATE_TEST_SUITE_P(
    Table, EthernetSave,
    testing::Values(
        SaveCase{"StaticAsLoaded", true, kStatic, std::nullopt, {keep, keep, keep, keep, keep},
                 {{"interface", "eth1"}, {"mode", "static"}, {"address", "10.0.0.5"}, {"netmask", "255.255.0.0"},
                  {"gateway", "10.0.0.1"}, {"applyImmediately", true}},
                 ""},
        SaveCase{"StaticTrimmedWithBothDns", true, kStatic, std::nullopt,
                 {" 10.0.0.9 ", keep, keep, "8.8.8.8 ", " 114.114.114.114"},
                 {{"interface", "eth1"}, {"mode", "static"}, {"address", "10.0.0.9"}, {"netmask", "255.255.0.0"},
                  {"gateway", "10.0.0.1"}, {"dns1", "8.8.8.8"}, {"dns2", "114.114.114.114"},
                  {"applyImmediately", true}},
                 ""},
        SaveCase{"SecondaryDnsAlone", true, kStatic, std::nullopt, {keep, keep, keep, keep, "8.8.4.4"},
                 {{"interface", "eth1"}, {"mode", "static"}, {"address", "10.0.0.5"}, {"netmask", "255.255.0.0"},
                  {"gateway", "10.0.0.1"}, {"dns2", "8.8.4.4"}, {"applyImmediately", true}},
                 ""},
        SaveCase{"DhcpAsLoaded", true, kDhcp, std::nullopt, {keep, keep, keep, keep, keep},
                 {{"interface", "eth1"}, {"mode", "dhcp"}, {"applyImmediately", true}}, ""},
        SaveCase{"DhcpChosenLeavesTypedFieldsOut", true, kStatic, client::NetConfigMode::dhcp,
                 {keep, keep, keep, "not checked", keep},
                 {{"interface", "eth1"}, {"mode", "dhcp"}, {"applyImmediately", true}}, ""},
        SaveCase{"StaticChosenFromDhcp", true, kDhcp, client::NetConfigMode::staticMode,
                 {keep, "255.255.255.0", "10.0.0.1", keep, keep},
                 {{"interface", "eth1"}, {"mode", "static"}, {"address", "10.0.0.5"}, {"netmask", "255.255.255.0"},
                  {"gateway", "10.0.0.1"}, {"applyImmediately", true}},
                 ""},
        SaveCase{"BeforeALoadTheHoldersAddressOnEth0", false, Json(), std::nullopt,
                 {keep, "255.0.0.0", "127.0.0.254", keep, keep},
                 {{"interface", "eth0"}, {"mode", "static"}, {"address", "127.0.0.1"}, {"netmask", "255.0.0.0"},
                  {"gateway", "127.0.0.254"}, {"applyImmediately", true}},
                 ""},
        SaveCase{"FailedLoadDhcpOnEth0", false, Json(), client::NetConfigMode::dhcp, {keep, keep, keep, keep, keep},
                 {{"interface", "eth0"}, {"mode", "dhcp"}, {"applyImmediately", true}}, ""},
        SaveCase{"EmptyIp", true, kStatic, std::nullopt, {"  ", keep, keep, keep, keep}, Json(),
                 "IP Address cannot be empty"},
        SaveCase{"EmptyChecksComeBeforeFormat", true, kStatic, std::nullopt, {"192.168.1.256", keep, "", keep, keep},
                 Json(), "Gateway cannot be empty"},
        SaveCase{"EmptyMaskBeforeEmptyGateway", true, kStatic, std::nullopt, {keep, "", "", keep, keep}, Json(),
                 "Subnet Mask cannot be empty"},
        SaveCase{"IpOutOfRange", true, kStatic, std::nullopt, {"192.168.1.256", keep, keep, keep, keep}, Json(),
                 "Invalid IP Address format"},
        SaveCase{"MaskWithThreeParts", true, kStatic, std::nullopt, {keep, "255.255.0", keep, keep, keep}, Json(),
                 "Invalid Subnet Mask format"},
        SaveCase{"GatewayWithLeadingZero", true, kStatic, std::nullopt, {keep, keep, "10.0.0.01", keep, keep}, Json(),
                 "Invalid Gateway format"},
        SaveCase{"PrimaryDnsLetters", true, kStatic, std::nullopt, {keep, keep, keep, "abc", ""}, Json(),
                 "Invalid Primary DNS format"},
        SaveCase{"SecondaryDnsLetters", true, kStatic, std::nullopt, {keep, keep, keep, "8.8.8.8", "dns"}, Json(),
                 "Invalid Secondary DNS format"}),
    [](const auto& info) { return std::string(info.param.name); });

class EthernetPanel : public PanelFixture {};

TEST_F(EthernetPanel, OpensInStaticModeWithTheHoldersAddressThenShowsTheLoad)
{
    // The reply is held back so that the state before the load can be examined without a race.
    instrument.onRpc(QStringLiteral("getNetConfig"), instrument.ok({{"config", kDhcp}}).held());
    popup = client::showSettingNetwork(&window, holders.device, *services);
    auto* panel = qobject_cast<client::SettingNetwork*>(popup->child());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(popup->titleLabel()->text(), QStringLiteral("Ethernet Config"));
    EXPECT_TRUE(panel->staticTag()->isChecked());
    EXPECT_FALSE(panel->dhcpTag()->isChecked());
    EXPECT_EQ(panel->input(0)->text(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(panel->input(1)->text(), QString());
    EXPECT_FALSE(panel->input(0)->isReadOnly());

    // Waits until the request is at the server, because releasing earlier would find nothing to
    // release.
    ASSERT_TRUE(support::waitUntil([&] { return instrument.http().heldCount() == 1; }));
    instrument.http().releaseHeld();
    ASSERT_TRUE(support::waitUntil([&] { return panel->form().loaded().has_value(); }));
    EXPECT_TRUE(panel->dhcpTag()->isChecked());
    EXPECT_FALSE(panel->staticTag()->isChecked());
    EXPECT_EQ(panel->input(0)->text(), QStringLiteral("10.0.0.5"));
    for (int i = 1; i < 5; ++i)
        EXPECT_EQ(panel->input(i)->text(), QString()) << "absent members show empty: " << i;
    // DHCP: read-only and grey, without a clear button; the texts stay.
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(panel->input(i)->isReadOnly()) << i;
        EXPECT_FALSE(panel->input(i)->isClearButtonEnabled()) << i;
        // Checks only that some style is set; the colour itself is not compared.
        EXPECT_FALSE(panel->input(i)->styleSheet().isEmpty()) << i;
    }
    tap(panel->dhcpTag());
    EXPECT_TRUE(panel->dhcpTag()->isChecked()) << "tapping the chosen tag keeps it";
    // Going back to static makes the fields editable again with the loaded address still there, so
    // changing modes loses no text.
    tap(panel->staticTag());
    EXPECT_FALSE(panel->input(0)->isReadOnly());
    EXPECT_TRUE(panel->input(0)->isClearButtonEnabled());
    EXPECT_EQ(panel->input(0)->text(), QStringLiteral("10.0.0.5"));
}

TEST_F(EthernetPanel, AFailedLoadLogsShowsTheReplysMessageAndLeavesTheFormUsable)
{
    // The spaces around the message are part of the case: the toast must show it trimmed.
    instrument.onRpc(QStringLiteral("getNetConfig"), support::FakeResponse::json({{"msg", "  eth busy  "}}, 500));
    client::SettingNetwork* panel = openNetwork();
    EXPECT_TRUE(support::waitUntil([&] { return toast() == QStringLiteral("eth busy"); })) << toast().toStdString();
    EXPECT_TRUE(logs.contains(QStringLiteral("loadNetConfig error: ")));
    EXPECT_TRUE(panel->staticTag()->isChecked());
    EXPECT_EQ(panel->input(0)->text(), QStringLiteral("127.0.0.1"));
    // With nothing loaded the form keeps its starting values, which is why a save after a failed
    // load goes to eth0.
    EXPECT_FALSE(panel->form().loaded().has_value());
    EXPECT_FALSE(panel->input(1)->isReadOnly());
}

TEST_F(EthernetPanel, TheInstrumentsWarningsFollowTheSuccessOnePerLine)
{
    instrument.netConfig = kDhcp;
    // Replaces the fake's normal answer with one that returns the mode it was sent and adds
    // warnings.
    instrument.onRpc(QStringLiteral("setNetConfig"), [this](const support::RpcCall& call) {
        Json config = kDhcp;
        config["mode"] = call.params["mode"];
        // A reply with "applied" false still counts as a successful save: the panel closes and the
        // warnings are only shown as information.
        return instrument.ok({{"config", config},
                              {"persisted", true},
                              {"applied", false},
                              {"routeUpdated", false},
                              {"dnsUpdated", false},
                              {"warnings", {"restart needed", "dns kept"}}});
    });
    openNetwork();
    confirm();
    ASSERT_TRUE(waitClosed());
    EXPECT_EQ(toast(), QStringLiteral("successful"));
    // The warnings wait behind the success toast, so its display time has to pass before they
    // appear, joined into one text by a line break.
    services.clock.advance(client::kToastMs);
    EXPECT_TRUE(support::waitUntil([&] { return toast() == QStringLiteral("restart needed\ndns kept"); })) << toast().toStdString();
}

TEST_F(EthernetPanel, AWriteFailureKeepsThePanelAndItsFields)
{
    instrument.netConfig = kStatic;
    // The instrument answers here but refuses the call, unlike the HTTP error in the failed load
    // above.
    instrument.onRpc(QStringLiteral("setNetConfig"), support::FakeInstrument::refusal("500", "address in use"));
    client::SettingNetwork* panel = openNetwork();
    type(panel->input(0), QStringLiteral(" 10.0.0.77"));
    confirm();
    EXPECT_TRUE(support::waitUntil([&] { return toast() == QStringLiteral("address in use"); })) << toast().toStdString();
    EXPECT_TRUE(isOpen());
    EXPECT_EQ(panel->input(0)->text(), QStringLiteral("10.0.0.77")) << "trimmed, kept";
    EXPECT_FALSE(panel->form().saving());
    // The button must be usable again, or the user could not retry without reopening the panel.
    EXPECT_TRUE(popup->confirmButton()->isEnabled());
    EXPECT_TRUE(logs.contains(QStringLiteral("setNetConfig error: ")));
}

TEST_F(EthernetPanel, ASecondConfirmWhileSavingIsIgnored)
{
    instrument.netConfig = kStatic;
    // No answer ever comes, so the form stays in its saving state until the request times out.
    instrument.onRpc(QStringLiteral("setNetConfig"), support::FakeResponse::hang());
    client::SettingNetwork* panel = openNetwork();
    confirm();
    // The first call must have arrived before the second attempt, or the count of 1 further down
    // would prove nothing.
    ASSERT_TRUE(support::waitUntil([&] { return calls("setNetConfig").size() == 1; }));
    EXPECT_TRUE(panel->savingLine()->isVisible());
    EXPECT_EQ(panel->savingLine()->text(), QStringLiteral("Loading..."));
    // Calls save() directly and not through the button, so the panel itself has to ignore the
    // repeat.
    panel->save();
    // Lets a second request go out, if one was made, before the calls are counted again.
    support::processEvents();
    EXPECT_EQ(calls("setNetConfig").size(), 1);
    // Moves the fake clock by the configured request timeout, which ends the hanging call without
    // a real wait.
    services.clock.advance(services->network().get().instrumentRequestTimeoutMs);
    EXPECT_TRUE(support::waitUntil([&] { return !panel->form().saving(); }));
    // A timeout is treated like any other failed save: the panel stays open and only the progress
    // line goes away.
    EXPECT_TRUE(isOpen());
    EXPECT_FALSE(panel->savingLine()->isVisible());
}

}  // namespace
}  // namespace networktest
