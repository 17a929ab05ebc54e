// A work-order attachment of 200 MiB (QUORVANE_ATTACHMENT_MIB to change it; 4 MiB
// with --short) read and encoded as the picker does, kept as the form keeps it, and
// sent in the create request's body through the transport to a loopback server that
// counts what it receives. "peak_per_file" is the growth of the process's resident
// high-water mark over the file's size, from just before the file is read to the
// reply; one run in a fresh process, so the mark is this road's own. Goal: under
// about 2.5.

#include "base/clock.h"
#include "base/net/http_transport.h"
#include "base/network_settings.h"
#include "bench_args.h"
#include "cloud/model/workorder_requests.h"
#include "view_models/workorder/workorder_attachment.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <qcoro/qcorotask.h>

#include <atomic>
#include <fstream>
#include <string>

namespace {

qint64 gFileMib = 200;

// VmHWM or VmRSS of /proc/self/status, in bytes; 0 where there is none.
qint64 statusBytes(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key, 0) == 0)
            return std::stoll(line.substr(std::string(key).size() + 1)) * 1024;
    }
    return 0;
}

// Reads each request's body and throws it away, counting it, then answers with an
// empty JSON object; on a thread of its own.
class CountingServer {
public:
    CountingServer()
    {
        _thread.start();
        _server = new QTcpServer;
        _server->moveToThread(&_thread);
        QMetaObject::invokeMethod(
            _server,
            [this] {
                _server->listen(QHostAddress::LocalHost, 0);
                QObject::connect(_server, &QTcpServer::newConnection, _server, [this] {
                    while (QTcpSocket* socket = _server->nextPendingConnection())
                        _serve(socket);
                });
                _port = _server->serverPort();
            },
            Qt::BlockingQueuedConnection);
    }
    ~CountingServer()
    {
        QMetaObject::invokeMethod(_server, [this] { delete _server; }, Qt::BlockingQueuedConnection);
        _thread.quit();
        _thread.wait();
    }
    [[nodiscard]] QUrl url() const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1/r/QevWorkorder__createWorkorder").arg(_port));
    }
    [[nodiscard]] qint64 received() const { return _received; }

private:
    void _serve(QTcpSocket* socket)
    {
        auto head = std::make_shared<QByteArray>();
        auto left = std::make_shared<qint64>(-1);  // body bytes still to come; -1 in the head
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, head, left] {
            while (socket->bytesAvailable() > 0) {
                if (*left < 0) {
                    head->append(socket->read(4096));
                    const qsizetype end = head->indexOf("\r\n\r\n");
                    if (end < 0)
                        continue;
                    const qsizetype at = head->toLower().indexOf("content-length:");
                    const qsizetype eol = head->indexOf("\r\n", at);
                    *left = at < 0 ? 0 : head->mid(at + 15, eol - at - 15).trimmed().toLongLong();
                    const qint64 already = head->size() - (end + 4);
                    *left -= already;
                    _received += already;
                    head->clear();
                } else {
                    const qint64 n = socket->skip(std::min<qint64>(*left, 1 << 20));
                    *left -= n;
                    _received += n;
                }
                if (*left == 0) {
                    *left = -1;
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 2\r\n\r\n{}");
                }
            }
        });
    }

    QThread _thread;
    QTcpServer* _server = nullptr;  // lives on _thread
    quint16 _port = 0;
    std::atomic<qint64> _received = 0;
};

void BM_WorkorderAttachmentUpload(benchmark::State& state)
{
    const qint64 fileBytes = gFileMib * 1024 * 1024;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("clip.mp4"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            state.SkipWithError("cannot write the file");
            return;
        }
        QByteArray block(1024 * 1024, Qt::Uninitialized);
        for (qsizetype i = 0; i < block.size(); ++i)
            block[i] = char((i * 37 + 11) & 0xff);
        for (qint64 written = 0; written < fileBytes; written += block.size())
            file.write(block);
    }
    CountingServer server;
    client::HttpTransport transport(client::Clock::system());
    const client::HttpPolicy policy = client::cloudPolicy(client::NetworkSettings());
    qint64 bodyBytes = 0;
    int status = 0;
    const qint64 before = statusBytes("VmRSS:");
    for (auto _ : state) {
        // What the form keeps for a retry, beside the request sent.
        const client::EncodedFile kept = client::encodeFileBase64(path, client::kWorkorderAttachmentMaxBytes);
        cloud::WorkorderCreateRequest create;
        create.workorderType = QStringLiteral("GENERAL");
        create.title = QStringLiteral("Deck camera clip");
        create.description = QStringLiteral("Recorded at the crest");
        create.attachment = cloud::WorkorderAttachmentRequest{QStringLiteral("clip.mp4"), kept.base64};
        create.refs.append({QStringLiteral("RELATED"), QStringLiteral("PROJECT"), QStringLiteral("p-1")});
        client::OutgoingRequest request;
        request.method = "POST";
        request.url = server.url();
        request.headers.append({QByteArray("Content-Type"), QByteArray("application/json")});
        request.bodySource = client::piecesSource(create.argumentsPieces());
        QEventLoop loop;
        auto run = [&]() -> QCoro::Task<> {
            try {
                const client::HttpReply reply = co_await transport.send(std::move(request), policy);
                status = reply.status;
            } catch (const std::exception&) {
                status = -1;
            }
            loop.quit();
        };
        auto task = run();
        loop.exec();
        bodyBytes = server.received();
    }
    if (status != 200)
        state.SkipWithError("the upload failed");
    state.SetBytesProcessed(state.iterations() * fileBytes);
    state.counters["body_per_file"] = double(bodyBytes) / double(fileBytes);
    state.counters["peak_per_file"] = double(statusBytes("VmHWM:") - before) / double(fileBytes);
}
BENCHMARK(BM_WorkorderAttachmentUpload)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const bool isShort = bench::initializeBenchmark(argc, argv);
    gFileMib = qEnvironmentVariableIsSet("QUORVANE_ATTACHMENT_MIB") ? qEnvironmentVariableIntValue("QUORVANE_ATTACHMENT_MIB")
               : isShort                                             ? 4
                                                                     : 200;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
