// quorvane-fake-instrument [--port N] [--measuring] [--device-id ID] [--model MODEL] [--history-targets A,B]
//                          [--name NAME] [--announce | --announce-local] [--slow METHOD=MS ...]
//                          [--cruise-paths N] [--push-pictures MS] [--wifi-client-password PASS]
// Serves one fake instrument on 127.0.0.1:N (default 9999, the instruments' port) so the
// app can be tried by hand against it (add it by address 127.0.0.1); its stored readings are a week of one a minute per
// history target, up to the start. While it measures (from a start until a stop, and
// inside the windows of a stored schedule) it pushes a displacement reading per
// target every second and an environment reading every 10 s on "/ws"; --measuring
// starts it measuring as if Start had been pressed. With
// --announce it also answers multicast DNS queries sent to 127.0.0.1 on the port it
// prints (point the app's mDNS group there) as the instruments do, under the bare
// "_wydevice._tcp"; --announce-local answers as a standard responder, only names
// under "local". Each --slow makes the answers to one RPC method ("*": every method)
// wait that many milliseconds longer. --cruise-paths N puts the targets on camera 0,
// dealt over paths 1..N at point 1 (as on a pan/tilt model); --push-pictures MS sends
// a drawn picture per camera on "/ws" every MS milliseconds. --wifi-client-password
// stores a password for the Wi-Fi client interface ("wlan0"), as getWifi reports it.

#include "model/target.h"
#include "support/fake_displacement_history.h"
#include "support/fake_instrument.h"
#include "support/fake_mdns_responder.h"
#include "support/jpeg.h"
#include "support/port_relay.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QImage>
#include <QPainter>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {

// A dark scene with a bright disc at each target of the camera, so the regions drawn
// over it have something to frame; the shade moves with each frame.
QString drawnPicture(const client::Json& targets, qint64 cameraId, int frame)
{
    // The regions' display rectangles are on a canvas of the picture's size.
    QImage image(640, 480, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((frame * 7 + static_cast<int>(cameraId) * 120) % 360, 60, 70));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    for (const auto& item : targets) {
        const client::Target target = client::Target::fromJson(item);
        if (target.cameraId != cameraId)
            continue;
        const client::DisplayRect rect = target.rect();
        painter.drawEllipse(QPointF((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2), 12, 12);
    }
    painter.end();
    return QString::fromLatin1(support::jpegOf(image).toBase64());
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quorvane-fake-instrument"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "A fake Quorvane instrument on 127.0.0.1. While it measures (after startMeasurement until wyStopMeasure,\n"
        "and inside the windows of a stored, enabled schedule) it pushes on /ws one displacement reading per\n"
        "target every second (a slow drift with noise, sigma included) and an environment reading every 10 s."));
    parser.addHelpOption();
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Port to listen on (default 9999)."),
                                  QStringLiteral("N"), QStringLiteral("9999"));
    const QCommandLineOption measuring(QStringLiteral("measuring"),
                                       QStringLiteral("Start measuring at once, as after the start panel's Start."));
    const QCommandLineOption id(QStringLiteral("device-id"), QStringLiteral("Instrument id."), QStringLiteral("ID"),
                                QStringLiteral("WY0001"));
    const QCommandLineOption model(QStringLiteral("model"), QStringLiteral("Instrument model."), QStringLiteral("MODEL"),
                                   QStringLiteral("P4"));
    const QCommandLineOption historyTargets(QStringLiteral("history-targets"),
                                            QStringLiteral("Targets with stored readings, comma-separated."),
                                            QStringLiteral("IDS"), QStringLiteral("T1,T2"));
    const QCommandLineOption name(QStringLiteral("name"), QStringLiteral("Name announced by mDNS."),
                                  QStringLiteral("NAME"));
    const QCommandLineOption announce(
        QStringLiteral("announce"),
        QStringLiteral("Answer mDNS queries on 127.0.0.1 for this instrument, as instruments do (bare _wydevice._tcp)."));
    const QCommandLineOption announceLocal(
        QStringLiteral("announce-local"),
        QStringLiteral("Answer mDNS queries on 127.0.0.1 as a standard responder: only names under \"local\"."));
    const QCommandLineOption slow(QStringLiteral("slow"),
                                  QStringLiteral("Answer METHOD (* for every method) MS milliseconds later; repeatable."),
                                  QStringLiteral("METHOD=MS"));
    const QCommandLineOption cruisePaths(QStringLiteral("cruise-paths"),
                                         QStringLiteral("Deal the targets over N cruise paths on camera 0."),
                                         QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption pushPictures(QStringLiteral("push-pictures"),
                                          QStringLiteral("Push a picture per camera on /ws every MS milliseconds."),
                                          QStringLiteral("MS"), QStringLiteral("0"));
    const QCommandLineOption wifiClientPassword(QStringLiteral("wifi-client-password"),
                                                QStringLiteral("Password stored for the Wi-Fi client interface."),
                                                QStringLiteral("PASS"));
    parser.addOptions({port, measuring, id, model, historyTargets, name, announce, announceLocal, slow, cruisePaths,
                       pushPictures, wifiClientPassword});
    parser.process(app);

    bool valid = false;
    const int portNumber = parser.value(port).toInt(&valid);
    if (!valid || portNumber <= 0 || portNumber > 65535) {
        std::fprintf(stderr, "--port wants 1..65535, not %s\n", qPrintable(parser.value(port)));
        return 2;
    }

    const int pathCount = parser.value(cruisePaths).toInt(&valid);
    if (!valid || pathCount < 0) {
        std::fprintf(stderr, "--cruise-paths wants a count, not %s\n", qPrintable(parser.value(cruisePaths)));
        return 2;
    }
    const int pictureMs = parser.value(pushPictures).toInt(&valid);
    if (!valid || pictureMs < 0) {
        std::fprintf(stderr, "--push-pictures wants milliseconds, not %s\n", qPrintable(parser.value(pushPictures)));
        return 2;
    }

    support::FakeInstrument instrument(parser.value(id), parser.value(model));
    for (const QString& row : parser.values(slow)) {
        const qsizetype split = row.lastIndexOf(QLatin1Char('='));
        const int ms = split > 0 ? row.mid(split + 1).toInt(&valid) : 0;
        if (split <= 0 || !valid || ms < 0) {
            std::fprintf(stderr, "--slow wants METHOD=MS, not %s\n", qPrintable(row));
            return 2;
        }
        instrument.rpcDelayMs.insert(row.left(split), ms);
    }
    support::FakeDisplacementHistory history(instrument);
    const qint64 now = QDateTime::currentMSecsSinceEpoch() / 60000 * 60000;
    // Each history target is also one of the instrument's targets, so the app lists it:
    // two to a camera, side by side.
    client::Json targets = client::Json::array();
    client::Json paths = client::Json::array();
    for (int path = 1; path <= pathCount; ++path) {
        paths.push_back({{"id", path},
                         {"enabled", true},
                         {"order", path - 1},
                         {"fallbackFor", nullptr},
                         {"cruisePoints", client::Json::array({{{"id", 1},
                                                                {"targets", client::Json::array()},
                                                                {"transitionTarget", nullptr},
                                                                {"xAngle", 0.0},
                                                                {"yAngle", 0.0},
                                                                {"basePointTarget", nullptr},
                                                                {"setting", nullptr}}})}});
    }
    int index = 0;
    for (const auto& target : parser.value(historyTargets).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        history.addSeries(target, now - 7LL * 86400000, now, 60000);
        // Side by side, two to a row (or to a camera without paths).
        const int slot = pathCount > 0 ? index / pathCount : index;
        const double left = 80 + (slot % 2) * 260;
        const double top = 140 + (pathCount > 0 ? (slot / 2) * 200 : 0);
        client::Target shown = client::Target::create(target, client::DisplayRect{left, top, left + 180, top + 160}, target);
        shown.targetModel = index % 2 == 0 ? QStringLiteral("QR-50") : QStringLiteral("QR-80");
        if (pathCount > 0) {
            const int path = index % pathCount;
            shown.cruisingPath = path + 1;
            shown.cruisingPoint = 1;
            paths[path]["cruisePoints"][0]["targets"].push_back(target.toStdString());
        } else {
            shown.cameraId = index / 2;
        }
        targets.push_back(shown.convertToJson());
        ++index;
    }
    instrument.targets = targets;
    instrument.measuringByHand = parser.isSet(measuring);
    if (parser.isSet(wifiClientPassword))
        instrument.wifi["config"]["wlan0"]["password"] = parser.value(wifiClientPassword).toStdString();
    if (pathCount > 0)
        instrument.cruisePaths = paths;
    support::PortRelay relay(static_cast<quint16>(portNumber), instrument.port());
    if (!relay.ok()) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1:%d: %s\n", portNumber, qPrintable(relay.error()));
        return 1;
    }
    QObject::connect(&instrument, &support::FakeInstrument::rpcReceived, [](const support::RpcCall& call) {
        std::printf("rpc %s %s\n", qPrintable(call.method), client::json::dump(call.params).constData());
        std::fflush(stdout);
    });
    std::printf("fake instrument %s listening on http://127.0.0.1:%d\n", qPrintable(parser.value(id)), portNumber);
    std::unique_ptr<support::FakeMdnsResponder> responder;
    if (parser.isSet(announce) || parser.isSet(announceLocal)) {
        const bool standard = parser.isSet(announceLocal);
        responder = std::make_unique<support::FakeMdnsResponder>(standard ? support::FakeMdnsResponder::Mode::standard
                                                                           : support::FakeMdnsResponder::Mode::bare);
        const std::string deviceId = parser.value(id).toStdString();
        support::FakeMdnsResponder::Instrument advertised;
        advertised.instance = deviceId;
        advertised.host = parser.value(id).toLower().toStdString();
        advertised.port = static_cast<std::uint16_t>(portNumber);
        std::vector<std::string> texts{"deviceId=" + deviceId, "deviceModel=" + parser.value(model).toStdString()};
        if (parser.isSet(name))
            texts.push_back("deviceName=" + parser.value(name).toStdString());
        advertised.texts = {texts};
        responder->addInstrument(advertised);
        std::printf("mdns responder on 127.0.0.1:%d%s\n", responder->port(),
                    standard ? " (standard: names under \"local\" only)" : "");
    }
    std::fflush(stdout);
    instrument.measureLive(client::Clock::system());
    // The instrument's clock follows this machine's, so the app sees no drift.
    QTimer clock;
    auto tick = [&] {
        const QDateTime now = QDateTime::currentDateTime();
        instrument.deviceTime["timestampMillis"] = now.toMSecsSinceEpoch();
        instrument.deviceTime["timestamp"] = now.toSecsSinceEpoch();
        instrument.deviceTime["dateTime"] = now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
    };
    tick();
    QObject::connect(&clock, &QTimer::timeout, tick);
    clock.start(1000);
    QTimer pictures;
    int frame = 0;
    QObject::connect(&pictures, &QTimer::timeout, [&] {
        qint64 lastCamera = 0;
        for (const auto& item : instrument.targets)
            lastCamera = std::max(lastCamera, item.value("cameraId", qint64{0}));
        const qint64 ts = QDateTime::currentMSecsSinceEpoch();
        for (qint64 camera = 0; camera <= lastCamera; ++camera)
            instrument.ws().pushImage(static_cast<int>(camera), drawnPicture(instrument.targets, camera, frame), ts);
        ++frame;
    });
    if (pictureMs > 0)
        pictures.start(pictureMs);
    return app.exec();
}
