/*
 * Answers the sign-in side of the fake platform. _auth matches method and path in turn; sso-config
 * points the browser at the authorize route, whose page redirects with ssoCode, sso-callback
 * trades that code for a token pair, and the token route trades a refresh token for a new pair.
 * With loginUser empty the authorize page redirects at once, otherwise a form has to be posted
 * first. A request that matches no route yields no value.
 */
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
        // A body that is not an object, or lacks the key, becomes a null Json. The is_string test
        // then turns it into the 401 below, where get would throw on a non-string.
        const Json token = body && body->is_object() ? body->value("refreshToken", Json()) : Json();
        const auto claims = token.is_string() ? _verify(client::qs(token.get<std::string>())) : std::nullopt;
        // The kind is judged before the expiry, so an expired token of another kind gets this 401
        // and not tokenExpired().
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
        const QUrl base = announcedBaseUrl.isEmpty() ? baseUrl() : announcedBaseUrl;
        body["authUrl"] = client::str(base.toString() + QStringLiteral("/fake-sso/authorize"));
        body["clientId"] = "quorvane-desktop";
        return FakeResponse::json(body);
    }
    // The provider's sign-in: at once, or through a form when a user is set.
    if (path == QLatin1String("/fake-sso/authorize")) {
        if (request.method == "GET") {
            const QString redirect = fake_cloud::queryValue(request, QStringLiteral("redirect_uri")).value_or(QString());
            const QString state = fake_cloud::queryValue(request, QStringLiteral("state")).value_or(QString());
            if (loginUser.isEmpty())
                return _signedInPage(redirect, state);
            return _signInForm(redirect, state, {});
        }
        if (request.method == "POST" && !loginUser.isEmpty()) {
            // A form body: "+" stands for a space.
            const QUrlQuery form(QString::fromUtf8(QByteArray(request.body).replace('+', "%20")));
            auto field = [&form](const char* key) {
                return form.queryItemValue(QString::fromLatin1(key), QUrl::FullyDecoded);
            };
            // The redirect address and state go back into the new form, so a later correct try can
            // still finish.
            if (field("username") != loginUser || field("password") != loginPassword)
                return _signInForm(field("redirect_uri"), field("state"), QStringLiteral("Wrong user or password."));
            return _signedInPage(field("redirect_uri"), field("state"));
        }
    }
    if (request.method == "GET" && path == QLatin1String("/api/auth/user"))
        return FakeResponse::json(user);
    if (request.method == "POST" && path == QLatin1String("/api/auth/logout"))
        return emptyOk();
    return std::nullopt;
}

// A page that sets a session cookie and sends the browser on to the redirect address
// with the code and the state.
FakeResponse FakeCloud::_signedInPage(const QString& redirectUri, const QString& state) const
{
    QUrl callback(redirectUri);
    QUrlQuery query;
    // Values are encoded before QUrlQuery sees them, so reserved characters stay inside their
    // item: the state "a+b&c" travels as "a%2Bb%26c".
    query.addQueryItem(QStringLiteral("code"), QString::fromUtf8(QUrl::toPercentEncoding(ssoCode)));
    query.addQueryItem(QStringLiteral("state"), QString::fromUtf8(QUrl::toPercentEncoding(state)));
    callback.setQuery(query);
    // HTML escaping comes last because the finished address sits in a quoted attribute; the
    // browser turns "&amp;" back into "&".
    const QByteArray target = callback.toString(QUrl::FullyEncoded).toHtmlEscaped().toUtf8();
    FakeResponse page = FakeResponse::text(
        "<html><head><meta http-equiv=\"refresh\" content=\"0;url=" + target + "\"></head><body>signed in</body></html>",
        200, "text/html");
    page.headers.append({QByteArray("Set-Cookie"), QByteArray("idp_session=") + ssoCode.toUtf8() + "; Path=/"});
    return page;
}

FakeResponse FakeCloud::_signInForm(const QString& redirectUri, const QString& state, const QString& error) const
{
    // Only the value is escaped, so that a quote in it cannot end the attribute; the name must be
    // a plain literal.
    auto hidden = [](const char* name, const QString& value) {
        return QByteArray("<input type=\"hidden\" name=\"") + name + "\" value=\"" + value.toHtmlEscaped().toUtf8()
               + "\">";
    };
    QByteArray page = "<html><body><form method=\"post\" action=\"/fake-sso/authorize\">";
    if (!error.isEmpty())
        page += "<p id=\"error\">" + error.toHtmlEscaped().toUtf8() + "</p>";
    page += hidden("redirect_uri", redirectUri) + hidden("state", state);
    page += "<label>User <input name=\"username\"></label><label>Password <input name=\"password\" "
            "type=\"password\"></label><button type=\"submit\">Sign in</button></form></body></html>";
    return FakeResponse::text(page, error.isEmpty() ? 200 : 401, "text/html");
}

}  // namespace support
