#include "cloud_fixture.h"

#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>

namespace {

using cloud::ThingsboardError;
using cloud_client_test::CloudFixture;

// A throwaway self-signed certificate for 127.0.0.1, trusted by nobody.
const char kKey[] = R"(-----BEGIN PRIVATE KEY-----
MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgWZ0bLx2xSJyUdPNZ
hxC6LdwxBK/V1KUvSg4L0cAiKgWhRANCAAQoNLNwS6IL8fuPgNMlVf/XpFDi8mXt
2SMx/smW39luZDAq3/sfkDNFZLUGxTDsFSZBvAjNwwqXsnG2Q3qwD5Bp
-----END PRIVATE KEY-----
)";
const char kCertificate[] = R"(-----BEGIN CERTIFICATE-----
MIIBjzCCATagAwIBAgIUDhvNhSax9q+Ql66GqiPNKXl4DTQwCgYIKoZIzj0EAwIw
FDESMBAGA1UEAwwJMTI3LjAuMC4xMCAXDTI2MTIyMTEyMDc0NloYDzIxMjYxMTI3
MTIwNzQ2WjAUMRIwEAYDVQQDDAkxMjcuMC4wLjEwWTATBgcqhkjOPQIBBggqhkjO
PQMBBwNCAAQoNLNwS6IL8fuPgNMlVf/XpFDi8mXt2SMx/smW39luZDAq3/sfkDNF
ZLUGxTDsFSZBvAjNwwqXsnG2Q3qwD5Bpo2QwYjAdBgNVHQ4EFgQUNDbXtOUZaI6Q
nZPPZcHt1AAZdPcwHwYDVR0jBBgwFoAUNDbXtOUZaI6QnZPPZcHt1AAZdPcwDwYD
VR0TAQH/BAUwAwEB/zAPBgNVHREECDAGhwR/AAABMAoGCCqGSM49BAMCA0cAMEQC
IFVTdaubHtELFjfhYdpyvaoDTY/wskxwQp6hk7YqwjwjAiAYHlHgWXhNKR05Nw8Z
hlKMe5NElNRvj5EJaRzDieh7og==
-----END CERTIFICATE-----
)";

// A platform whose certificate no one vouches for: the request fails and not a
// byte of it (the token header included) is sent.
TEST_F(CloudFixture, UntrustedCertificateIsNeverAccepted)
{
    if (!QSslSocket::supportsSsl())
        GTEST_SKIP() << "no TLS backend";
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(QSslCertificate(QByteArray(kCertificate)));
    tls.setPrivateKey(QSslKey(QByteArray(kKey), QSsl::Ec));
    QSslServer platform;
    platform.setSslConfiguration(tls);
    ASSERT_TRUE(platform.listen(QHostAddress::LocalHost, 0));
    int handshakes = 0;
    qint64 received = 0;
    QObject::connect(&platform, &QSslServer::startedEncryptionHandshake, &platform, [&] { ++handshakes; });
    // Only a completed handshake gives a connection that could carry the request.
    QObject::connect(&platform, &QTcpServer::pendingConnectionAvailable, &platform, [&] {
        while (QTcpSocket* socket = platform.nextPendingConnection()) {
            QObject::connect(socket, &QIODevice::readyRead, socket, [&received, socket] {
                received += socket->readAll().size();
            });
        }
    });
    client = makeClient(QUrl(QStringLiteral("https://127.0.0.1:%1").arg(platform.serverPort())));
    holdTokens(valid(QStringLiteral("a")), valid(QStringLiteral("r")));

    EXPECT_THROW(support::await(client->get(QStringLiteral("/api/auth/user"))), ThingsboardError);
    support::processEvents();
    EXPECT_GE(handshakes, 1);
    EXPECT_EQ(received, 0);
}

}  // namespace
