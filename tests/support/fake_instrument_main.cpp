// quorvane-fake-instrument --port N [--device-id ID] [--model MODEL] [--history-targets A,B]
//                          [--name NAME] [--announce] [--slow METHOD=MS ...]
// Serves one fake instrument on 127.0.0.1:N so the app can be tried by hand against it
// (add it by address 127.0.0.1 and port N); its stored readings are a week of one a
// minute per history target, up to the start. With --announce it also answers
// multicast DNS queries sent to 127.0.0.1 on the port it prints (point the app's mDNS
// group there). Each --slow makes the answers to one RPC method ("*": every method)
// wait that many milliseconds longer.

#include "client/model/target.h"
#include "support/fake_displacement_history.h"
#include "support/fake_instrument.h"
#include "support/fake_mdns_responder.h"
#include "support/port_relay.h"

#include <QDateTime>

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>
#include <memory>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quorvane-fake-instrument"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("A fake Quorvane instrument on 127.0.0.1"));
    parser.addHelpOption();
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Port to listen on."), QStringLiteral("N"));
    const QCommandLineOption id(QStringLiteral("device-id"), QStringLiteral("Instrument id."), QStringLiteral("ID"),
                                QStringLiteral("WY0001"));
    const QCommandLineOption model(QStringLiteral("model"), QStringLiteral("Instrument model."), QStringLiteral("MODEL"),
                                   QStringLiteral("P4"));
    const QCommandLineOption historyTargets(QStringLiteral("history-targets"),
                                            QStringLiteral("Targets with stored readings, comma-separated."),
                                            QStringLiteral("IDS"), QStringLiteral("T1,T2"));
    const QCommandLineOption name(QStringLiteral("name"), QStringLiteral("Name announced by mDNS."),
                                  QStringLiteral("NAME"));
    const QCommandLineOption announce(QStringLiteral("announce"),
                                      QStringLiteral("Answer mDNS queries on 127.0.0.1 for this instrument."));
    const QCommandLineOption slow(QStringLiteral("slow"),
                                  QStringLiteral("Answer METHOD (* for every method) MS milliseconds later; repeatable."),
                                  QStringLiteral("METHOD=MS"));
    parser.addOptions({port, id, model, historyTargets, name, announce, slow});
    parser.process(app);

    bool valid = false;
    const int portNumber = parser.value(port).toInt(&valid);
    if (!valid || portNumber <= 0 || portNumber > 65535) {
        std::fprintf(stderr, "--port N is required (1..65535)\n");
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
    int index = 0;
    for (const auto& target : parser.value(historyTargets).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        history.addSeries(target, now - 7LL * 86400000, now, 60000);
        const double left = 80 + (index % 2) * 260;
        client::Target shown = client::Target::create(target, client::DisplayRect{left, 140, left + 180, 300}, target);
        shown.cameraId = index / 2;
        targets.push_back(shown.convertToJson());
        ++index;
    }
    instrument.targets = targets;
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
    if (parser.isSet(announce)) {
        responder = std::make_unique<support::FakeMdnsResponder>();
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
        std::printf("mdns responder on 127.0.0.1:%d\n", responder->port());
    }
    std::fflush(stdout);
    return app.exec();
}
