#include "services/sso_client.h"

#include "base/l10n/gen/app_l10n.h"
#include "base/net/http_transport.h"
#include "base/net/transport_error.h"
#include "base/text_form.h"
#include "cloud/http_utils.h"

#include <QStringDecoder>

namespace client {
namespace {

// A refused address is shown by its scheme and host, cut to a length a box can show.
constexpr qsizetype kShownAddressLength = 120;

// The trimmed text form of a member; empty when absent or null.
QString memberText(const Json& object, const char* key)
{
    if (!object.contains(key) || object[key].is_null())
        return {};
    return valueText(object[key]).trimmed();
}

QString refusalMessage(const Json& body)
{
    if (body.is_object()) {
        for (const char* key : {"message", "msg", "error"}) {
            if (body.contains(key) && !body[key].is_null()) {
                const QString text = valueText(body[key]).trimmed();
                if (!text.isEmpty())
                    return text;
                break;
            }
        }
    }
    return l10n::AppL10n::of().ssoRequestFailed();
}

}  // namespace

Json readAuthResponse(int status, const QByteArray& body)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(body);
    if (decoder.hasError())
        throw SsoError(l10n::AppL10n::of().ssoReplyMalformed());
    const Json parsed = text.isEmpty() ? Json() : json::parse(body);
    if (status < 200 || status > 299)
        throw SsoError(refusalMessage(parsed));
    if (!parsed.is_object())
        throw SsoError(l10n::AppL10n::of().ssoReplyMalformed());
    return parsed;
}

SsoClient::SsoClient(HttpTransport& transport, const SharedNetworkSettings& settings)
    : _transport(transport), _http(cloud::HttpClientConfig{&transport, &settings, &_context, &_closing})
{
}

SsoClient::~SsoClient()
{
    _closing = true;
    _transport.abort(&_context);
}

QCoro::Task<Json> SsoClient::_send(cloud::HttpRequest request)
{
    request.options = cloud::defaultHttpOptions();
    HttpReply reply;
    try {
        reply = co_await _http.send(std::move(request));
    } catch (const TransportError& failure) {
        // A refusal with a body is read like any reply; a failed exchange is raised as it is.
        if (!failure.reply())
            throw;
        reply = *failure.reply();
    }
    co_return readAuthResponse(reply.status, reply.rawBody);
}

QCoro::Task<SsoLoginConfig> SsoClient::getConfig()
{
    cloud::HttpRequest request;
    request.method = "GET";
    request.path = QStringLiteral("/api/auth/sso-config");
    const Json body = co_await _send(std::move(request));
    SsoLoginConfig config{memberText(body, "authUrl"), memberText(body, "clientId")};
    if (config.authUrl.isEmpty() || config.clientId.isEmpty())
        throw SsoError(l10n::AppL10n::of().ssoConfigIncomplete());
    // The address the web view loads comes from the platform: only a secure page
    // (or a local fake) may ask for the user's credentials.
    const QUrl authUrl(config.authUrl);
    if (!authUrl.isValid() || authUrl.host().isEmpty() || !cloud::isAllowedCloudAddress(authUrl)) {
        const QString shown = authUrl.toString(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment
                                               | QUrl::RemoveUserInfo);
        throw SsoError(l10n::AppL10n::of().ssoAuthUrlRefused(shown.left(kShownAddressLength)));
    }
    co_return config;
}

QCoro::Task<SsoTokenPair> SsoClient::exchangeCode(QString code, QString redirectUri)
{
    Json payload = Json::object();
    payload["code"] = str(code);
    payload["redirectUri"] = str(redirectUri);
    cloud::HttpRequest request;
    request.method = "POST";
    request.path = QStringLiteral("/api/auth/sso-callback");
    request.body = std::move(payload);
    const Json body = co_await _send(std::move(request));
    SsoTokenPair pair;
    pair.token = memberText(body, "token");
    if (pair.token.isEmpty())
        pair.token = memberText(body, "accessToken");
    pair.refreshToken = memberText(body, "refreshToken");
    if (pair.token.isEmpty() || pair.refreshToken.isEmpty())
        throw SsoError(l10n::AppL10n::of().ssoReplyWithoutToken());
    co_return pair;
}

}  // namespace client
