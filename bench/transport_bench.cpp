// The cost on the UI thread of a large reply: the whole exchange over loopback with
// the longest stall of the event loop meanwhile (decoding happens on a worker), and
// the bounded cost of logging such a reply and of masking one log line.

#include "base/clock.h"
#include "base/log.h"
#include "base/net/http_transport.h"
#include "base/network_settings.h"
#include "base/redact.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <algorithm>

namespace {

using client::Json;

QCoreApplication& application()
{
    static int argc = 1;
    static char name[] = "quorvane_bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

QByteArray jsonOf(std::size_t targetBytes)
{
    Json items = Json::array();
    std::size_t approx = 0;
    for (int i = 0; approx < targetBytes; ++i) {
        Json item{{"id", i}, {"name", "target " + std::to_string(i)}, {"x", i * 0.25}, {"ok", i % 2 == 0}};
        approx += item.dump().size() + 1;
        items.push_back(std::move(item));
    }
    return client::json::dump(Json{{"code", "200"}, {"msg", "success"}, {"data", {{"items", items}}}});
}

// Answers every request on loopback with one fixed JSON reply, on a thread of its
// own: its writes of the reply are no part of the UI thread's stalls.
class FixedServer {
public:
    explicit FixedServer(const QByteArray& body)
        : _reply("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
                 + QByteArray::number(body.size()) + "\r\n\r\n" + body)
    {
        _thread.start();
        _server = new QTcpServer;
        _server->moveToThread(&_thread);
        QMetaObject::invokeMethod(
            _server,
            [this] {
                _server->listen(QHostAddress::LocalHost, 0);
                QObject::connect(_server, &QTcpServer::newConnection, _server, [this] {
                    while (QTcpSocket* socket = _server->nextPendingConnection()) {
                        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                            if (socket->readAll().contains("\r\n\r\n"))
                                socket->write(_reply);
                        });
                    }
                });
                _port = _server->serverPort();
            },
            Qt::BlockingQueuedConnection);
    }
    ~FixedServer()
    {
        QMetaObject::invokeMethod(_server, [this] { delete _server; }, Qt::BlockingQueuedConnection);
        _thread.quit();
        _thread.wait();
    }
    [[nodiscard]] QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/api/rpc").arg(_port)); }

private:
    QByteArray _reply;
    QThread _thread;
    QTcpServer* _server = nullptr;  // lives on _thread
    quint16 _port = 0;
};

void BM_LargeReplyOverLoopback(benchmark::State& state)
{
    application();
    const QByteArray body = jsonOf(static_cast<std::size_t>(state.range(0)) << 20);
    FixedServer server(body);
    client::HttpTransport transport(client::Clock::system());
    client::HttpPolicy policy = client::cloudPolicy(client::NetworkSettings());
    qint64 longestStallMs = 0;
    for (auto _ : state) {
        bool done = false;
        QEventLoop loop;
        QElapsedTimer sinceTick;
        QTimer ticks;
        // The loop ends at the first tick after the reply is dropped, so its freeing
        // counts too.
        QObject::connect(&ticks, &QTimer::timeout, &loop, [&] {
            longestStallMs = std::max(longestStallMs, sinceTick.restart());
            if (done)
                loop.quit();
        });
        sinceTick.start();
        ticks.start(1);
        client::OutgoingRequest request;
        request.url = server.url();
        auto run = [&]() -> QCoro::Task<> {
            const client::HttpReply reply = co_await transport.send(std::move(request), policy);
            benchmark::DoNotOptimize(reply.body.size());
            done = true;
        };
        auto task = run();
        loop.exec();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * body.size());
    state.counters["longest_ui_stall_ms"] = static_cast<double>(longestStallMs);
}
// Up to the cloud cap (64 MiB, with room for the envelope). Goal: longest stall ≤ 16 ms.
BENCHMARK(BM_LargeReplyOverLoopback)->Arg(4)->Arg(32)->Arg(60)->Unit(benchmark::kMillisecond)->UseRealTime();

// A download of that size to a file: chunks, sync and rename off the UI thread.
// Goal: longest stall ≤ 16 ms.
void BM_LargeDownloadOverLoopback(benchmark::State& state)
{
    application();
    QByteArray body(static_cast<qsizetype>(state.range(0)) << 20, Qt::Uninitialized);
    for (qsizetype i = 0; i < body.size(); ++i)
        body[i] = static_cast<char>(i * 7);
    FixedServer server(body);
    client::HttpTransport transport(client::Clock::system());
    client::HttpPolicy policy = client::cloudPolicy(client::NetworkSettings());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("download.bin"));
    qint64 longestStallMs = 0;
    for (auto _ : state) {
        bool done = false;
        QEventLoop loop;
        QElapsedTimer sinceTick;
        QTimer ticks;
        // The loop ends at the first tick after the reply is dropped, so its freeing
        // counts too.
        QObject::connect(&ticks, &QTimer::timeout, &loop, [&] {
            longestStallMs = std::max(longestStallMs, sinceTick.restart());
            if (done)
                loop.quit();
        });
        sinceTick.start();
        ticks.start(1);
        client::OutgoingRequest request;
        request.url = server.url();
        auto run = [&]() -> QCoro::Task<> {
            const client::HttpReply reply = co_await transport.download(std::move(request), policy, path);
            benchmark::DoNotOptimize(reply.status);
            done = true;
        };
        auto task = run();
        loop.exec();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * body.size());
    state.counters["longest_ui_stall_ms"] = static_cast<double>(longestStallMs);
}
BENCHMARK(BM_LargeDownloadOverLoopback)->Arg(32)->Arg(60)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LogTextOfALargeReply(benchmark::State& state)
{
    const client::HttpReply reply = client::HttpReply::decode(200, "application/json", jsonOf(16u << 20));
    for (auto _ : state)
        benchmark::DoNotOptimize(reply.logText());
}
BENCHMARK(BM_LogTextOfALargeReply)->Unit(benchmark::kMicrosecond);

void BM_RedactOneLogLine(benchmark::State& state)
{
    const QString line = QString::fromUtf8(jsonOf(64 * 1024).left(client::kLogMessageLimit))
        + QStringLiteral(R"(,"password":"horse battery staple")");
    for (auto _ : state)
        benchmark::DoNotOptimize(client::redactedText(line));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * line.size() * 2);
}
BENCHMARK(BM_RedactOneLogLine)->Unit(benchmark::kMicrosecond);

}  // namespace
