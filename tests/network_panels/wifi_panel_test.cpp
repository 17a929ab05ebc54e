// The Wi-Fi panel: which changes Confirm sends for each loaded state and edit, the
// checks before it, how loads and saves end, and that a stored password never
// reaches a widget or the log.

#include "panel_fixture.h"

#include <QStackedWidget>

#include <functional>

namespace networktest {
namespace {

using client::SettingWifi;
using client::WifiInterface;

// Wi-Fi on; the client interface off and unnamed; the access point on, named, with a
// password stored.
Json baseWifi()
{
    // In this document wlan0 is the client interface and wlan1 the access point. wlan0 has no
    // password key, so switching it on asks for both an SSID and a password, while wlan1 can stay
    // on with nothing typed.
    return {{"wifi", true},
            {"status",
             {{"wlan0", {{"present", true}, {"up", false}, {"ipAddress", nullptr}, {"macAddress", nullptr},
                         {"defaultRoute", false}}},
              {"wlan1", {{"present", true}, {"up", true}, {"ipAddress", "127.0.0.3"},
                         {"macAddress", "02:00:00:00:00:01"}, {"defaultRoute", false}}}}},
            {"config",
             {{"wlan0", {{"enabled", false}, {"ssid", ""}}},
              {"wlan1", {{"enabled", true}, {"ssid", "ZQN-1"}, {"password", "ap-pass"}}}}}};
}

// Gives the table's edits short access to the two sections of the open panel. It does not own the
// panel, so it may be used only while the popup is open.
class PanelUser {
public:
    explicit PanelUser(SettingWifi* panel) : panel(panel) {}
    const SettingWifi::Section& client() const { return panel->section(WifiInterface::client); }
    const SettingWifi::Section& ap() const { return panel->section(WifiInterface::ap); }
    SettingWifi* panel;
};

// One row of the table: loaded alters the instrument's state before the panel opens, edit plays
// the user, and the last two members say how Confirm must end. When expected is not null, message
// is not checked, which is why those rows leave it blank.
struct ChangeCase {
    const char* name;
    std::function<void(Json&)> loaded;  // changes to baseWifi()
    std::function<void(PanelUser&)> edit;
    Json expected;        // the params sent; null when nothing may be sent
    const char* message;  // the toast when nothing is sent
};

void none(Json&) {}
// The table's lambdas belong to no fixture, so they depend on tap and type being public and
// static.
void tapOn(QWidget* widget) { PanelFixture::tap(widget); }

class WifiSave : public PanelFixture, public testing::WithParamInterface<ChangeCase> {};

TEST_P(WifiSave, SendsOnlyTheChangesOrShowsWhyNot)
{
    const ChangeCase& c = GetParam();
    Json loaded = baseWifi();
    c.loaded(loaded);
    // Has to be set before openWifi(), because the panel fills its fields from the getWifi reply
    // while that call waits.
    instrument.wifi = loaded;
    SettingWifi* panel = openWifi();
    ASSERT_NE(panel, nullptr);
    PanelUser user(panel);
    c.edit(user);
    confirm();
    const QString message = QString::fromUtf8(c.message);
    if (c.expected.is_null()) {
        EXPECT_TRUE(support::waitUntil([&] { return toast() == message; })) << toast().toStdString();
        // Gives a request sent by mistake a chance to reach the fake before the calls are counted.
        support::processEvents();
        EXPECT_TRUE(calls("setWifi").isEmpty());
        // With nothing to change, Confirm reports success and closes the popup. Any other message
        // comes from a failed check, and then the popup stays open so that the entry can be
        // corrected.
        EXPECT_EQ(isOpen(), message != QStringLiteral("successful"));
        return;
    }
    // The popup closes after the instrument has accepted the write, so the call is on record by
    // the time it is gone.
    ASSERT_TRUE(waitClosed());
    ASSERT_EQ(calls("setWifi").size(), 1);
    // The whole object is compared, so an unchanged value that was sent along fails the row just
    // as a missing change does.
    EXPECT_EQ(calls("setWifi").front().params, c.expected);
    EXPECT_EQ(toast(), QStringLiteral("successful"));
}

// Rows are named by the lambda at the end, as in
// Table/WifiSave.SendsOnlyTheChangesOrShowsWhyNot/Untouched, so GoogleTest needs each name to be
// unique and made of letters, digits or underscores. SSIDs are trimmed before they are compared: "
// ZQN-1 " equals the loaded "ZQN-1" and sends nothing, while " Field-AP " goes out as "Field-AP".
// The checks run without any edit too, as the untouched access point with no stored password
// shows.
INSTANTIATE_TEST_SUITE_P(
    Table, WifiSave,
    testing::Values(
        ChangeCase{"Untouched", none, [](PanelUser&) {}, Json(), "successful"},
        ChangeCase{"MasterSwitchAlone", none, [](PanelUser& u) { tapOn(u.panel->masterSwitch()); },
                   {{"wifi", false}}, ""},
        ChangeCase{"SameSsidAgain", none, [](PanelUser& u) { PanelFixture::type(u.ap().ssid, "  ZQN-1 "); }, Json(),
                   "successful"},
        ChangeCase{"NewSsidTrimmed", none, [](PanelUser& u) { PanelFixture::type(u.ap().ssid, " Field-AP "); },
                   {{"config", {{"wlan1", {{"ssid", "Field-AP"}}}}}}, ""},
        ChangeCase{"NewApPassword", none, [](PanelUser& u) { PanelFixture::type(u.ap().password, "n3w-ap-pass"); },
                   {{"config", {{"wlan1", {{"password", "n3w-ap-pass"}}}}}}, ""},
        ChangeCase{"ApOffWithClearedFieldsSendsOnlyTheSwitch", none,
                   [](PanelUser& u) {
                       // The access point starts on, so one tap turns it off. An interface that is
                       // off is not checked, and its emptied SSID is left out of the params, so
                       // the switch is the one change sent.
                       tapOn(u.ap().enabled);
                       PanelFixture::type(u.ap().ssid, "");
                   },
                   {{"config", {{"wlan1", {{"enabled", false}}}}}}, ""},
        ChangeCase{"ClearedSsidOfAnEnabledInterface", none, [](PanelUser& u) { PanelFixture::type(u.ap().ssid, " "); },
                   Json(), "AP Mode SSID cannot be empty"},
        ChangeCase{"ClientOnWithBothEmptyNamesTheSsidFirst", none, [](PanelUser& u) { tapOn(u.client().enabled); },
                   Json(), "Client Mode SSID cannot be empty"},
        ChangeCase{"ClientOnWithoutPassword", none,
                   [](PanelUser& u) {
                       // The name satisfies the SSID check, so Confirm gets as far as the
                       // password, which is neither typed nor stored for wlan0.
                       tapOn(u.client().enabled);
                       PanelFixture::type(u.client().ssid, "Home");
                   },
                   Json(), "Client Mode password cannot be empty"},
        ChangeCase{"ClientOnComplete", none,
                   [](PanelUser& u) {
                       // The client starts off, unnamed and without a password, so each of the
                       // three steps makes a change and all three keys are sent.
                       tapOn(u.client().enabled);
                       PanelFixture::type(u.client().ssid, "Home");
                       PanelFixture::type(u.client().password, "home-pass");
                   },
                   {{"config", {{"wlan0", {{"enabled", true}, {"ssid", "Home"}, {"password", "home-pass"}}}}}}, ""},
        ChangeCase{"EnabledApWithoutStoredPassword", [](Json& w) { w["config"]["wlan1"].erase("password"); },
                   [](PanelUser&) {}, Json(), "AP Mode password cannot be empty"},
        ChangeCase{"ClientCheckedBeforeAp",
                   [](Json& w) { w["config"]["wlan0"] = {{"enabled", true}, {"ssid", ""}}; },
                   [](PanelUser& u) { PanelFixture::type(u.ap().ssid, ""); }, Json(),
                   "Client Mode SSID cannot be empty"},
        ChangeCase{"AbsentConfigCountsAsOffAndUnnamed", [](Json& w) { w["config"].erase("wlan0"); },
                   [](PanelUser& u) { PanelFixture::type(u.client().ssid, "Home"); },
                   {{"config", {{"wlan0", {{"ssid", "Home"}}}}}}, ""},
        ChangeCase{"MasterAndBothInterfaces", none,
                   [](PanelUser& u) {
                       // Switching Wi-Fi off does not lock the sections: the later edits still
                       // count, and one call carries everything. The client stays off, so its new
                       // name goes out without a password being asked for.
                       tapOn(u.panel->masterSwitch());
                       PanelFixture::type(u.client().ssid, "Home");
                       tapOn(u.ap().enabled);
                   },
                   {{"wifi", false},
                    {"config", {{"wlan0", {{"ssid", "Home"}}}, {"wlan1", {{"enabled", false}}}}}},
                   ""}),
    [](const auto& info) { return std::string(info.param.name); });

class WifiPanel : public PanelFixture {};

TEST_F(WifiPanel, ShowsASpinnerUntilLoadedAndConfirmDoesNothingMeanwhile)
{
    instrument.wifi = baseWifi();
    // Holding the reply back freezes the panel in its loading state until releaseHeld().
    instrument.onRpc(QStringLiteral("getWifi"), instrument.ok(baseWifi()).held());
    // Opened by hand, because openWifi() would wait for a load that cannot end while its reply is
    // held.
    popup = client::showSettingWifi(&window, *services);
    auto* panel = qobject_cast<SettingWifi*>(popup->child());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(popup->titleLabel()->text(), QStringLiteral("Wi-Fi Config"));
    EXPECT_TRUE(panel->loadingView()->isVisible());
    EXPECT_FALSE(panel->content()->isVisible());
    // The request must have arrived before releaseHeld() is called, or there would be no reply to
    // release yet.
    ASSERT_TRUE(support::waitUntil([&] { return instrument.http().heldCount() == 1; }));
    confirm();
    support::processEvents();
    EXPECT_TRUE(isOpen());
    EXPECT_EQ(toast(), QString());
    instrument.http().releaseHeld();
    ASSERT_TRUE(support::waitUntil([&] { return panel->content()->isVisible(); }));
    EXPECT_TRUE(panel->masterSwitch()->isChecked());
    EXPECT_FALSE(panel->section(WifiInterface::client).enabled->isChecked());
    EXPECT_TRUE(panel->section(WifiInterface::ap).enabled->isChecked());
    EXPECT_EQ(panel->section(WifiInterface::ap).ssid->text(), QStringLiteral("ZQN-1"));
}

TEST_F(WifiPanel, StatusLinesShowTheLastReply)
{
    Json wifi = baseWifi();
    // Without a status entry the client section must fall back to "Unavailable" and dashes, while
    // the access point shows the values from its own entry.
    wifi["status"].erase("wlan0");
    instrument.wifi = wifi;
    SettingWifi* panel = openWifi();
    const auto& client = panel->section(WifiInterface::client);
    const auto& ap = panel->section(WifiInterface::ap);
    EXPECT_EQ(client.status->text(), QStringLiteral("Unavailable"));
    EXPECT_EQ(client.ipAddress->text(), QStringLiteral("-"));
    EXPECT_EQ(client.macAddress->text(), QStringLiteral("-"));
    EXPECT_EQ(ap.status->text(), QStringLiteral("Available"));
    EXPECT_EQ(ap.ipAddress->text(), QStringLiteral("127.0.0.3"));
    EXPECT_EQ(ap.macAddress->toolTip(), QStringLiteral("02:00:00:00:00:01"));
}

TEST_F(WifiPanel, AFailedLoadLeavesEverythingOffAndConfirmFails)
{
    // The toast's text is taken from response.msg in the body, even though the HTTP status is 500.
    instrument.onRpc(QStringLiteral("getWifi"), support::FakeResponse::json({{"response", {{"msg", "no radio"}}}}, 500));
    SettingWifi* panel = openWifi();
    EXPECT_TRUE(support::waitUntil([&] { return toast() == QStringLiteral("no radio"); })) << toast().toStdString();
    EXPECT_TRUE(logs.contains(QStringLiteral("loadWifi error: ")));
    EXPECT_TRUE(panel->content()->isVisible());
    EXPECT_FALSE(panel->masterSwitch()->isChecked());
    EXPECT_FALSE(panel->section(WifiInterface::ap).enabled->isChecked());
    // After a good load this tap would make Confirm ask for the client SSID. Here the toast is
    // "failed" instead, so the missing load is noticed before the entries are checked.
    tap(panel->section(WifiInterface::client).enabled);
    confirm();
    EXPECT_TRUE(support::waitUntil([&] { return toast() == QStringLiteral("failed"); })) << toast().toStdString();
    support::processEvents();
    EXPECT_TRUE(calls("setWifi").isEmpty());
    EXPECT_TRUE(isOpen());
}

TEST_F(WifiPanel, AWriteFailureKeepsTheEntries)
{
    instrument.wifi = baseWifi();
    // The refusal's own message must reach the toast, unlike the general "failed" shown when the
    // instrument gives no reason.
    instrument.onRpc(QStringLiteral("setWifi"), support::FakeInstrument::refusal("500", "ssid refused"));
    SettingWifi* panel = openWifi();
    type(panel->section(WifiInterface::ap).ssid, QStringLiteral("New-AP"));
    confirm();
    EXPECT_TRUE(support::waitUntil([&] { return toast() == QStringLiteral("ssid refused"); })) << toast().toStdString();
    EXPECT_TRUE(isOpen());
    EXPECT_EQ(panel->section(WifiInterface::ap).ssid->text(), QStringLiteral("New-AP"));
    // Read without a further wait, so the form must have ended the save by the time the toast is
    // up.
    EXPECT_FALSE(panel->form().saving());
    EXPECT_TRUE(logs.contains(QStringLiteral("setWifi error: ")));
}

TEST_F(WifiPanel, AReplyWithoutDataFails)
{
    instrument.wifi = baseWifi();
    // This reply reports success but carries no data. The panel must take that as a failed write
    // and stay open, with a general message since the reply brings none.
    instrument.onRpc(QStringLiteral("setWifi"), instrument.ok());
    SettingWifi* panel = openWifi();
    tap(panel->masterSwitch());
    confirm();
    EXPECT_TRUE(support::waitUntil([&] { return toast() == QStringLiteral("failed"); })) << toast().toStdString();
    EXPECT_TRUE(isOpen());
}

// Every widget text of the window, tool tips and hints included.
QStringList shownTexts(const QWidget& window)
{
    QStringList texts;
    for (const QLabel* label : window.findChildren<QLabel*>())
        texts << label->text() << label->toolTip();
    // displayText() follows the echo mode and text() does not, so both are collected: one is what
    // is drawn, the other what the field really holds.
    for (const QLineEdit* input : window.findChildren<QLineEdit*>())
        texts << input->text() << input->displayText() << input->placeholderText() << input->toolTip();
    return texts;
}

TEST_F(WifiPanel, StoredPasswordsAreNeverShownLoggedOrSentBack)
{
    Json wifi = baseWifi();
    // Both interfaces are on with a stored password, and the two passwords start alike, so one
    // search over the shown texts finds either of them.
    wifi["config"]["wlan0"] = {{"enabled", true}, {"ssid", "Home"}, {"password", "s3cret-client"}};
    wifi["config"]["wlan1"]["password"] = "s3cret-ap";
    instrument.wifi = wifi;
    SettingWifi* panel = openWifi();
    const auto& client = panel->section(WifiInterface::client);
    const auto& ap = panel->section(WifiInterface::ap);
    // The eye switches the field to plain text, the state in which a stored password would be
    // readable if the panel had put it there. The field is empty instead, and the hint says that a
    // password is kept.
    tap(client.eye);
    tap(ap.eye);
    EXPECT_EQ(client.password->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(client.password->text(), QString());
    EXPECT_EQ(client.password->placeholderText(), QStringLiteral("Unchanged"));
    for (const QString& text : shownTexts(window)) {
        EXPECT_FALSE(text.contains(QStringLiteral("s3cret"))) << text.toStdString();
    }

    // An untouched password is not sent; both enabled interfaces pass with theirs stored.
    tap(panel->masterSwitch());
    confirm();
    ASSERT_TRUE(waitClosed());
    ASSERT_EQ(calls("setWifi").size(), 1);
    EXPECT_EQ(calls("setWifi").front().params, Json({{"wifi", false}}));

    SettingWifi* again = openWifi();
    // A typed password is a change of its own and is sent without the SSID or the switch. The
    // access point's untouched password stays out of the params again.
    type(again->section(WifiInterface::client).password, QStringLiteral("n3w-client"));
    confirm();
    ASSERT_TRUE(waitClosed());
    ASSERT_EQ(calls("setWifi").size(), 2);
    EXPECT_EQ(calls("setWifi").back().params, Json({{"config", {{"wlan0", {{"password", "n3w-client"}}}}}}));

    // Read at the end, so that it covers both loads and both saves, the one with a new password
    // included.
    const QString logged = logs.joined();
    for (const char* secret : {"s3cret-client", "s3cret-ap", "n3w-client"})
        EXPECT_FALSE(logged.contains(QLatin1String(secret))) << secret;
    // Guards the checks above, which would also pass on an empty log.
    EXPECT_TRUE(logged.contains(QStringLiteral("getWifi"))) << "the calls were logged";
}

}  // namespace
}  // namespace networktest
