/*
 * Checks the fake HTTP server from outside, with a real Qt network client over a real connection.
 * A test sets routes on the server, sends requests with fetch(), and compares both the Outcome
 * that the client saw and the requests that the server recorded. Routes have to be set before the
 * request that needs them. Beyond plain answers it covers the faults that other tests rely on: odd
 * statuses, broken JSON, delays, hangs and dropped connections.
 */
#include "support/await.h"
#include "support/fake_http_server.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <qcoro/qcoronetworkreply.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

using support::FakeHttpServer;
using support::FakeResponse;

// Plain copies of what the reply held, since the reply itself is gone when fetch() ends. The
// status stays 0 when no HTTP answer came.
struct Outcome {
    int status = 0;
    QByteArray reason;
    QByteArray body;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
};

// The request is taken by value because it is changed here and must live as long as the coroutine.
// The manager is only referred to, so it must outlive the call.
QCoro::Task<Outcome> fetch(QNetworkAccessManager& nam, QNetworkRequest request, QByteArray method = "GET",
                           QByteArray body = {})
{
    // Ends a request that is never answered; without it the hang test would not finish by itself.
    request.setTransferTimeout(1500);
    std::unique_ptr<QNetworkReply> reply(nam.sendCustomRequest(request, method, body));
    // Continues when the reply has finished, well or badly. A network error does not throw but is
    // passed on in the Outcome.
    co_await reply.get();
    Outcome out;
    out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    out.reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray();
    out.body = reply->readAll();
    out.error = reply->error();
    co_return out;
}

class FakeHttpServerTest : public testing::Test {
protected:
    QNetworkRequest at(const QString& pathAndQuery) const
    {
        return QNetworkRequest(QUrl(server.baseUrl().toString() + pathAndQuery));
    }

    FakeHttpServer server;
    QNetworkAccessManager nam;
};

TEST_F(FakeHttpServerTest, RecordsMethodPathQueryHeadersAndBody)
{
    server.route("POST", QStringLiteral("/api/rpc"), FakeResponse::json({{"code", "200"}}));
    auto request = at(QStringLiteral("/api/rpc?x=1&y=two"));
    request.setRawHeader("X-Authorization", "Bearer t");
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    const auto out = support::await(fetch(nam, request, "POST", R"({"method":"getTime"})"));
    EXPECT_EQ(out.status, 200);
    EXPECT_EQ(out.body, R"({"code":"200"})");
    ASSERT_EQ(server.requests().size(), 1);
    const auto& r = server.requests().front();
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.path, QStringLiteral("/api/rpc"));
    EXPECT_EQ(r.query.queryItemValue(QStringLiteral("y")), QStringLiteral("two"));
    // Sent as "X-Authorization" and asked for in lower case: header names are matched without
    // regard to case.
    EXPECT_EQ(r.header("x-authorization"), "Bearer t");
    EXPECT_EQ(r.json()["method"], "getTime");
}

// "*" as method takes any method, and a path ending in "*" takes what begins with the part before
// it. A path known only for GET answers DELETE with 404, and so does an unknown path until a
// fallback is set.
TEST_F(FakeHttpServerTest, PrefixRoutesMethodsAndFallback)
{
    server.route("*", QStringLiteral("/r/*"), FakeResponse::text("any"));
    server.route("GET", QStringLiteral("/only-get"), FakeResponse::text("got"));
    EXPECT_EQ(support::await(fetch(nam, at(QStringLiteral("/r/Method")), "POST")).body, "any");
    EXPECT_EQ(support::await(fetch(nam, at(QStringLiteral("/only-get")), "DELETE")).status, 404);
    // The fallback gets the recorded request, so its answer can depend on it: "/nowhere" comes
    // back as the body, with status 418.
    server.setFallback([](const support::RecordedRequest& r) { return FakeResponse::text(r.path.toUtf8(), 418); });
    const auto out = support::await(fetch(nam, at(QStringLiteral("/nowhere"))));
    EXPECT_EQ(out.status, 418);
    EXPECT_EQ(out.body, "/nowhere");
}

TEST_F(FakeHttpServerTest, FaultModes)
{
    FakeResponse odd = FakeResponse::text("<html>busy</html>", 503, "text/html");
    odd.statusText = "Try Later";
    server.route("GET", QStringLiteral("/odd"), odd);
    // The body is cut short but labelled as JSON, and must arrive byte for byte as given.
    server.route("GET", QStringLiteral("/notjson"), FakeResponse::text("{\"code\":", 200, "application/json"));
    server.route("GET", QStringLiteral("/slow"), FakeResponse::json({{"ok", true}}).delayed(50));
    server.route("GET", QStringLiteral("/hang"), FakeResponse::hang());
    server.route("GET", QStringLiteral("/drop"), FakeResponse::drop());

    const auto oddOut = support::await(fetch(nam, at(QStringLiteral("/odd"))));
    EXPECT_EQ(oddOut.status, 503);
    EXPECT_EQ(oddOut.reason, "Try Later");
    EXPECT_EQ(oddOut.body, "<html>busy</html>");

    EXPECT_EQ(support::await(fetch(nam, at(QStringLiteral("/notjson")))).body, "{\"code\":");
    EXPECT_EQ(support::await(fetch(nam, at(QStringLiteral("/slow")))).body, R"({"ok":true})");

    const auto hung = support::await(fetch(nam, at(QStringLiteral("/hang"))));
    EXPECT_EQ(hung.error, QNetworkReply::OperationCanceledError) << "the client's own time-out ends a hang";

    const auto dropped = support::await(fetch(nam, at(QStringLiteral("/drop"))));
    EXPECT_NE(dropped.error, QNetworkReply::NoError);
    EXPECT_EQ(server.requestsTo(QStringLiteral("/drop")).size(), 1) << "Qt does not send a request dropped mid-reply again";
}

TEST_F(FakeHttpServerTest, KeepAliveServesSeveralRequestsInOrder)
{
    int n = 0;
    // A handler given in place of a fixed reply runs once for each request, so the counter shows
    // how many were served.
    server.route("GET", QStringLiteral("/count"), [&](const support::RecordedRequest&) {
        return FakeResponse::text(QByteArray::number(++n));
    });
    // Each reply is awaited before the next request goes out, so request i must get the number i.
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(support::await(fetch(nam, at(QStringLiteral("/count")))).body, QByteArray::number(i));
    EXPECT_EQ(server.requestsTo(QStringLiteral("/count")).size(), 3);
}

}  // namespace
