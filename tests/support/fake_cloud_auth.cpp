#include "support/fake_cloud.h"

#include "support/fake_cloud_parts.h"

#include <QUrlQuery>

namespace support {

using client::Json;

namespace {

Json pairBody(const FakeCloud::TokenPair& pair)
{
    Json body = Json::object();
    body["token"] = client::str(pair.token);
    body["refreshToken"] = client::str(pair.refreshToken);
    return body;
}

}  // namespace

std::optional<FakeResponse> FakeCloud::_auth(const RecordedRequest& request)
{
    const QString& path = request.path;
    if (request.method == "POST" && path == QLatin1String("/api/auth/token")) {
        const auto body = client::json::tryParse(request.body);
        const Json token = body && body->is_object() ? body->value("refreshToken", Json()) : Json();
        const auto claims = token.is_string() ? _verify(client::qs(token.get<std::string>())) : std::nullopt;
        if (!claims || !claims->is_object() || !_isRefreshKind(*claims))
            return errorReply(401, 10, QStringLiteral("Invalid JWT token"));
        if (_isExpired(*claims))
            return tokenExpired();
        return FakeResponse::json(pairBody(issueTokens()));
    }
    if (request.method == "POST" && path == QLatin1String("/api/auth/sso-callback")) {
        const auto body = client::json::tryParse(request.body);
        if (!body || !body->is_object() || body->value("code", Json()) != Json(client::str(ssoCode)))
            return errorReply(401, 10, QStringLiteral("Authentication failed"));
        return FakeResponse::json(pairBody(issueTokens()));
    }
    if (request.method == "GET" && path == QLatin1String("/api/auth/sso-config")) {
        Json body = Json::object();
        body["authUrl"] = client::str(baseUrl().toString() + QStringLiteral("/fake-sso/authorize"));
        body["clientId"] = "quorvane-desktop";
        return FakeResponse::json(body);
    }
    // The provider's sign-in, signed in at once: a page that sets a session cookie and
    // sends the browser on to the redirect address with the code and the state.
    if (request.method == "GET" && path == QLatin1String("/fake-sso/authorize")) {
        QUrl callback(fake_cloud::queryValue(request, QStringLiteral("redirect_uri")).value_or(QString()));
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("code"), QString::fromUtf8(QUrl::toPercentEncoding(ssoCode)));
        query.addQueryItem(QStringLiteral("state"),
                           QString::fromUtf8(QUrl::toPercentEncoding(
                               fake_cloud::queryValue(request, QStringLiteral("state")).value_or(QString()))));
        callback.setQuery(query);
        const QByteArray target = callback.toString(QUrl::FullyEncoded).toHtmlEscaped().toUtf8();
        FakeResponse page = FakeResponse::text(
            "<html><head><meta http-equiv=\"refresh\" content=\"0;url=" + target + "\"></head><body>signed in</body></html>",
            200, "text/html");
        page.headers.append({QByteArray("Set-Cookie"), QByteArray("idp_session=") + ssoCode.toUtf8() + "; Path=/"});
        return page;
    }
    if (request.method == "GET" && path == QLatin1String("/api/auth/user"))
        return FakeResponse::json(user);
    if (request.method == "POST" && path == QLatin1String("/api/auth/logout"))
        return emptyOk();
    return std::nullopt;
}

}  // namespace support
