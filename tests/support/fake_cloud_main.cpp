// quorvane-fake-cloud --port N [--user USER] [--password PASSWORD] [--device-id ID]
//                     [--cloud-id UUID] [--slow PATH=MS ...] [--seed FILE ...]
// Serves a fake cloud platform on 127.0.0.1:N so the app can be tried by hand against it
// (set the app's platform address to http://127.0.0.1:N). Its sign-in page takes one
// user; it holds one instrument's device, named by the instrument's id, with a
// timed-measurement plan as shared attribute "measureSchedule" and the low-power
// readings as time series, two firmware packages of its profile, and serves the
// telemetry WebSocket "/api/ws". A firmware assigned to a device is reported as
// updating, one state every --ota-step-ms (0: never). Each --slow
// makes the replies to a path (a prefix when it ends in "*") wait MS milliseconds
// longer. Each --seed adds the records of a seed file (projects, devices, relations,
// attributes, alarms, work orders, inbox, preferences; tests/support/fake_cloud_seed.json
// is one). Port 0 lets the system choose; the port is printed either way.

#include "support/fake_cloud.h"
#include "support/fake_cloud_parts.h"
#include "support/port_relay.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace {

using client::Json;

// A plan the panel can show: every 15 minutes, no windows, low power off.
Json seededPlan()
{
    return Json::parse(R"({"enabled":true,"windows":[],)"
                       R"("trigger":{"type":"continuous","catchUp":true,"minRunSeconds":60},)"
                       R"("measureMode":"RoundRobin","roundRobinInterval":15,)"
                       R"("sleep":{"enabled":false,"wakeEarlySeconds":180,"minSeconds":300,"delaySeconds":3}})");
}

// Two releases of the device's firmware, with the digests of their (absent) images.
std::vector<std::pair<std::string, std::string>> seededFirmware()
{
    return {{"2.1.0", "9f2c7d5e0b4a61c38e7f1d2a5b6c9e0f3a4b7c8d1e2f5a6b9c0d3e4f7a8b1c2d"},
            {"2.2.0", "4e1a9b3c7d2f6e0a5b8c1d4e7f0a3b6c9d2e5f8a1b4c7d0e3f6a9b2c5d8e1f4a"}};
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quorvane-fake-cloud"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("A fake cloud platform for Quorvane on 127.0.0.1"));
    parser.addHelpOption();
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Port to listen on (0: any free one)."),
                                  QStringLiteral("N"));
    // Defaults, named once for the options and their help.
    const QString defaultUser = QStringLiteral("engineer@example.com");
    const QString defaultPassword = QStringLiteral("quorvane");
    const QString defaultDevice = QStringLiteral("WY0001");
    const QString defaultCloudId = QStringLiteral("0f0e0d0c-0000-4000-8000-00000000d001");
    auto help = [](const char* text, const QString& fallback) {
        return QStringLiteral("%1 (default %2).").arg(QLatin1String(text), fallback);
    };
    const QCommandLineOption user(QStringLiteral("user"), help("The one user the sign-in page takes", defaultUser),
                                  QStringLiteral("USER"), defaultUser);
    const QCommandLineOption password(QStringLiteral("password"), help("That user's password", defaultPassword),
                                      QStringLiteral("PASSWORD"), defaultPassword);
    const QCommandLineOption deviceId(QStringLiteral("device-id"),
                                      help("The instrument's id, the cloud device's name", defaultDevice),
                                      QStringLiteral("ID"), defaultDevice);
    const QCommandLineOption cloudId(QStringLiteral("cloud-id"), help("The cloud device's id", defaultCloudId),
                                     QStringLiteral("UUID"), defaultCloudId);
    const QCommandLineOption slow(QStringLiteral("slow"),
                                  QStringLiteral("Reply to PATH (a prefix when it ends in *) MS milliseconds later; "
                                                 "repeatable."),
                                  QStringLiteral("PATH=MS"));
    const QCommandLineOption seed(QStringLiteral("seed"),
                                  QStringLiteral("Add the records of a seed file (JSON; none by default); repeatable."),
                                  QStringLiteral("FILE"));
    const QCommandLineOption otaStep(QStringLiteral("ota-step-ms"),
                                     help("After a firmware is assigned, report one update state every MS "
                                          "milliseconds; 0 never", QStringLiteral("1500")),
                                     QStringLiteral("MS"), QStringLiteral("1500"));
    parser.addOptions({port, user, password, deviceId, cloudId, slow, seed, otaStep});
    parser.process(app);

    bool valid = false;
    const int portNumber = parser.value(port).toInt(&valid);
    if (!valid || portNumber < 0 || portNumber > 65535) {
        std::fprintf(stderr, "--port N is required (0..65535)\n");
        return 2;
    }
    if (parser.value(user).isEmpty()) {
        std::fprintf(stderr, "--user must not be empty\n");
        return 2;
    }

    support::FakeCloud cloud;
    for (const QString& row : parser.values(slow)) {
        const qsizetype split = row.lastIndexOf(QLatin1Char('='));
        const int ms = split > 0 ? row.mid(split + 1).toInt(&valid) : 0;
        if (split <= 0 || !valid || ms < 0) {
            std::fprintf(stderr, "--slow wants PATH=MS, not %s\n", qPrintable(row));
            return 2;
        }
        cloud.slowDown(row.left(split), ms);
    }
    cloud.loginUser = parser.value(user);
    cloud.loginPassword = parser.value(password);
    cloud.user["email"] = client::str(cloud.loginUser);
    cloud.user["name"] = client::str(cloud.loginUser);

    const QString id = parser.value(cloudId);
    const QString type = QStringLiteral("DEVICE");
    Json device = Json::object();
    device["id"] = support::FakeCloud::entityId(type, id);
    device["name"] = client::str(parser.value(deviceId));
    device["label"] = client::str(QStringLiteral("Fake ") + parser.value(deviceId));
    device["type"] = "wy";
    cloud.putDevice(device);
    cloud.setAttribute(type, id, QStringLiteral("SHARED_SCOPE"), QStringLiteral("measureSchedule"), seededPlan());
    // What the instrument reports of itself over its cloud link, which the app's
    // cloud source matches to the instrument.
    cloud.setAttribute(type, id, QStringLiteral("CLIENT_SCOPE"), QStringLiteral("deviceId"),
                       client::str(parser.value(deviceId)));
    cloud.setAttribute(type, id, QStringLiteral("SERVER_SCOPE"), QStringLiteral("active"), true);
    // Awake since an hour ago, the next run in a quarter of an hour.
    const qint64 nowMs = QDateTime::currentMSecsSinceEpoch();
    const qint64 nowS = nowMs / 1000;
    cloud.addPoint(type, id, QStringLiteral("measureSleep"), nowMs, false);
    cloud.addPoint(type, id, QStringLiteral("sleepTs"), nowMs, nowS - 2 * 3600);
    cloud.addPoint(type, id, QStringLiteral("wakeTs"), nowMs, nowS - 3600);
    cloud.addPoint(type, id, QStringLiteral("nextMeasureTs"), nowMs, nowS + 15 * 60);
    const Json stored = cloud.device(id).value_or(Json::object());
    for (const auto& [version, checksum] : seededFirmware()) {
        Json package = Json::object();
        package["deviceProfileId"] = stored.value("deviceProfileId", Json::object());
        package["type"] = "FIRMWARE";
        package["title"] = "Quorvane firmware";
        package["version"] = version;
        package["checksumAlgorithm"] = "SHA256";
        package["checksum"] = checksum;
        package["createdTime"] = nowMs - (version == std::string("2.1.0") ? 86400000 : 0);
        cloud.putOtaPackage(package);
    }
    const int stepMs = parser.value(otaStep).toInt(&valid);
    if (!valid || stepMs < 0) {
        std::fprintf(stderr, "--ota-step-ms wants MS >= 0\n");
        return 2;
    }
    cloud.reportFirmwareUpdates(stepMs);

    for (const QString& file : parser.values(seed)) {
        const QString refused = cloud.loadSeedFile(file);
        if (!refused.isEmpty()) {
            std::fprintf(stderr, "--seed: %s\n", qPrintable(refused));
            return 2;
        }
    }

    // The seed's live rows: one telemetry point each a second, to the stored series and the WebSocket.
    QTimer liveTimer;
    QObject::connect(&liveTimer, &QTimer::timeout, [&cloud] {
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        for (const Json& row : cloud.live) {
            const double phase = double(now % 60000) / 60000.0;
            const double value = row.value("base", 0.0) + row.value("swing", 0.1) * std::sin(phase * 2 * std::numbers::pi);
            cloud.ws().pushTelemetry(client::qs(row.value("entityType", "DEVICE")), client::qs(row.value("id", "")),
                                     client::qs(row.value("key", "")), now, value);
        }
    });
    if (!cloud.live.empty())
        liveTimer.start(1000);

    support::PortRelay relay(static_cast<quint16>(portNumber), cloud.http().port());
    if (!relay.ok()) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1:%d: %s\n", portNumber, qPrintable(relay.error()));
        return 1;
    }
    cloud.announcedBaseUrl = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(relay.port()));
    QObject::connect(&cloud.http(), &support::FakeHttpServer::requestReceived,
                     [](const support::RecordedRequest& request) {
                         std::printf("%s %s\n", request.method.constData(), qPrintable(request.path));
                         std::fflush(stdout);
                     });
    std::printf("fake cloud listening on %s\n", qPrintable(cloud.announcedBaseUrl.toString()));
    std::printf("user %s, device %s with cloud id %s\n", qPrintable(cloud.loginUser),
                qPrintable(parser.value(deviceId)), qPrintable(id));
    std::fflush(stdout);
    return app.exec();
}
