// The fake cloud program, started as the user starts it, through the app's own cloud
// login state and client.

#include "base/net/http_transport.h"
#include "base/net/transport_error.h"
#include "cloud/model/entity_data_query.h"
#include "cloud/secure_token_storage.h"
#include "cloud/service/attribute_service.h"
#include "cloud/service/device_service.h"
#include "cloud/service/entity_query_service.h"
#include "cloud/service/ota_package_service.h"
#include "cloud/service/telemetry_subscriber.h"
#include "cloud/thingsboard_client.h"
#include "instrument/rpc/measure_schedule.h"
#include "services/tb_client_service.h"
#include "support/await.h"
#include "support/fake_clock.h"
#include "support/fake_secure_store.h"
#include "support/temp_roots.h"
#include "ui/device_home/schedule/schedule_status_rules.h"
#include "ui/pages/login/sso_callback_flow.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <memory>

namespace {

using client::Json;

// Given to the program as --cloud-id and then used to look up the same device through the client,
// so both sides must use this one value.
const QString kCloudId = QStringLiteral("3b7e0000-0000-4000-8000-0000000000c1");

// The program is expected in the same directory as the test's own executable.
QString programPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/quorvane-fake-cloud");
}

// The program on a port of the system's choice; stopped with the object.
class CloudProgram final {
public:
    // Starts the program and blocks until it has printed its address, has stopped, or 30 seconds
    // have passed. In the last two cases baseUrl() stays empty, which start() turns into a test
    // failure.
    explicit CloudProgram(QStringList arguments)
    {
        _process.setProgram(programPath());
        // Port 0 lets the system pick a free port, so the real one is known only from the
        // program's output.
        _process.setArguments(QStringList{QStringLiteral("--port"), QStringLiteral("0")} + arguments);
        _process.start();
        const QRegularExpression listening(QStringLiteral("listening on (http://127\\.0\\.0\\.1:\\d+)"));
        support::waitUntil(
            [&] {
            // The line can arrive in pieces, so the output is gathered and the whole of it
            // searched each time.
            _output += _process.readAllStandardOutput();
            const auto match = listening.match(QString::fromUtf8(_output));
            if (match.hasMatch())
                _baseUrl = QUrl(match.captured(1));
            return !_baseUrl.isEmpty() || _process.state() == QProcess::NotRunning;
            },
            30000);
    }
    ~CloudProgram()
    {
        // The program serves until it is stopped. Waiting after the kill lets it end before the
        // QProcess is destroyed.
        _process.kill();
        _process.waitForFinished(5000);
    }

    [[nodiscard]] const QUrl& baseUrl() const { return _baseUrl; }
    // Reading takes the bytes out of the process, so new ones are added to what was kept; the
    // result is the full output since the start.
    [[nodiscard]] QString output() { return QString::fromUtf8(_output += _process.readAllStandardOutput()); }

private:
    QProcess _process;
    QByteArray _output;
    QUrl _baseUrl;
};

// The field of a form body as a browser writes it: spaces as "+".
QByteArray formField(const char* name, const QString& value)
{
    // A literal "+" has already become "%2B" by then, so each "%20" stands for a space. "s3cret
    // word" gives password=s3cret+word.
    return QByteArray(name) + '=' + QUrl::toPercentEncoding(value).replace("%20", "+");
}

// Runs the program as a separate process and joins the app's cloud client to it over real HTTP. A
// test calls start() first, with the program's arguments; program and tb are null until then. The
// clock, transport and storage are the client's side only, so nothing is shared with the program
// but the network.
class FakeCloudProgram : public testing::Test {
protected:
    // A fatal failure leaves only this function, so callers wrap it in ASSERT_NO_FATAL_FAILURE to
    // stop the test as well.
    void start(QStringList arguments)
    {
        program = std::make_unique<CloudProgram>(std::move(arguments));
        ASSERT_FALSE(program->baseUrl().isEmpty()) << program->output().toStdString();
        // The program signs with the real time; the client judges tokens by this clock.
        clock.setNow(QDateTime::currentMSecsSinceEpoch());
        client::NetworkSettings values;
        values.platformBaseUrl = program->baseUrl();
        settings.set(values);
        // Built last, once the settings hold the address that the program reported.
        tb = std::make_unique<client::TbClientService>(transport, settings, clock, storage);
    }

    // Posts the provider's sign-in form as a browser would.
    QCoro::Task<client::HttpReply> signIn(const QUrl& authUrl, const QString& user, const QString& password)
    {
        // The sign-in address comes with redirect_uri and state in its query. They are moved into
        // the form's body, and the form is posted to the same address.
        QUrl form = authUrl;
        form.setQuery(QString());
        const QUrlQuery query(authUrl);
        client::OutgoingRequest request;
        request.method = "POST";
        request.url = form;
        request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
        // redirect_uri is taken fully decoded because formField() encodes it again; otherwise a
        // "%3A" in it would go out as "%253A".
        request.body = formField("username", user) + '&' + formField("password", password) + '&'
                       + formField("redirect_uri", query.queryItemValue(QStringLiteral("redirect_uri"),
                                                                        QUrl::FullyDecoded))
                       + '&' + formField("state", query.queryItemValue(QStringLiteral("state")));
        return transport.send(std::move(request), client::HttpPolicy{});
    }

    // Signs in as the default user through the provider's form, as the sign-in page does.
    void signInAsDefaultUser()
    {
        // The steps depend on each other: the configuration gives the provider's address, the form
        // yields a one-time code in the page it answers with, and the code is exchanged for a
        // login. The same redirect address is used to build the sign-in address and to exchange
        // the code.
        const client::SsoLoginConfig config = support::await(tb->getSsoLoginConfig());
        const QUrl redirect = client::ssoRedirectUri(program->baseUrl());
        const QString state = client::createOAuthState();
        const QUrl authUrl = client::buildAuthUrl(config, redirect, state);
        const client::HttpReply signedIn =
            support::await(signIn(authUrl, QStringLiteral("engineer@example.com"), QStringLiteral("quorvane")));
        // The code is read from a link in HTML, where "&" is written "&amp;". The match ends at
        // the first "&" or quote.
        const auto code = QRegularExpression(QStringLiteral("[?&]code=([^&\"]+)&amp;state="))
                              .match(QString::fromUtf8(signedIn.rawBody));
        ASSERT_TRUE(code.hasMatch()) << signedIn.rawBody.toStdString();
        (void)support::await(tb->loginFromSsoCode(code.captured(1), redirect.toString()));
        ASSERT_TRUE(tb->loggedIn());
    }

    support::FakeClock clock;
    client::HttpTransport transport{clock};
    client::SharedNetworkSettings settings;
    support::FakeSecureStore secure;
    support::TempPreferences prefs;
    cloud::SecureTokenStorage storage{secure, *prefs.store};
    std::unique_ptr<CloudProgram> program;
    // Declared last and so destroyed first, before the program it talks to and before the
    // transport, settings, clock and storage it was built with.
    std::unique_ptr<client::TbClientService> tb;
};

// One walk through the whole program: sign-in with a wrong and then the right password, the search
// for the device, the timed-measurement plan read, changed and read again, and last the program's
// own log.
TEST_F(FakeCloudProgram, SignsInItsOneUserAndServesTheInstrumentsDeviceToTheApp)
{
    // The password holds a space, so the sign-in also depends on the form's "+" being read back as
    // one.
    ASSERT_NO_FATAL_FAILURE(start({QStringLiteral("--user"), QStringLiteral("ada@example.com"),
                                   QStringLiteral("--password"), QStringLiteral("s3cret word"),
                                   QStringLiteral("--device-id"), QStringLiteral("WY0042"), QStringLiteral("--cloud-id"),
                                   kCloudId}));
    const client::SsoLoginConfig config = support::await(tb->getSsoLoginConfig());
    // The provider is named by the port the user chose, not the fake's own.
    EXPECT_EQ(QUrl(config.authUrl).port(), program->baseUrl().port());
    const QUrl redirect = client::ssoRedirectUri(program->baseUrl());
    const QString state = client::createOAuthState();
    const QUrl authUrl = client::buildAuthUrl(config, redirect, state);

    client::OutgoingRequest openPage;
    openPage.url = authUrl;
    const client::HttpReply page = support::await(transport.send(std::move(openPage), client::HttpPolicy{}));
    EXPECT_TRUE(page.rawBody.contains("name=\"password\"")) << page.rawBody.toStdString();

    // An error status reaches the caller as a TransportError that carries the reply, so the 401 is
    // read from the exception.
    const auto refused = support::failureOf<client::TransportError>(
        signIn(authUrl, QStringLiteral("ada@example.com"), QStringLiteral("guess")));
    ASSERT_TRUE(refused);
    ASSERT_TRUE(refused->reply());
    EXPECT_EQ(refused->reply()->status, 401);

    const client::HttpReply signedIn =
        support::await(signIn(authUrl, QStringLiteral("ada@example.com"), QStringLiteral("s3cret word")));
    // This match takes the state as well, to check that the provider hands back the one the client
    // made.
    const auto code = QRegularExpression(QStringLiteral("[?&]code=([^&\"]+)&amp;state=([^&\"]+)\""))
                          .match(QString::fromUtf8(signedIn.rawBody));
    ASSERT_TRUE(code.hasMatch()) << signedIn.rawBody.toStdString();
    EXPECT_EQ(code.captured(2), state);
    const cloud::AuthUser user = support::await(tb->loginFromSsoCode(code.captured(1), redirect.toString()));
    EXPECT_TRUE(tb->loggedIn());
    const auto current = support::await(tb->syncCurrentUser());
    ASSERT_TRUE(current);
    EXPECT_EQ(current->email, QStringLiteral("ada@example.com"));

    cloud::ThingsboardClient& cloud = tb->client();
    // The device is found by the instrument's id, as the connection holder looks it up.
    auto filter = std::make_shared<cloud::EntityNameFilter>(cloud::EntityType::DEVICE, QStringLiteral("WY0042"));
    QList<cloud::EntityKey> fields{cloud::EntityKey(cloud::EntityKeyType::ENTITY_FIELD, QStringLiteral("name"))};
    // Asks for the first page of ten; exactly one device must match the name, and its id must be
    // the one given by --cloud-id.
    cloud::EntityDataQuery query(std::move(filter), cloud::EntityDataPageLink(10, 0), std::move(fields));
    const auto found = support::await(cloud.getEntityQueryService().findEntityDataByQuery(std::move(query)));
    ASSERT_EQ(found.data.size(), 1);
    EXPECT_EQ(found.data.front().entityId().id(), kCloudId);

    // What the timed-measurement panel reads and writes.
    const auto plan = support::await(client::MeasureSchedule::queryByPlatform(cloud, kCloudId));
    ASSERT_TRUE(plan);
    EXPECT_TRUE(plan->enabled);
    EXPECT_EQ(plan->roundRobinInterval, 15);
    const cloud::DeviceId device(kCloudId);
    const auto telemetry = client::sleepTelemetryFrom(
        support::await(cloud.getAttributeService().getLatestTimeseries(device, client::sleepTelemetryKeys())));
    ASSERT_TRUE(telemetry);
    EXPECT_EQ(telemetry->measureSleep, false);
    ASSERT_TRUE(telemetry->nextMeasureTs);
    // The telemetry is in seconds and the clock in milliseconds, hence the division. The clock was
    // set when the program started, so the next measurement must lie after that.
    EXPECT_GT(*telemetry->nextMeasureTs, clock.nowMs() / 1000);

    // Changing a copy of the plan that was read leaves its other fields, such as the interval of
    // 15, as they were.
    client::MeasureSchedule changed = *plan;
    changed.enabled = false;
    Json attributes = Json::object();
    attributes["measureSchedule"] = changed.toJson();
    EXPECT_TRUE(support::await(
        cloud.getAttributeService().saveEntityAttributesV2(device, QStringLiteral("SHARED_SCOPE"), attributes)));
    // Asked for again, so the answer comes from what the program stored and not from the copy
    // changed above.
    const auto stored = support::await(client::MeasureSchedule::queryByPlatform(cloud, kCloudId));
    ASSERT_TRUE(stored);
    EXPECT_FALSE(stored->enabled);
    EXPECT_TRUE(program->output().contains(QStringLiteral("POST /api/plugins/telemetry/DEVICE/") + kCloudId));
}

// A --slow value is a path, with "*" for the rest of it, then "=" and the delay in milliseconds.
// The timer starts after the program is up, so the start does not count towards the 400.
TEST_F(FakeCloudProgram, ASlowPathAnswersThatMuchLater)
{
    ASSERT_NO_FATAL_FAILURE(start({QStringLiteral("--slow"), QStringLiteral("/api/auth/sso-*=400")}));
    QElapsedTimer timer;
    timer.start();
    (void)support::await(tb->getSsoLoginConfig());
    EXPECT_GE(timer.elapsed(), 400);
}

// Assigns a firmware package to the device and follows the states the program reports over a live
// subscription, from QUEUED to UPDATED.
TEST_F(FakeCloudProgram, ReportsAnAssignedFirmwareAsUpdating)
{
    // Steps of 20 ms keep the update well inside the ten seconds waited below. No user is given,
    // so the default one signs in.
    ASSERT_NO_FATAL_FAILURE(start({QStringLiteral("--cloud-id"), kCloudId, QStringLiteral("--ota-step-ms"),
                                   QStringLiteral("20")}));
    ASSERT_NO_FATAL_FAILURE(signInAsDefaultUser());
    cloud::ThingsboardClient& cloud = tb->client();
    // The device is kept as the JSON received and is sent back whole later, with only the firmware
    // added.
    std::optional<Json> device = support::await(cloud.getDeviceService().getDeviceJson(kCloudId));
    ASSERT_TRUE(device);
    const QString profile = client::qs((*device)["deviceProfileId"].value("id", ""));
    cloud::SortOrder newest;
    newest.property = QStringLiteral("createdTime");
    const auto packages =
        support::await(cloud.getOtaPackageService().getOtaPackagesByDeviceProfileId(profile, cloud::PageLink(20, 0, newest)));
    ASSERT_EQ(packages.data.size(), 2);
    EXPECT_EQ(packages.data.first().version, QStringLiteral("2.2.0"));
    EXPECT_TRUE(packages.data.first().checksum.has_value());

    // Filled by the handler below, which holds a reference to it; it is declared before the
    // subscriber and so outlives it.
    QStringList states;
    auto subscriber = cloud::TelemetrySubscriber::createEntityAttributesSubscription(
        QStringLiteral("LATEST_TELEMETRY"), cloud::DeviceId(kCloudId),
        {QStringLiteral("fw_state"), QStringLiteral("fwDownloadProgress")}, cloud.getTelemetryService());
    QObject::connect(subscriber.get(), &cloud::TelemetrySubscriber::dataReceived,
                     [&states](const cloud::SubscriptionUpdate& update) {
                         // An update can carry either key, so the download progress is passed
                         // over. The values may be empty, which is checked before the first is
                         // taken.
                         for (const auto& [key, values] : update.data) {
                             if (key == QStringLiteral("fw_state") && !values.isEmpty())
                                 states << values.first().value.value_or(QString());
                         }
                     });
    // Must come before the device is saved: saving starts the update, and a later subscription
    // could miss the first states.
    subscriber->subscribe();
    Json firmware = Json::object();
    firmware["entityType"] = "OTA_PACKAGE";
    firmware["id"] = client::str(packages.data.first().id->id());
    (*device)["firmwareId"] = firmware;
    (void)support::await(cloud.getDeviceService().saveDeviceJson(*device));
    ASSERT_TRUE(support::waitUntil([&] { return states.contains(QStringLiteral("UPDATED")); }, 10000))
        << states.join(QLatin1Char(',')).toStdString();
    // A state can be reported more than once. Only the first of each is kept, in order of arrival,
    // so the list below checks the sequence and not the number of reports.
    states.removeDuplicates();
    EXPECT_EQ(states, (QStringList{QStringLiteral("QUEUED"), QStringLiteral("INITIATED"), QStringLiteral("DOWNLOADING"),
                                   QStringLiteral("VERIFIED"), QStringLiteral("DOWNLOADED"), QStringLiteral("UPDATING"),
                                   QStringLiteral("UPDATED")}));
    subscriber->unsubscribe();
}

// Start-up is the whole test: start() fails unless the program prints its address, which a seed it
// refuses would prevent.
TEST_F(FakeCloudProgram, StartsWithTheSeedFile)
{
    // What the seed holds is read in office_kit's seed test; here only that it is taken.
    ASSERT_NO_FATAL_FAILURE(
        start({QStringLiteral("--seed"), QStringLiteral(QUORVANE_TESTS_DIR "/support/fake_cloud_seed.json")}));
}

// With options it cannot serve, the program must end by itself with exit code 2 and not start
// listening.
TEST(FakeCloudProgramOptions, RefusesWhatItCannotServe)
{
    // Among them are a port above 65535, a slow path without "=" and a delay, a negative delay, a
    // seed that does not exist and one that exists but is not JSON.
    const QStringList rows[] = {
        {},
        {QStringLiteral("--port"), QStringLiteral("70000")},
        {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--slow"), QStringLiteral("/api/ws")},
        {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--slow"), QStringLiteral("/api/*=-5")},
        {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--user"), QString()},
        {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--seed"), QStringLiteral("/nonexistent/seed.json")},
        {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--seed"), QStringLiteral(QUORVANE_TESTS_DIR "/CMakeLists.txt")},
    };
    for (const QStringList& arguments : rows) {
        SCOPED_TRACE(arguments.join(QLatin1Char(' ')).toStdString());
        QProcess process;
        process.start(programPath(), arguments);
        // A program that accepted its options would go on serving, so it would fail here by not
        // ending within ten seconds.
        ASSERT_TRUE(process.waitForFinished(10000));
        EXPECT_EQ(process.exitCode(), 2);
    }
}

}  // namespace
