// Request bodies read from a source while they are sent: the bytes the server gets,
// the transport's rules for them (redirects, failures), and the device over pieces.

#include "base/clock.h"
#include "base/net/body_source.h"
#include "base/net/http_transport.h"
#include "base/net/transport_error.h"
#include "base/network_settings.h"

#include "support/await.h"
#include "support/fake_clock.h"
#include "support/fake_http_server.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>

namespace {

using client::HttpPolicy;
using client::Json;
using client::OutgoingRequest;
using client::TransportError;
using Kind = client::TransportError::Kind;
using support::await;
using support::failureOf;
using support::FakeResponse;

// Tests a request body that is read from a device while it is being sent, first the device alone
// and then whole exchanges. One suite reads PiecesDevice in several chunk sizes from several
// positions and compares the result with the joined pieces. The StreamedBody fixture then joins a
// transport to a fake server; its tests pass a source, a callable that gives a device when called,
// and compare what the server recorded. Redirects, failing sources and a dropped connection must
// end either in the whole body or in a TransportError.
struct PiecesCase {
    const char* name;
    QList<QByteArray> pieces;
};

// GoogleTest finds this by argument-dependent lookup, so a failure shows the case name and not a
// byte dump of the struct.
void PrintTo(const PiecesCase& c, std::ostream* os) { *os << c.name; }

class Pieces : public testing::TestWithParam<PiecesCase> {};

// Every read size and every start reads the same bytes as the joined pieces.
TEST_P(Pieces, ReadAsTheirJoinedBytesFromAnyPosition)
{
    const QByteArray joined = GetParam().pieces.join();
    client::PiecesDevice device(GetParam().pieces);
    EXPECT_EQ(device.size(), joined.size());
    // The small sizes make reads end inside and across pieces. 4096 is the size of the buffer
    // below, so a larger chunk would overrun it.
    for (const qint64 chunk : {1, 3, 7, 4096}) {
        // For "abcde" the starts are 0, 2 and 5; for an empty body all three are 0. The same
        // device serves every round, so each seek must also work after the device was read to its
        // end.
        for (const qint64 start : {qint64(0), qint64(joined.size() / 2), qint64(joined.size())}) {
            ASSERT_TRUE(device.seek(start));
            QByteArray read;
            char buffer[4096];
            // Short reads are fine, since n bytes are appended each time. The loop stops on 0 and
            // on -1 alike; the comparison below is what catches a read that gave up early.
            for (qint64 n; (n = device.read(buffer, chunk)) > 0;)
                read.append(buffer, n);
            EXPECT_EQ(read, joined.mid(start)) << "chunk " << chunk << " from " << start;
            EXPECT_TRUE(device.atEnd());
        }
    }
}

// An empty piece must not look like the end of the body, which a read of 0 bytes would do. In
// EmptyOnesBetween the middle start, 2, falls exactly on the two empty pieces between "ab" and
// "cde".
INSTANTIATE_TEST_SUITE_P(
    Cases, Pieces,
    testing::Values(PiecesCase{"None", {}}, PiecesCase{"OneEmpty", {QByteArray()}},
                    PiecesCase{"One", {QByteArray("{\"data\":1}")}},
                    PiecesCase{"EmptyOnesBetween", {QByteArray(), QByteArray("ab"), QByteArray(), QByteArray(), QByteArray("cde"), QByteArray()}},
                    PiecesCase{"EnvelopeAroundText", {QByteArray("{\"b\":\""), QByteArray(10000, 'Q'), QByteArray("\"}")}}),
    [](const auto& info) { return std::string(info.param.name); });

// Fails its reads from `failAt` on, as a file that cannot be read any more.
class FailingDevice final : public QIODevice {
public:
    // Unbuffered, so reads go straight to readData and pos() there is the position being asked
    // for.
    FailingDevice(qint64 size, qint64 failAt) : _size(size), _failAt(failAt) { open(QIODevice::ReadOnly | QIODevice::Unbuffered); }
    [[nodiscard]] bool isSequential() const override { return false; }
    // Gives the full length even though reads stop at _failAt, so the shortfall shows only during
    // the reading.
    [[nodiscard]] qint64 size() const override { return _size; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        if (pos() >= _failAt)
            return -1;
        // Cuts the last good read so that it ends exactly at _failAt: at position 98304 with a
        // limit of 102400, a request for 16384 bytes gets 4096, and the next one gets -1.
        const qint64 n = std::min(maxSize, _failAt - pos());
        std::fill_n(data, n, 'x');
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    qint64 _size;
    qint64 _failAt;
};

class StreamedBody : public testing::Test {
protected:
    [[nodiscard]] OutgoingRequest post(const QString& path, client::BodySource source) const
    {
        OutgoingRequest request;
        request.method = "POST";
        request.url = QUrl(server.baseUrl().toString() + path);
        request.headers.append({QByteArray("Content-Type"), QByteArray("application/json")});
        // The request carries the callable and not the bytes, so a device can be asked for more
        // than once.
        request.bodySource = std::move(source);
        return request;
    }

    // Counts the devices it gives.
    [[nodiscard]] client::BodySource counted(const QList<QByteArray>& pieces)
    {
        // Captures the fixture for the counter, so the returned source must not outlive the test.
        return [this, source = client::piecesSource(pieces)] {
            ++opened;
            return source();
        };
    }

    static HttpPolicy policy()
    {
        HttpPolicy p = client::cloudPolicy(client::NetworkSettings());
        p.replyTimeoutMs = 5000;
        return p;
    }

    // Large enough that Qt sends it in many pieces.
    const QList<QByteArray> pieces{QByteArray(R"({"data":{"attachment":{"contentBase64":")"),
                                   QByteArray(3 * 1024 * 1024 + 17, 'A'), QByteArray(R"("}}})")};
    int opened = 0;
    support::FakeHttpServer server;
    support::FakeClock clock;
    // Declared after the clock it is constructed with, and therefore destroyed before it.
    client::HttpTransport transport{clock};
};

TEST_F(StreamedBody, ArrivesByteForByteWithItsLength)
{
    server.route("POST", QStringLiteral("/upload"), FakeResponse::json(Json{{"id", "w-1"}}));
    const auto reply = await(transport.send(post(QStringLiteral("/upload"), counted(pieces)), policy()));
    EXPECT_EQ(reply.body, (Json{{"id", "w-1"}}));
    ASSERT_EQ(server.requests().size(), 1);
    const auto& received = server.requests().first();
    EXPECT_EQ(received.body, pieces.join());
    // The length comes from the pieces' sizes: 40 + 3145745 + 4 = 3145789 bytes.
    EXPECT_EQ(received.header("content-length"), QByteArray::number(pieces.join().size()));
    EXPECT_EQ(received.header("content-type"), QByteArray("application/json"));
    EXPECT_EQ(opened, 1);
}

TEST_F(StreamedBody, FollowsASameOriginRedirectWithTheWholeBodyAndNoOtherOne)
{
    // A 307 keeps the method and the body, so the second request must be a POST with all the bytes
    // again. The relative Location stays on the same origin.
    FakeResponse moved = FakeResponse::text({}, 307);
    moved.headers.append({QByteArray("Location"), QByteArray("/upload2")});
    server.route("POST", QStringLiteral("/upload"), moved);
    server.route("POST", QStringLiteral("/upload2"), FakeResponse::json(Json::object()));
    EXPECT_EQ(await(transport.send(post(QStringLiteral("/upload"), counted(pieces)), policy())).status, 200);
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_EQ(server.requestsTo(QStringLiteral("/upload2")).first().body, pieces.join());

    // A second server has its own base URL, so this redirect leaves the origin. It would answer
    // any request with success, which makes its empty request list proof that the body was not
    // passed on.
    support::FakeHttpServer elsewhere;
    elsewhere.route("*", QStringLiteral("*"), FakeResponse::json(Json::object()));
    FakeResponse away = FakeResponse::text({}, 307);
    away.headers.append({QByteArray("Location"), (elsewhere.baseUrl().toString() + QStringLiteral("/upload")).toUtf8()});
    server.route("POST", QStringLiteral("/away"), away);
    const auto refused = failureOf<TransportError>(transport.send(post(QStringLiteral("/away"), counted(pieces)), policy()));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->kind(), Kind::redirectRefused);
    EXPECT_TRUE(elsewhere.requests().isEmpty());
}

TEST_F(StreamedBody, ASourceThatFailsEndsTheExchangeAsAFailureNeverAReply)
{
    server.route("POST", QStringLiteral("/upload"), FakeResponse::json(Json::object()));
    struct Case {
        const char* name;
        client::BodySource source;
    };
    const Case cases[] = {
        {"FailsMidBody", [] { return std::unique_ptr<QIODevice>(new FailingDevice(256 * 1024, 100 * 1024)); }},
        {"GivesNoDevice", [] { return std::unique_ptr<QIODevice>(); }},
        {"GivesAClosedDevice",
         [] {
             // The device is open once constructed, so it has to be closed explicitly for this
             // case.
             auto device = std::make_unique<client::PiecesDevice>(QList<QByteArray>{QByteArray("x")});
             device->close();
             return std::unique_ptr<QIODevice>(std::move(device));
         }},
    };
    // All cases share one transport, so state left behind by one failure would disturb the next
    // exchange.
    for (const Case& c : cases) {
        const auto failure = failureOf<TransportError>(transport.send(post(QStringLiteral("/upload"), c.source), policy()));
        ASSERT_TRUE(failure) << c.name;
        EXPECT_NE(failure->kind(), Kind::status) << c.name;
        // The failure must be noticed as such, not by waiting out the 5000 ms of the policy.
        EXPECT_NE(failure->kind(), Kind::timeout) << c.name;
    }
    // None of them reached the server whole.
    EXPECT_TRUE(server.requests().isEmpty());
    // The transport is fine afterwards: the next upload goes through.
    EXPECT_EQ(await(transport.send(post(QStringLiteral("/upload"), counted(pieces)), policy())).status, 200);
    EXPECT_EQ(server.requests().size(), 1);
}

// Closes each connection once part of the body has come: whatever Qt resends, every
// attempt starts the body from its first byte, and the exchange ends as a lost
// connection.
TEST_F(StreamedBody, AConnectionLostMidBodyFailsAndEachAttemptStartsAtTheFirstByte)
{
    // A bare TCP server, because the raw bytes of unfinished requests are compared here. Port 0
    // lets the system pick a free one.
    QTcpServer dropper;
    ASSERT_TRUE(dropper.listen(QHostAddress::LocalHost, 0));
    QList<QByteArray> starts;  // what each connection got before it was closed
    QObject::connect(&dropper, &QTcpServer::newConnection, &dropper, [&] {
        while (QTcpSocket* socket = dropper.nextPendingConnection()) {
            starts.append(QByteArray());
            // The handler keeps an index and not a reference, since a later append may move the
            // list's elements.
            const qsizetype index = starts.size() - 1;
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [&, socket, index] {
                starts[index].append(socket->readAll());
                // 256 KiB is far more than the headers and the first piece, and far less than the
                // 3 MiB body.
                if (starts[index].size() > 256 * 1024) {
                    socket->abort();
                    // Deferred, because the socket is still emitting the signal that runs this
                    // handler.
                    socket->deleteLater();
                }
            });
        }
    });
    // The helper fills in method, header and source; its URL points to the fixture's server and is
    // replaced next.
    OutgoingRequest request = post(QString(), counted(pieces));
    request.url = QUrl(QStringLiteral("http://127.0.0.1:%1/upload").arg(dropper.serverPort()));
    const auto failure = failureOf<TransportError>(transport.send(std::move(request), policy()));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->kind(), Kind::connectionLost) << failure->message().toStdString();
    ASSERT_FALSE(starts.isEmpty());
    for (const QByteArray& start : starts) {
        const qsizetype bodyAt = start.indexOf("\r\n\r\n") + 4;
        // Without a blank line indexOf gives -1 and bodyAt is 3, so this stops on headers that
        // never ended.
        ASSERT_GT(bodyAt, 3);
        // An attempt that went on from where the last one stopped would begin inside the run of
        // 'A' bytes.
        EXPECT_TRUE(start.mid(bodyAt).startsWith(pieces.first())) << "each attempt sends the body from its start";
    }
}

}  // namespace
