// The shared HTTP transport on its own: the inactivity time-out, the body cap,
// downloads to a file, the proxy choice, owners, and the one content-type rule.

#include "base/clock.h"
#include "base/net/http_transport.h"
#include "base/net/proxy_choice.h"
#include "base/net/transport_error.h"
#include "base/network_settings.h"

#include "support/await.h"
#include "support/fake_clock.h"
#include "support/fake_http_server.h"

#include <QDir>
#include <QFile>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <ostream>
#include <vector>

namespace {

using client::HttpPolicy;
using client::HttpReply;
using client::Json;
using client::OutgoingRequest;
using client::TransportError;
using Kind = client::TransportError::Kind;
using support::await;
using support::failureOf;
using support::FakeResponse;

// Gives a test its own loopback server, hand-driven clock and transport. The transport is declared
// last, so it is destroyed first, while the clock it was built on still exists.
class Transport : public testing::Test {
protected:
    [[nodiscard]] OutgoingRequest get(const QString& path) const
    {
        OutgoingRequest request;
        request.url = QUrl(server.baseUrl().toString() + path);
        return request;
    }

    // Starts from the cloud policy and replaces only the two limits the tests vary. The time-out
    // is measured on the fake clock, so it runs out only when a test advances that clock.
    static HttpPolicy policy(int replyTimeoutMs = 1000, qint64 cap = 1024 * 1024)
    {
        HttpPolicy p = client::cloudPolicy(client::NetworkSettings());
        p.replyTimeoutMs = replyTimeoutMs;
        p.maxBodyBytes = cap;
        return p;
    }

    support::FakeHttpServer server;
    support::FakeClock clock;
    client::HttpTransport transport{clock};
};

// Bytes that keep coming keep the exchange alive, however long it takes in all;
// silence for the whole time-out ends it.
TEST_F(Transport, TheReplyTimeOutCountsSilenceNotTheWholeTransfer)
{
    const QByteArray body(10 * 100, 'b');
    server.route("GET", QStringLiteral("/slow"), FakeResponse::text(body).inChunks(100));
    server.route("GET", QStringLiteral("/stalls"), FakeResponse::text(body).inChunks(100));
    // The first pass receives the whole body with pauses, the second stops getting bytes after
    // three chunks.
    for (const bool stall : {false, true}) {
        qint64 received = 0;
        OutgoingRequest request = get(stall ? QStringLiteral("/stalls") : QStringLiteral("/slow"));
        // Progress reports the running total, which tells the loop below that a chunk has reached
        // the client and not merely left the server.
        request.onProgress = [&received](qint64 bytes, qint64) { received = bytes; };
        auto task = transport.send(std::move(request), policy(1000));
        ASSERT_TRUE(support::waitUntil([&] { return !server.requests().isEmpty(); }));
        for (int chunk = 1; chunk <= (stall ? 3 : 10); ++chunk) {
            // Each step stays 100 ms short of the time-out. The chunk must arrive before the next
            // step, or two steps would add up to 1800 ms of silence and end the exchange.
            clock.advance(900);
            ASSERT_TRUE(server.sendNextChunks());
            ASSERT_TRUE(support::waitUntil([&] { return received == chunk * 100; })) << chunk;
        }
        if (!stall) {
            EXPECT_EQ(await(std::move(task)).rawBody, body);  // 9 s in all, never 1 s of silence
        } else {
            // After the third chunk nothing more is sent, so this step alone makes up the full
            // 1000 ms of silence.
            clock.advance(1000);
            const auto failure = failureOf<TransportError>(std::move(task));
            ASSERT_TRUE(failure);
            EXPECT_EQ(failure->kind(), Kind::timeout);
            EXPECT_EQ(failure->message(), QStringLiteral("Request timed out after 1000 ms"));
        }
        // The next pass waits for a non-empty request list, which this pass's request would
        // satisfy at once.
        server.clearRequests();
        while (server.sendNextChunks()) {
        }
    }
    // Both the finished and the timed-out exchange must have taken their timers off the clock.
    EXPECT_EQ(clock.pendingTimers(), 0u);
}

// The status makes the task fail, yet the failure still holds the reply with its JSON body decoded
// and its headers, so a caller can read the server's own explanation.
TEST_F(Transport, AnErrorStatusCarriesItsDecodedReply)
{
    server.route("GET", QStringLiteral("/missing"), FakeResponse::json(Json{{"message", "no"}}, 404));
    const auto failure = failureOf<TransportError>(transport.send(get(QStringLiteral("/missing")), policy()));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->kind(), Kind::status);
    EXPECT_EQ(failure->message(), QStringLiteral("HTTP 404 Not Found"));
    ASSERT_TRUE(failure->reply());
    EXPECT_EQ(failure->reply()->status, 404);
    EXPECT_EQ(failure->reply()->reason, QStringLiteral("Not Found"));
    EXPECT_EQ(failure->reply()->body, (Json{{"message", "no"}}));
    EXPECT_EQ(failure->reply()->header("content-type"), QByteArray("application/json"));
}

TEST_F(Transport, ABodyPastTheCapFailsAsSoonAsItPassesIt)
{
    // With a declared length the excess can be known from the head; without one it shows only by
    // counting the bytes as they come.
    for (const bool withLength : {true, false}) {
        server.route("GET", QStringLiteral("/huge"), FakeResponse::huge(256LL * 1024 * 1024, withLength));
        // The server's counter runs on across both passes, so only the difference belongs to this
        // one.
        const qint64 before = server.streamedBytesWritten();
        const auto failure = failureOf<TransportError>(transport.send(get(QStringLiteral("/huge")), policy(1000, 1024 * 1024)));
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->kind(), Kind::tooLarge);
        EXPECT_EQ(failure->message(), QStringLiteral("The reply is larger than the limit of 1 MiB"));
        // The server may write beyond the 1 MiB cap into socket buffers before it notices the end.
        // 32 MiB leaves room for that and is still an eighth of the body, so reading it all would
        // fail here.
        EXPECT_LT(server.streamedBytesWritten() - before, 32LL * 1024 * 1024) << withLength;
    }
    server.route("GET", QStringLiteral("/fits"), FakeResponse::text(QByteArray(1024, 'f')));
    // The cap is inclusive: a body of exactly 1024 bytes passes a cap of 1024.
    EXPECT_EQ(await(transport.send(get(QStringLiteral("/fits")), policy(1000, 1024))).rawBody.size(), 1024);
}

TEST_F(Transport, ALargeJsonBodyDecodesToTheSameTree)
{
    Json items = Json::array();
    // Halves such as 3 * 0.5 = 1.5 are exact in binary, so the trees can be compared for equality
    // after a trip through text.
    for (int i = 0; i < 7000; ++i)
        items.push_back(Json{{"id", i}, {"name", "item " + std::to_string(i)}, {"value", i * 0.5}});
    const FakeResponse big = FakeResponse::json(items);
    // Guards the test itself: a body under this threshold would not take the worker path that the
    // test is about.
    ASSERT_GT(big.body.size(), client::kWorkerDecodeBytes);
    server.route("GET", QStringLiteral("/big"), big);
    const HttpReply reply = await(transport.send(get(QStringLiteral("/big")), policy(1000, 16 * 1024 * 1024)));
    EXPECT_EQ(reply.body, items);
}

class Download : public Transport {
protected:
    // Hidden files are listed too, so a temporary file whose name starts with a dot cannot go
    // unnoticed.
    [[nodiscard]] QStringList filesHere() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); }

    QTemporaryDir dir;
};

TEST_F(Download, WritesTheBodyToTheFileAndNothingElse)
{
    // Many chunks, each byte telling its place: a chunk written twice, lost or out of
    // order on the writer's thread shows.
    QByteArray body(4 * 1024 * 1024 + 17, Qt::Uninitialized);
    // i * 7 alone repeats every 256 bytes, so the block number i >> 12 is mixed in: byte 0 is 0,
    // while byte 4096 is 28672 ^ 1, whose low byte is 1. Swapped neighbouring blocks therefore
    // differ. The odd 17 bytes make the last piece a partial one.
    for (qsizetype i = 0; i < body.size(); ++i)
        body[i] = static_cast<char>((i * 7) ^ (i >> 12));
    server.route("GET", QStringLiteral("/file"), FakeResponse::text(body, 200, "application/octet-stream"));
    const QString path = dir.filePath(QStringLiteral("firmware.bin"));
    const HttpReply reply = await(transport.download(get(QStringLiteral("/file")), policy(1000, 8 * 1024 * 1024), path));
    EXPECT_EQ(reply.status, 200);
    // A download's body goes to the file alone; the reply brings back only the status and headers.
    EXPECT_TRUE(reply.rawBody.isEmpty());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), body);
    // The exact list also catches a temporary file left beside the finished one.
    EXPECT_EQ(filesHere(), QStringList{QStringLiteral("firmware.bin")});
}

// One way for a download to go wrong and the failure kind it must give. The name becomes part of
// the test's name, so it may hold only letters, digits and underscores.
struct FailedDownload {
    const char* name;
    FakeResponse response;
    Kind kind;
};

// GoogleTest finds this by argument lookup; without it a failing case would be printed as the raw
// bytes of the struct.
void PrintTo(const FailedDownload& c, std::ostream* os) { *os << c.name; }

// Download is already a test fixture, so only the parameter interface is added, not TestWithParam,
// which would bring in a second testing::Test base.
class DownloadFailure : public Download, public testing::WithParamInterface<FailedDownload> {};

TEST_P(DownloadFailure, LeavesNoFile)
{
    server.route("GET", QStringLiteral("/file"), GetParam().response);
    const QString path = dir.filePath(QStringLiteral("firmware.bin"));
    // The 64 KiB cap is far below the 8 MiB of the PastTheCap case, so that download fails after
    // part of the body may already have been written.
    const auto failure = failureOf<TransportError>(transport.download(get(QStringLiteral("/file")), policy(1000, 64 * 1024), path));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->kind(), GetParam().kind);
    EXPECT_TRUE(filesHere().isEmpty()) << filesHere().join(QLatin1Char(' ')).toStdString();
}

// The cases fail at different stages: on the status, in the middle of the body, and by a lost
// connection. Their names give tests such as Faults/DownloadFailure.LeavesNoFile/PastTheCap.
INSTANTIATE_TEST_SUITE_P(
    Faults, DownloadFailure,
    testing::Values(FailedDownload{"ErrorStatus", FakeResponse::json(Json{{"message", "gone"}}, 404), Kind::status},
                    FailedDownload{"PastTheCap", FakeResponse::huge(8 * 1024 * 1024, false), Kind::tooLarge},
                    FailedDownload{"Dropped", FakeResponse::drop(), Kind::connectionLost}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Download, AnUnwritablePathFailsBeforeSending)
{
    // The route exists so that a request sent by mistake would be answered and recorded, and the
    // empty request list below means something.
    server.route("GET", QStringLiteral("/file"), FakeResponse::text("x"));
    const QString path = dir.filePath(QStringLiteral("no/such/folder/firmware.bin"));
    const auto failure = failureOf<TransportError>(transport.download(get(QStringLiteral("/file")), policy(), path));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->kind(), Kind::writeFailed);
    EXPECT_TRUE(server.requests().isEmpty());
}

// Scoped application proxy: a fake HTTP proxy on loopback.
class ApplicationProxy {
public:
    // The proxy is global to the process, so the old one is saved before it is replaced. The
    // destructor puts it back even when a failed ASSERT leaves the test early.
    explicit ApplicationProxy(quint16 port) : _before(QNetworkProxy::applicationProxy())
    {
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), port));
    }
    ~ApplicationProxy() { QNetworkProxy::setApplicationProxy(_before); }
    // A copy would restore the saved proxy a second time, possibly over a newer setting.
    ApplicationProxy(const ApplicationProxy&) = delete;
    ApplicationProxy& operator=(const ApplicationProxy&) = delete;

private:
    QNetworkProxy _before;
};

// Qt never proxies loopback, so the platform here has a name only the proxy knows.
TEST_F(Transport, TheApplicationProxyCarriesWhatThePolicyAllows)
{
    support::FakeHttpServer proxy;
    proxy.route("*", QStringLiteral("*"), FakeResponse::text("via proxy"));
    // Declared after the fake proxy, so the application setting is undone before the server it
    // points to goes away.
    const ApplicationProxy scoped(proxy.port());
    OutgoingRequest request;
    request.url = QUrl(QStringLiteral("http://platform.test/x"));
    EXPECT_EQ(await(transport.send(request, policy())).rawBody, QByteArray("via proxy"));
    ASSERT_EQ(proxy.requests().size(), 1);
    // The connection went to loopback, but the Host header still names the real target.
    EXPECT_EQ(proxy.requests().first().header("host"), QByteArray("platform.test"));
}

// Requests for a direct connection are counted per origin. No exchange takes place; the test only
// asks which proxy would be chosen for each address.
TEST(ProxyChoice, AnOriginGoesDirectWhileAnExchangeAsksForIt)
{
    support::FakeHttpServer proxy;
    const ApplicationProxy scoped(proxy.port());
    client::ProxyChoice choice;
    const QUrl instrument(QStringLiteral("http://192.0.2.7:8080/api/rpc"));
    const QUrl sameOrigin(QStringLiteral("http://192.0.2.7:8080/api/attribute"));
    const QUrl otherPort(QStringLiteral("http://192.0.2.7:9090/"));
    const auto typeFor = [&](const QUrl& url) { return choice.queryProxy(QNetworkProxyQuery(url)).constFirst().type(); };
    EXPECT_EQ(typeFor(instrument), QNetworkProxy::HttpProxy);
    // Two calls stand for two exchanges running at once, so the count is 2 and it takes two
    // releases to bring the proxy back.
    choice.goDirect(instrument);
    choice.goDirect(instrument);
    // Another path on the same host and port shares the choice, while another port is a different
    // origin and stays on the proxy.
    EXPECT_EQ(typeFor(sameOrigin), QNetworkProxy::NoProxy);
    EXPECT_EQ(typeFor(otherPort), QNetworkProxy::HttpProxy);
    choice.release(instrument);
    EXPECT_EQ(typeFor(sameOrigin), QNetworkProxy::NoProxy) << "one exchange still asks";
    choice.release(instrument);
    EXPECT_EQ(typeFor(sameOrigin), QNetworkProxy::HttpProxy);
}

TEST_F(Transport, AnOwnersExchangesEndWithItAndNoOtherOnes)
{
    server.route("GET", QStringLiteral("/hang"), FakeResponse::hang());
    // Held by pointer so that the test can destroy the owner while an exchange is still running.
    auto owner = std::make_unique<QObject>();
    QObject other;
    auto aborted = transport.send(get(QStringLiteral("/hang")), policy(), owner.get());
    auto gone = transport.send(get(QStringLiteral("/hang")), policy(), owner.get());
    auto untouched = transport.send(get(QStringLiteral("/hang")), policy(), &other);
    // All three must have reached the server first, so that the abort meets exchanges already on
    // the wire.
    ASSERT_TRUE(support::waitUntil([&] { return server.requests().size() == 3; }));

    transport.abort(owner.get());
    const auto cancelled = failureOf<TransportError>(std::move(aborted));
    ASSERT_TRUE(cancelled);
    EXPECT_EQ(cancelled->kind(), Kind::cancelled);
    EXPECT_TRUE(failureOf<TransportError>(std::move(gone)));

    auto late = transport.send(get(QStringLiteral("/hang")), policy(), owner.get());
    ASSERT_TRUE(support::waitUntil([&] { return server.requests().size() == 4; }));
    // Destroying the owner ends the task with client::Cancelled, whereas abort() ends it with a
    // TransportError of kind cancelled. Callers that tell the two apart depend on this.
    owner.reset();
    EXPECT_TRUE(failureOf<client::Cancelled>(std::move(late)));

    // The other owner's exchange is still waiting and ends by its own time-out, which shows that
    // neither the abort nor the destroyed owner touched it.
    clock.advance(1000);
    const auto timedOut = failureOf<TransportError>(std::move(untouched));
    ASSERT_TRUE(timedOut);
    EXPECT_EQ(timedOut->kind(), Kind::timeout);
}

// Qt keeps six connections to one origin and queues the rest; the transport keeps
// that queue itself, so a request's clock starts only when it is handed over.
// Fifty requests at once, each answered 400 ms after it arrives, with a 2 s time-out:
// 3.6 s in all, and not one of them silent for 2 s on the wire.
TEST_F(Transport, ManyRequestsToOneOriginCountOnlyTheirOwnTimeOnTheWire)
{
    constexpr int kRequests = 50;
    server.route("GET", QStringLiteral("/slow"), FakeResponse::text("ok").held());
    std::vector<QCoro::Task<HttpReply>> tasks;
    for (int i = 0; i < kRequests; ++i)
        tasks.push_back(transport.send(get(QStringLiteral("/slow")), policy(2000)));
    for (int answered = 0; answered < kRequests;) {
        // Fifty requests make eight batches of six and a last one of 50 - 48 = 2, so nine rounds
        // of 400 ms give the 3.6 s.
        const int batch = std::min(client::kMaxExchangesPerOrigin, kRequests - answered);
        ASSERT_TRUE(support::waitUntil([&] { return server.heldCount() == batch; })) << answered;
        // Gives a seventh request time to turn up, since the wait above returns as soon as the
        // count is reached.
        support::processEvents(5);
        ASSERT_EQ(server.heldCount(), batch) << "never more than six on the wire";
        // The last batch has queued for 8 * 400 = 3200 ms before it is sent. With a clock started
        // at send() it would already have passed its 2 s.
        clock.advance(400);
        server.releaseHeld();
        answered += batch;
    }
    for (auto& task : tasks)
        EXPECT_EQ(await(std::move(task)).rawBody, "ok");
    EXPECT_EQ(server.requests().size(), kRequests);
}

// A queued exchange ends unsent with its owner or an abort, and its place in the
// queue goes to the next one.
TEST_F(Transport, AQueuedExchangeEndsUnsentWithItsOwner)
{
    server.route("GET", QStringLiteral("/hang"), FakeResponse::hang());
    server.route("GET", QStringLiteral("/fast"), FakeResponse::text("fast"));
    QObject onWire;
    auto owner = std::make_unique<QObject>();
    std::vector<QCoro::Task<HttpReply>> hanging;
    // Fills every place for this origin with exchanges that get no answer, so whatever is sent
    // next has to queue.
    for (int i = 0; i < client::kMaxExchangesPerOrigin; ++i)
        hanging.push_back(transport.send(get(QStringLiteral("/hang")), policy(), &onWire));
    auto aborted = transport.send(get(QStringLiteral("/hang")), policy(), owner.get());
    auto gone = transport.send(get(QStringLiteral("/hang")), policy(), owner.get());
    auto next = transport.send(get(QStringLiteral("/fast")), policy());
    ASSERT_TRUE(support::waitUntil([&] { return server.requests().size() == client::kMaxExchangesPerOrigin; }));

    transport.abort(owner.get());
    const auto cancelled = failureOf<TransportError>(std::move(aborted));
    ASSERT_TRUE(cancelled);
    EXPECT_EQ(cancelled->kind(), Kind::cancelled);
    EXPECT_TRUE(failureOf<TransportError>(std::move(gone)));
    // The six places are still taken, so this one queues as well, and it loses its owner before it
    // can be sent.
    auto late = transport.send(get(QStringLiteral("/hang")), policy(), owner.get());
    owner.reset();
    EXPECT_TRUE(failureOf<client::Cancelled>(std::move(late)));

    // Frees the places on the wire. The request for /fast can finish only if the ended entries
    // ahead of it no longer block the queue.
    transport.abort(&onWire);
    for (auto& task : hanging)
        EXPECT_TRUE(failureOf<TransportError>(std::move(task)));
    EXPECT_EQ(await(std::move(next)).rawBody, "fast");
    // Still only the six that held the wire: the aborted, gone and late requests did not reach the
    // server.
    EXPECT_EQ(server.requestsTo(QStringLiteral("/hang")).size(), client::kMaxExchangesPerOrigin);
}

// Stopped while its body is decoded on a worker: the exchange ends cancelled and
// never touches its reply again (Qt has deleted it by then).
TEST_F(Transport, AnExchangeStoppedWhileItsBodyIsDecodedEndsCancelled)
{
    // The text alone is as long as the threshold and the JSON around it takes the body past it, so
    // decoding goes to a worker.
    const QByteArray json = "{\"text\":\"" + QByteArray(client::kWorkerDecodeBytes, 'x') + "\"}";
    server.route("GET", QStringLiteral("/big"), FakeResponse::text(json, 200, "application/json"));
    // The decode queues behind a worker held here, so the stop lands while it waits.
    QThreadPool* const pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    // With a single thread, occupied by the job below, the decode can only wait in the pool's
    // queue.
    pool->setMaxThreadCount(1);
    QSemaphore hold;
    pool->start([&hold] { hold.acquire(); });
    QObject owner;
    auto task = transport.send(get(QStringLiteral("/big")), policy(), &owner);
    // The manager having no reply left shows that the body was read and the reply deleted, which
    // leaves only the decode outstanding.
    const bool decoding = support::waitUntil([&] {
        return server.requests().size() == 1 && transport.manager().findChildren<QNetworkReply*>().isEmpty();
    });
    // The abort must come before the release, or the decode could finish first and the exchange
    // would succeed.
    transport.abort(&owner);
    hold.release();
    const auto cancelled = failureOf<TransportError>(std::move(task));
    pool->waitForDone();
    pool->setMaxThreadCount(threads);
    // Checked only after the worker is released and the pool restored: an ASSERT returns at once
    // and would leave later tests with one thread and a job waiting on a destroyed semaphore.
    ASSERT_TRUE(decoding);
    ASSERT_TRUE(cancelled);
    EXPECT_EQ(cancelled->kind(), Kind::cancelled);
}

// The gzip form of `bytes` (RFC 1952), as a server sends a compressed reply.
QByteArray gzipped(const QByteArray& bytes)
{
    const QByteArray zlib = qCompress(bytes, 9).mid(4);  // without Qt's length prefix
    // Six bytes go in all: two of head and the four of the checksum at the end.
    const QByteArray deflate = zlib.mid(2, zlib.size() - 6);  // without the zlib head and checksum
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= static_cast<quint8>(c);
        // Bitwise CRC-32, low bit first. 0u - (crc & 1u) is all ones when the low bit is set and
        // zero otherwise, so the polynomial is applied without a branch.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    crc = ~crc;
    // The length is given because the header contains zero bytes; read as a C string it would end
    // after three.
    QByteArray out("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\xff", 10);
    out += deflate;
    // The trailer is the checksum and then the uncompressed size, low byte first. For 12 MiB plus
    // 11 bytes, 0x00C0000B, the size is written as 0B 00 C0 00.
    for (const quint32 value : {crc, static_cast<quint32>(bytes.size())}) {
        for (int i = 0; i < 4; ++i)
            out += static_cast<char>((value >> (8 * i)) & 0xFF);
    }
    return out;
}

// Both headers matter: the encoding has the client inflate the body, and the content type then has
// the result decoded as JSON.
FakeResponse gzipReply(const QByteArray& json)
{
    FakeResponse reply = FakeResponse::text(gzipped(json), 200, "application/json");
    reply.headers.append({QByteArray("Content-Encoding"), QByteArray("gzip")});
    return reply;
}

// A reply small on the wire that inflates past the cap is too large, said so; one
// that inflates within the cap is read, however well it compresses.
TEST_F(Transport, ACompressedReplyCountsItsInflatedSize)
{
    const QByteArray text(12 * 1024 * 1024, 'x');
    const QByteArray json = "{\"text\":\"" + text + "\"}";
    server.route("GET", QStringLiteral("/bomb"), gzipReply(json));
    // One repeated letter compresses about a thousandfold, so the wire carries far less than the 1
    // MiB cap and only a count of inflated bytes can trip it.
    const auto bomb = failureOf<TransportError>(transport.send(get(QStringLiteral("/bomb")), policy(1000, 1024 * 1024)));
    ASSERT_TRUE(bomb);
    EXPECT_EQ(bomb->kind(), Kind::tooLarge);
    EXPECT_EQ(bomb->message(), QStringLiteral("The reply is larger than the limit of 1 MiB"));

    // Past Qt's own 10 MiB threshold at a ratio far above 40, but within the cloud's cap.
    HttpPolicy cloud = client::cloudPolicy(client::NetworkSettings());
    cloud.replyTimeoutMs = 5000;
    // 12 MiB to inflate and parse: slow under the sanitizers on a busy machine.
    const HttpReply reply = await(transport.send(get(QStringLiteral("/bomb")), cloud), 60000);
    ASSERT_TRUE(reply.body.is_object());
    // get_ref reads the string in place rather than copying 12 MiB, and comparing lengths keeps a
    // failure message short.
    EXPECT_EQ(reply.body["text"].get_ref<const std::string&>().size(), text.size());
}

TEST_F(Transport, AnAddressWithoutHostFailsUnsentInThePeersWords)
{
    OutgoingRequest request;
    // A path alone parses as a relative URL with no host, so there is nowhere to send it.
    request.url = QUrl(QStringLiteral("/api/rpc"));
    HttpPolicy instrument = client::instrumentPolicy(client::NetworkSettings());
    const auto own = failureOf<TransportError>(transport.send(request, instrument));
    ASSERT_TRUE(own);
    EXPECT_EQ(own->kind(), Kind::badAddress);
    EXPECT_EQ(own->message(), QStringLiteral(R"(No instrument address for the request to "/api/rpc")"));
    // The same request under the cloud policy fails in other words, so the wording comes from the
    // policy and not from the URL.
    const auto cloud = failureOf<TransportError>(transport.send(request, policy()));
    ASSERT_TRUE(cloud);
    EXPECT_EQ(cloud->message(), QStringLiteral(R"(No usable address for the request to "/api/rpc")"));
}

struct TypeCase {
    const char* contentType;
    bool json;
};

// The quotes make the case with an empty content type visible in the output.
void PrintTo(const TypeCase& row, std::ostream* os) { *os << '"' << row.contentType << '"'; }

class ContentType : public testing::TestWithParam<TypeCase> {};

TEST_P(ContentType, OneRuleDecidesJson)
{
    const auto& c = GetParam();
    EXPECT_EQ(client::declaresJson(c.contentType), c.json) << c.contentType;
    const HttpReply reply = HttpReply::decode(200, c.contentType, R"({"a":1})");
    // A body not declared as JSON is kept as one JSON string holding its text, even when that text
    // would parse.
    EXPECT_EQ(reply.body, (c.json ? Json{{"a", 1}} : Json(R"({"a":1})")));
}

// Letter case and parameters are ignored and a +json suffix counts, while application/jsonp shows
// that starting with application/json is not enough.
INSTANTIATE_TEST_SUITE_P(Types, ContentType,
                         testing::Values(TypeCase{"application/json", true},
                                         TypeCase{"Application/JSON; charset=utf-8", true},
                                         TypeCase{"text/json", true}, TypeCase{"application/problem+json", true},
                                         TypeCase{"text/plain", false}, TypeCase{"application/jsonp", false},
                                         TypeCase{"", false}));

TEST(Decode, EmptyIsNullAndBrokenJsonIsItsText)
{
    EXPECT_TRUE(HttpReply::decode(200, "application/json", "").body.is_null());
    // Broken JSON raises no error: the caller gets the raw text as a JSON string, distinct from
    // the null of an empty body.
    EXPECT_EQ(HttpReply::decode(200, "application/json", "{oops").body, Json("{oops"));
}

// Large and small replies alike survive being copied, moved and dropped, whichever
// thread frees their trees; the sanitizers see every tree freed once.
TEST(Decode, LargeRepliesAreDroppedWhileTheirCopiesStayWhole)
{
    QByteArray large = "[";
    // Grows the array to twice the threshold, so the large reply is well past the size at which
    // its tree is freed on another thread.
    for (int i = 0; large.size() < 2 * client::kFreeOffThreadBytes; ++i)
        large += (i ? "," : "") + QByteArray(R"({"id":)") + QByteArray::number(i) + "}";
    large += "]";
    for (const QByteArray& raw : {large, QByteArray(R"([{"id":0}])")}) {
        std::optional<HttpReply> original = HttpReply::decode(200, "application/json", raw);
        const HttpReply copy = *original;
        HttpReply moved = std::move(*original);
        original.reset();
        // Assigning over moved drops the first tree, while copy must keep its own contents; the
        // checks below read copy after that.
        moved = HttpReply::decode(200, "application/json", raw);
        EXPECT_EQ(copy.body.at(0).at("id"), 0);
        EXPECT_EQ(copy.body.size(), moved.body.size());
    }
    // Trees may still be being freed on pool threads; waiting here keeps that work, and anything
    // the sanitizers report about it, inside this test.
    QThreadPool::globalInstance()->waitForDone();
}

}  // namespace
