// The cloud connection form: what Save writes for each mode, loaded state and edit;
// the indicator; a failed read; the status poll; the port check; the log; and the
// open cards kept for the run.

#include "cloud_fixture.h"

#include <functional>

namespace cloudtest {
namespace {

using client::CloudConnectionSettings;

struct BodyCase {
    const char* name;
    bool advanced;
    std::function<void(Json&)> loaded;  // changes to the instrument's configuration
    std::function<void(CloudConnectionSettings&)> edit;
    std::function<void(Json&)> expected;  // changes to the loaded configuration
};

void none(Json&) {}
void untouched(CloudConnectionSettings&) {}

class SaveBody : public CloudFixture, public testing::WithParamInterface<BodyCase> {};

TEST_P(SaveBody, WritesBothLinksComplete)
{
    const BodyCase& c = GetParam();
    c.loaded(instrument.cloudConfig);
    Json expected = instrument.cloudConfig;
    ASSERT_NE(open(c.advanced), nullptr);
    c.edit(*form);
    pressSave();
    ASSERT_TRUE(support::waitUntil([&] { return !posts().isEmpty() && indicator() == QStringLiteral("Saved"); }))
        << indicator().toStdString();
    c.expected(expected);
    ASSERT_EQ(posts().size(), 1);
    EXPECT_EQ(posts().front().json(), expected);
}

constexpr qint64 kNow = 1'700'000'000'000;  // the fake clock at the start

INSTANTIATE_TEST_SUITE_P(
    Table, SaveBody,
    testing::Values(
        BodyCase{"NormalModeWritesLinkTwoAsStandardAndLinkOneAsRead", false, none, untouched,
                 [](Json& e) { e["cloud2"]["platform_connect"] = "StdMqtt"; }},
        BodyCase{"NormalModeEditsOfLinkTwo", false, none,
                 [](CloudConnectionSettings& f) {
                     auto* fields = f.card(2)->connectionFields();
                     CloudFixture::type(fields->host(), QStringLiteral(" mqtt.other.invalid"));
                     CloudFixture::type(fields->port(), QStringLiteral("8883"));
                     CloudFixture::type(fields->clientId(), QStringLiteral("dev-2"));
                     CloudFixture::type(fields->username(), QString());
                     CloudFixture::type(fields->password(), QStringLiteral("p2"));
                 },
                 [](Json& e) {
                     e["cloud2"]["platform_connect"] = "StdMqtt";
                     e["cloud2"]["host"] = " mqtt.other.invalid";
                     e["cloud2"]["port"] = 8883;
                     e["cloud2"]["client_id"] = "dev-2";
                     e["cloud2"]["username"] = "";
                     e["cloud2"]["password"] = "p2";
                 }},
        BodyCase{"PortOfLettersOrEmptyIs1883", false, [](Json& c) { c["cloud2"]["port"] = 8883; },
                 [](CloudConnectionSettings& f) {
                     CloudFixture::type(f.card(2)->connectionFields()->port(), QStringLiteral("mqtt"));
                 },
                 [](Json& e) {
                     e["cloud2"]["platform_connect"] = "StdMqtt";
                     e["cloud2"]["port"] = 1883;
                 }},
        BodyCase{"KeepAliveClearedIsSixtyThenTyped", false, none,
                 [](CloudConnectionSettings& f) {
                     auto* options = f.card(2)->advancedOptions();
                     options->card()->toggle();
                     CloudFixture::type(options->keepAlive(), QString());
                     EXPECT_EQ(options->keepAlive()->text(), QStringLiteral("60"));
                     options->keepAlive()->selectAll();
                     QTest::keyClicks(options->keepAlive(), QStringLiteral("30"));
                 },
                 [](Json& e) {
                     e["cloud2"]["platform_connect"] = "StdMqtt";
                     e["cloud2"]["keep_alive"] = {{"secs", 30}, {"nanos", 0}};
                 }},
        BodyCase{"UnlistedQosAndFormatGoBackAsRead", false,
                 [](Json& c) {
                     c["cloud2"]["qos"] = 5;
                     c["cloud2"]["payload_format"] = "json";
                 },
                 [](CloudConnectionSettings& f) {
                     auto* options = f.card(2)->advancedOptions();
                     EXPECT_EQ(options->qos()->currentIndex(), -1);
                     EXPECT_EQ(options->qosNote()->text(), QString());
                     EXPECT_EQ(options->payloadFormat()->currentIndex(), -1);
                     options->card()->toggle();
                     CloudFixture::tap(options->cleanSession());
                 },
                 [](Json& e) {
                     e["cloud2"]["platform_connect"] = "StdMqtt";
                     e["cloud2"]["clean_session"] = false;
                 }},
        BodyCase{"ChosenQosAndFormat", false, none,
                 [](CloudConnectionSettings& f) {
                     auto* options = f.card(2)->advancedOptions();
                     CloudFixture::choose(options->qos(), QStringLiteral("2"));
                     CloudFixture::choose(options->payloadFormat(), QStringLiteral("Protobuf"));
                     EXPECT_EQ(options->qosNote()->text(), QStringLiteral("Only send once"));
                 },
                 [](Json& e) {
                     e["cloud2"]["platform_connect"] = "StdMqtt";
                     e["cloud2"]["qos"] = 2;
                     e["cloud2"]["payload_format"] = "Protobuf";
                 }},
        BodyCase{"TopicEditKeepsTheResponseTopic", false, none,
                 [](CloudConnectionSettings& f) {
                     auto* topics = f.card(2)->topics();
                     topics->card()->toggle();
                     CloudFixture::type(topics->attributes(), QStringLiteral("x/attr"));
                     CloudFixture::type(topics->commands(), QString());
                 },
                 [](Json& e) {
                     e["cloud2"]["platform_connect"] = "StdMqtt";
                     e["cloud2"]["topics"]["attributes"] = "x/attr";
                     e["cloud2"]["topics"]["commands"] = "";
                 }},
        BodyCase{"ASwitchedOffLinkIsStillWrittenWhole", false, none,
                 [](CloudConnectionSettings& f) {
                     CloudFixture::tap(f.card(2)->enabledSwitch());
                     EXPECT_EQ(f.card(2)->connectionFields(), nullptr) << "the header only";
                 },
                 [](Json& e) {
                     e["cloud2"]["platform_connect"] = "StdMqtt";
                     e["cloud2"]["enabled"] = false;
                 }},
        BodyCase{"TlsRetryAndProvisionCarriedOver", false,
                 [](Json& c) {
                     c["cloud2"]["tls_config"] = {{"ca_cert", "PEM"}, {"verify", true}};
                     c["cloud2"]["provision"] = {{"provision_key", "pk"}, {"provision_secret", "ps"},
                                                 {"username", "provision"}, {"password", ""},
                                                 {"is_registered", true}};
                 },
                 [](CloudConnectionSettings& f) {
                     CloudFixture::type(f.card(2)->connectionFields()->clientId(), QStringLiteral("dev-9"));
                 },
                 [](Json& e) {
                     e["cloud2"]["platform_connect"] = "StdMqtt";
                     e["cloud2"]["client_id"] = "dev-9";
                 }},
        BodyCase{"AdvancedKeepsTheMakerPlatform", true, none, untouched, none},
        BodyCase{"AdvancedMakerPlatformResetsTheConnection", true, none,
                 [](CloudConnectionSettings& f) { CloudFixture::choose(f.card(1)->platformChoice(), "Tarvelin"); },
                 [](Json& e) {
                     e["cloud1"]["platform_connect"] = "Tarvelin";
                     e["cloud1"]["host"] = kNewBroker;
                     e["cloud1"]["port"] = 1883;
                     e["cloud1"]["client_id"] = "tarvelin_" + std::to_string(kNow);
                     e["cloud1"]["username"] = "";
                     e["cloud1"]["password"] = "";
                     e["cloud1"]["ssl_enabled"] = false;
                 }},
        BodyCase{"AdvancedOldEndpointKeepsTheClientId", true, none,
                 [](CloudConnectionSettings& f) {
                     EXPECT_TRUE(f.card(2)->tarvelin()->newPlatform()->isChecked());
                     CloudFixture::tap(f.card(2)->tarvelin()->oldPlatform());
                 },
                 [](Json& e) {
                     e["cloud2"]["host"] = kOldBroker;
                     e["cloud2"]["port"] = 1885;
                 }},
        BodyCase{"AdvancedStandardAgainKeepsEveryField", true, none,
                 [](CloudConnectionSettings& f) {
                     CloudFixture::choose(f.card(2)->platformChoice(), "StdMqtt");
                     EXPECT_EQ(f.card(2)->connectionFields()->host()->text(), QString::fromLatin1(kNewBroker));
                     EXPECT_EQ(f.card(2)->connectionFields()->clientId()->text(), QStringLiteral("tarvelin_1"));
                 },
                 [](Json& e) { e["cloud2"]["platform_connect"] = "StdMqtt"; }},
        BodyCase{"AdvancedEditsOfLinkOne", true, none,
                 [](CloudConnectionSettings& f) {
                     CloudFixture::type(f.card(1)->connectionFields()->port(), QStringLiteral("-1"));
                     CloudFixture::type(f.card(1)->connectionFields()->port(), QStringLiteral("8884"));
                 },
                 [](Json& e) { e["cloud1"]["port"] = 8884; }}),
    [](const auto& info) { return std::string(info.param.name); });

class CloudForm : public CloudFixture {};

TEST_F(CloudForm, WithoutALocalAddressOnlyAToastShows)
{
    services->instrument().rebase(QString());
    EXPECT_EQ(open(false), nullptr);
    EXPECT_EQ(support::toastText(window),
              QStringLiteral("Connect to the device Wi-Fi before modifying cloud platform settings"));
    EXPECT_EQ(support::shownPopup(window), nullptr);
    EXPECT_TRUE(instrument.http().requests().isEmpty());
}

TEST_F(CloudForm, CardsByMode)
{
    ASSERT_NE(open(false), nullptr);
    EXPECT_EQ(popup->titleLabel()->text(), QStringLiteral("Cloud Config"));
    EXPECT_EQ(form->card(1), nullptr);
    EXPECT_EQ(form->card(2)->title()->text(), QStringLiteral("Cloud Platform"));
    EXPECT_EQ(form->card(2)->platformChoice(), nullptr);
    EXPECT_NE(form->card(2)->connectionFields(), nullptr) << "standard sections though the maker platform was read";
    close();

    ASSERT_NE(open(true), nullptr);
    EXPECT_EQ(form->card(1)->title()->text(), QStringLiteral("Cloud Platform 1"));
    EXPECT_EQ(form->card(2)->title()->text(), QStringLiteral("Cloud Platform 2"));
    EXPECT_EQ(form->card(1)->platformChoice()->currentText(), QStringLiteral("StdMqtt"));
    EXPECT_EQ(form->card(2)->platformChoice()->currentText(), QStringLiteral("Tarvelin"));
    EXPECT_NE(form->card(2)->tarvelin(), nullptr);
    EXPECT_EQ(form->card(2)->connectionFields(), nullptr);
}

TEST_F(CloudForm, IndicatorFollowsEditsAndSaves)
{
    instrument.onHttp("POST", QStringLiteral("/api/config/cloud"),
                      support::FakeResponse::json({{"msg", "flash busy"}}, 500).held());
    ASSERT_NE(open(false), nullptr);
    EXPECT_EQ(indicator(), QStringLiteral("Saved"));
    QTest::keyClicks(form->card(2)->connectionFields()->clientId(), QStringLiteral("x"));
    EXPECT_EQ(indicator(), QStringLiteral("Changed"));
    pressSave();
    EXPECT_EQ(indicator(), QStringLiteral("Saving..."));
    EXPECT_FALSE(form->saveButton()->isEnabled());
    ASSERT_TRUE(support::waitUntil([&] { return instrument.http().heldCount() == 1; }));
    instrument.http().releaseHeld();
    ASSERT_TRUE(support::waitUntil([&] { return indicator() == QStringLiteral("Failed"); })) << indicator().toStdString();
    EXPECT_TRUE(form->saveButton()->isEnabled());
    EXPECT_TRUE(logs.contains(QStringLiteral("保存云配置失败: flash busy")));
    QTest::keyClicks(form->card(2)->connectionFields()->clientId(), QStringLiteral("y"));
    EXPECT_EQ(indicator(), QStringLiteral("Failed")) << "until a save succeeds";

    instrument.onHttp("POST", QStringLiteral("/api/config/cloud"), instrument.ok());
    pressSave();
    ASSERT_TRUE(support::waitUntil([&] { return indicator() == QStringLiteral("Saved"); })) << indicator().toStdString();
    EXPECT_FALSE(popup.isNull()) << "no toast, the pop-up stays";
    EXPECT_EQ(posts().back().json()["cloud2"]["client_id"], "tarvelin_1xy");
    EXPECT_TRUE(logs.contains(QStringLiteral("保存云配置成功: ")));
}

TEST_F(CloudForm, AFailedReadSavesNothingAndPollsNothing)
{
    instrument.onHttp("GET", QStringLiteral("/api/config/cloud"), support::FakeResponse::text("flash error", 500));
    ASSERT_NE(open(true), nullptr);
    EXPECT_TRUE(logs.contains(QStringLiteral("加载云配置失败: flash error")));
    EXPECT_TRUE(form->loadNote()->isVisible());
    EXPECT_FALSE(form->saveButton()->isEnabled());
    EXPECT_FALSE(form->card(1)->enabledSwitch()->isChecked()) << "the defaults show";
    EXPECT_EQ(form->card(2)->platformChoice(), nullptr) << "a disabled link shows its header only";
    tap(form->card(2)->enabledSwitch());
    EXPECT_EQ(form->card(2)->badge()->text(), QStringLiteral("Not Connected"));
    pressSave();
    form->save();
    services.clock.advance(3 * client::kCloudStatusPollMs);
    support::processEvents();
    EXPECT_TRUE(posts().isEmpty());
    EXPECT_EQ(statusReads(), 0);
}

TEST_F(CloudForm, StatusPollRedrawsTheBadgeAndNeverOverlaps)
{
    instrument.cloudStatus = {{"cloud1", false}, {"cloud2", false}};
    ASSERT_NE(open(false), nullptr);
    EXPECT_EQ(form->card(2)->badge()->text(), QStringLiteral("Not Connected"));
    EXPECT_EQ(statusReads(), 0) << "the first tick comes 10 s after the load";
    instrument.cloudStatus = {{"cloud1", false}, {"cloud2", true}};
    services.clock.advance(client::kCloudStatusPollMs);
    ASSERT_TRUE(support::waitUntil([&] { return form->card(2)->badge()->text() == QStringLiteral("Connected"); }));
    EXPECT_TRUE(support::waitUntil([&] { return logs.contains(QStringLiteral("更新云连接状态成功")); }));

    instrument.onHttp("GET", QStringLiteral("/api/cloud/status"), support::FakeResponse::hang());
    const qsizetype before = statusReads();
    for (int tick = 0; tick < 3; ++tick) {
        services.clock.advance(client::kCloudStatusPollMs);
        support::processEvents();
    }
    EXPECT_TRUE(support::waitUntil([&] { return statusReads() == before + 1; }));
    support::spinFor(50);
    EXPECT_EQ(statusReads(), before + 1) << "one read at a time";

    close();
    instrument.onHttp("GET", QStringLiteral("/api/cloud/status"), instrument.ok(instrument.cloudStatus));
    const qsizetype closed = statusReads();
    services.clock.advance(3 * client::kCloudStatusPollMs);
    support::processEvents();
    EXPECT_EQ(statusReads(), closed) << "the poll ends with the pop-up";
}

TEST_F(CloudForm, APortOutOfRangeIsRefusedBeforeSending)
{
    ASSERT_NE(open(false), nullptr);
    type(form->card(2)->connectionFields()->port(), QStringLiteral("70000"));
    EXPECT_EQ(form->card(2)->connectionFields()->port()->text(), QStringLiteral("70000")) << "the field keeps it";
    pressSave();
    EXPECT_TRUE(support::waitUntil(
        [&] { return support::toastText(window) == QStringLiteral("Port must be between 1 and 65535"); }));
    support::processEvents();
    EXPECT_TRUE(posts().isEmpty());
    EXPECT_EQ(indicator(), QStringLiteral("Changed"));
}

TEST_F(CloudForm, ALinkLeftAsReadMaySaveItsOddPort)
{
    instrument.cloudConfig["cloud1"]["port"] = 0;
    ASSERT_NE(open(false), nullptr);
    pressSave();
    ASSERT_TRUE(support::waitUntil([&] { return posts().size() == 1; }));
    EXPECT_EQ(posts().front().json()["cloud1"]["port"], 0);
}

TEST_F(CloudForm, TheLogHoldsNoPasswordSecretOrTlsValue)
{
    instrument.cloudConfig["cloud1"]["tls_config"] = {{"client_key", "TLS-KEY-VALUE"}};
    instrument.cloudConfig["cloud2"]["provision"] = {{"provision_key", "PROV-KEY-VALUE"},
                                                     {"provision_secret", "PROV-SECRET-VALUE"},
                                                     {"username", "provision"},
                                                     {"password", "PROV-PASS-VALUE"},
                                                     {"is_registered", false}};
    instrument.onHttp("POST", QStringLiteral("/api/config/cloud"),
                      support::FakeResponse::json({{"code", 500}, {"echo", instrument.cloudConfig}}, 500));
    ASSERT_NE(open(true), nullptr);
    type(form->card(1)->connectionFields()->password(), QStringLiteral("NEW-MQTT-PASS"));
    pressSave();
    ASSERT_TRUE(support::waitUntil([&] { return indicator() == QStringLiteral("Failed"); }));
    instrument.onHttp("POST", QStringLiteral("/api/config/cloud"), instrument.ok(instrument.cloudConfig));
    pressSave();
    ASSERT_TRUE(support::waitUntil([&] { return indicator() == QStringLiteral("Saved"); }));

    const QString logged = logs.joined();
    EXPECT_TRUE(logged.contains(QStringLiteral("云配置数据: ")));
    EXPECT_TRUE(logged.contains(QStringLiteral("client_key"))) << "TLS keeps its key names";
    for (const char* secret : {"mqtt-pass", "NEW-MQTT-PASS", "TLS-KEY-VALUE", "PROV-KEY-VALUE", "PROV-SECRET-VALUE",
                               "PROV-PASS-VALUE"})
        EXPECT_FALSE(logged.contains(QLatin1String(secret))) << secret;
    EXPECT_EQ(form->card(1)->connectionFields()->password()->echoMode(), QLineEdit::Password);
}

TEST_F(CloudForm, OpenCardsStayOpenForTheRun)
{
    ASSERT_NE(open(false), nullptr);
    client::ExpansionCard* more = form->card(2)->advancedOptions()->card();
    EXPECT_FALSE(more->isOpen());
    tap(more->header());
    EXPECT_TRUE(more->isOpen());
    close();

    ASSERT_NE(open(true), nullptr);
    EXPECT_TRUE(form->card(2)->tarvelin() != nullptr);
    EXPECT_TRUE(form->card(1)->advancedOptions()->card()->isOpen()) << "the same kind of card shares the state";
    EXPECT_FALSE(form->card(1)->topics()->card()->isOpen());
    choose(form->card(2)->platformChoice(), QStringLiteral("StdMqtt"));
    EXPECT_TRUE(form->card(2)->advancedOptions()->card()->isOpen());
}

}  // namespace
}  // namespace cloudtest
