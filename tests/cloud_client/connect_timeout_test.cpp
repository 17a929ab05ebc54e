// The connect time-out ends only a connection that was never made: a platform that
// took the request and answers late is waited for.

#include "cloud_fixture.h"

#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <ostream>

namespace {

using cloud::ThingsboardError;
using cloud_client_test::CloudFixture;
using client::Json;
using support::await;
using support::failureOf;
using support::FakeResponse;

const QString kPath = QStringLiteral("/api/noauth/slow");
constexpr int kReplyTimeoutMs = 60000;  // well past the 15 s connect time-out

struct LateCase {
    const char* name;
    QByteArray method;
    bool withBody;
};

void PrintTo(const LateCase& c, std::ostream* os) { *os << c.name; }

class LateAnswer : public CloudFixture, public testing::WithParamInterface<LateCase> {};

TEST_P(LateAnswer, OnAFreshConnectionIsWaitedFor)
{
    const auto& c = GetParam();
    client = makeClient(server.baseUrl(), kReplyTimeoutMs);
    server.route(c.method, kPath, FakeResponse::json(Json{{"ok", true}}).held());
    auto task = c.method == "GET"      ? client->get(kPath)
        : c.method == "DELETE"         ? client->deleteRequest(kPath)
        : c.withBody                   ? client->post(kPath, Json{{"a", 1}})
                                       : client->post(kPath);
    ASSERT_TRUE(support::waitUntil([&] { return requestsTo(kPath) == 1; }));
    // The server may read the request before the client's sent sign crosses threads.
    support::spinFor(100);
    clock.advance(settings.get().connectTimeoutMs + 1000);
    server.releaseHeld();
    EXPECT_EQ(await(std::move(task)).body, (Json{{"ok", true}}));
}

INSTANTIATE_TEST_SUITE_P(Requests, LateAnswer,
                         testing::Values(LateCase{"Get", "GET", false}, LateCase{"Delete", "DELETE", false},
                                         LateCase{"PostWithoutBody", "POST", false},
                                         LateCase{"PostWithBody", "POST", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A loopback listener that never accepts and whose queue is full: a connect to it
// stays pending, as to a host that does not answer.
class FullListener {
public:
    FullListener()
    {
        _fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(_fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(_fd, 0);
        socklen_t length = sizeof address;
        ::getsockname(_fd, reinterpret_cast<sockaddr*>(&address), &length);
        _port = ntohs(address.sin_port);
        for (int& filler : _fillers) {
            filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            ::connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address);
        }
    }
    ~FullListener()
    {
        for (int filler : _fillers)
            ::close(filler);
        ::close(_fd);
    }
    FullListener(const FullListener&) = delete;
    FullListener& operator=(const FullListener&) = delete;

    [[nodiscard]] quint16 port() const { return _port; }

private:
    int _fd = -1;
    int _fillers[2] = {-1, -1};
    quint16 _port = 0;
};

TEST_F(CloudFixture, AConnectionNeverMadeEndsAtTheConnectTimeOut)
{
    FullListener unanswered;
    client = makeClient(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(unanswered.port())), kReplyTimeoutMs);
    auto task = client->post(QStringLiteral("/api/noauth/x"), Json{{"a", 1}});
    // The reply time-out and, once connecting started, the connect time-out.
    ASSERT_TRUE(support::waitUntil([&] { return clock.pendingTimers() == 2; }));
    clock.advance(settings.get().connectTimeoutMs - 1);
    EXPECT_EQ(clock.pendingTimers(), 2u);
    clock.advance(1);
    const auto failure = failureOf<ThingsboardError>(std::move(task));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->message, QStringLiteral("Unable to connect"));
    EXPECT_EQ(clock.pendingTimers(), 0u);
}

// A secure connection whose handshake is never answered was never made either,
// also for a request without a body.
TEST_F(CloudFixture, AHandshakeNeverAnsweredEndsAtTheConnectTimeOut)
{
    if (!QSslSocket::supportsSsl())
        GTEST_SKIP() << "no TLS backend";
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    client = makeClient(QUrl(QStringLiteral("https://127.0.0.1:%1").arg(silent.serverPort())), kReplyTimeoutMs);
    auto task = client->get(QStringLiteral("/api/noauth/x"));
    ASSERT_TRUE(support::waitUntil([&] { return silent.hasPendingConnections() && clock.pendingTimers() == 2; }));
    clock.advance(settings.get().connectTimeoutMs);
    const auto failure = failureOf<ThingsboardError>(std::move(task));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->message, QStringLiteral("Unable to connect"));
}

}  // namespace
