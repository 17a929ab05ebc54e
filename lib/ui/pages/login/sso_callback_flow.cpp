/*
 * Turns the addresses a web view reports into at most one running code exchange. An address must
 * first match the platform's origin and a callback path; then the provider's error, the state and
 * the code are checked in that order before the exchange coroutine starts. The coroutine waits for
 * the login, then for the wipe of the web data, and ends in an error text or the success signal.
 * The free functions prepare what is sent beforehand: the random state, the redirect address and
 * the authorisation address carrying both.
 */
#include "ui/pages/login/sso_callback_flow.h"

#include "base/async.h"
#include "base/clock.h"
#include "base/l10n/gen/app_l10n.h"
#include "base/log.h"
#include "base/redact.h"
#include "services/sso_client.h"
#include "services/tb_client_service.h"

#include <QRandomGenerator>

#include <algorithm>
#include <array>

namespace client {
namespace {

const QString kCallbackPath = QStringLiteral("/oauth-callback");
const QString kCallbackPage = QStringLiteral("/oauth-callback.html");

int effectivePort(const QUrl& url)
{
    // Makes an https address without a port equal to one that names port 443; any other scheme
    // falls back to 80.
    return url.port(url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80);
}

// The last value of a query key, "+" read as a blank as forms write it; none when absent.
std::optional<QString> queryValue(const QUrl& url, const QString& key)
{
    std::optional<QString> found;
    const QString query = url.query(QUrl::FullyEncoded);
    for (const QString& pair : query.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        const auto decode = [](QString part) {
            // Plus signs are replaced before the percent decoding, so an encoded plus (%2B)
            // survives as a real "+".
            return QUrl::fromPercentEncoding(part.replace(QLatin1Char('+'), QLatin1Char(' ')).toUtf8());
        };
        // The loop does not stop at a match: "code=a&code=b" gives "b". A key without "=" counts
        // as present with an empty value, which is not the same as nullopt.
        if (decode(eq < 0 ? pair : pair.left(eq)) == key)
            found = eq < 0 ? QString() : decode(pair.mid(eq + 1));
    }
    return found;
}

QByteArray encodedPair(const QString& key, const QString& value)
{
    // Key and value are encoded separately, so a "&" or "=" inside the redirect address cannot
    // split the query.
    return QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
}

}  // namespace

QString createOAuthState()
{
    // Eight words of 32 bits make 32 bytes, hence 64 hex digits.
    std::array<quint32, 8> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    QByteArray bytes(reinterpret_cast<const char*>(words.data()), static_cast<qsizetype>(sizeof(words)));
    return QString::fromLatin1(bytes.toHex());
}

QUrl ssoRedirectUri(const QUrl& platformBase)
{
    QString base = platformBase.toString(QUrl::RemoveQuery | QUrl::RemoveFragment);
    // A base ending in "/app/" must give "/app/oauth-callback", without a doubled slash.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return QUrl(base + kCallbackPath);
}

QUrl buildAuthUrl(const SsoLoginConfig& config, const QUrl& redirectUri, const QString& state)
{
    QUrl url(config.authUrl);
    const QList<std::pair<QString, QString>> ours{
        {QStringLiteral("client_id"), config.clientId},
        {QStringLiteral("response_type"), QStringLiteral("code")},
        {QStringLiteral("redirect_uri"), redirectUri.toString(QUrl::FullyEncoded)},
        {QStringLiteral("scope"), QStringLiteral("openid profile email")},
        {QStringLiteral("state"), state},
    };
    QList<QByteArray> pairs;
    for (const QString& pair : url.query(QUrl::FullyEncoded).split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        // Only the key is decoded, for the comparison; a kept pair goes back in its encoded form.
        // From "prompt=login&scope=x" the first pair stays and the second gives way to our own
        // scope.
        const QString key = QUrl::fromPercentEncoding(pair.section(QLatin1Char('='), 0, 0).toUtf8());
        const bool replaced = std::any_of(ours.begin(), ours.end(), [&](const auto& p) { return p.first == key; });
        if (!replaced)
            pairs << pair.toUtf8();
    }
    for (const auto& [key, value] : ours)
        pairs << encodedPair(key, value);
    url.setQuery(QString::fromLatin1(pairs.join('&')), QUrl::StrictMode);
    return url;
}

QString formatSsoError(const std::exception& failure)
{
    // Shown on the page: masked as every user-facing failure text is.
    if (const auto* sso = dynamic_cast<const SsoError*>(&failure))
        return redactedText(sso->message());
    return redactedText(QString::fromUtf8(failure.what()));
}

QString formatSsoError(const std::exception_ptr& failure)
{
    // Rethrowing is the way to reach the stored exception's type. The pointer must not be null,
    // and anything that is not a std::exception ends in the general text below.
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return formatSsoError(e);
    } catch (...) {
    }
    return l10n::AppL10n::of().unknownFailure();
}

// The redirect address is built from the member, since the parameter has been moved from by then;
// this relies on _platformBase being declared before _redirectUri.
SsoCallbackFlow::SsoCallbackFlow(TbClientService& login, QUrl platformBase, QString oauthState, QObject* parent)
    : QObject(parent),
      _login(login),
      _platformBase(std::move(platformBase)),
      _redirectUri(ssoRedirectUri(_platformBase)),
      _oauthState(std::move(oauthState))
{
}

bool SsoCallbackFlow::_isPlatformOrigin(const QUrl& url) const
{
    return url.scheme().compare(_platformBase.scheme(), Qt::CaseInsensitive) == 0
        && url.host().compare(_platformBase.host(), Qt::CaseInsensitive) == 0
        && effectivePort(url) == effectivePort(_platformBase);
}

void SsoCallbackFlow::_showError(const QString& text)
{
    // An unchanged text emits nothing, so listeners hear of real changes only.
    if (_errorText == text)
        return;
    _errorText = text;
    Q_EMIT errorChanged(_errorText);
}

void SsoCallbackFlow::clearError()
{
    _showError(QString());
}

bool SsoCallbackFlow::handle(const QUrl& url)
{
    if (_exchanging)
        return true;
    if (!_isPlatformOrigin(url))
        return false;
    if (url.path() != kCallbackPath && url.path() != kCallbackPage)
        return false;
    // The description is preferred; the "error" key is read only when no description is present.
    auto providerError = queryValue(url, QStringLiteral("error_description"));
    if (!providerError)
        providerError = queryValue(url, QStringLiteral("error"));
    if (providerError && !providerError->trimmed().isEmpty()) {
        _showError(providerError->trimmed());
        return true;
    }
    const QString state = queryValue(url, QStringLiteral("state")).value_or(QString()).trimmed();
    // The empty test stands on its own so that a callback without a state is refused whatever the
    // expected value is.
    if (state.isEmpty() || state != _oauthState) {
        _showError(l10n::AppL10n::of().ssoStateMismatch());
        return true;
    }
    const QString code = queryValue(url, QStringLiteral("code")).value_or(QString()).trimmed();
    if (code.isEmpty()) {
        _showError(l10n::AppL10n::of().ssoMissingCode());
        return true;
    }
    // A QCoro task runs at once up to its first wait, so _exchanging is set before the login is
    // waited for and later addresses stop at the top of handle.
    launch(_exchangeCode(code), QStringLiteral("single sign-on code exchange"));
    return true;
}

// The code is taken by value because the coroutine outlives the local string in handle.
QCoro::Task<> SsoCallbackFlow::_exchangeCode(QString code)
{
    if (_exchanging)
        co_return;
    _exchanging = true;
    clearError();
    // The flow may be deleted during a wait, so members are touched after one only when this
    // pointer still holds.
    const QPointer<SsoCallbackFlow> self(this);
    std::exception_ptr failure;
    try {
        const QString redirect = _redirectUri.toString(QUrl::FullyEncoded);
        (void)co_await _login.loginFromSsoCode(std::move(code), redirect);
        if (self && _clearWebData) {
            try {
                co_await _clearWebData();
            } catch (const Cancelled&) {
                throw;
            } catch (const std::exception& e) {
                debugLog(QStringLiteral("clear webview data failed: ") + QString::fromUtf8(e.what()));
            }
        }
    } catch (const Cancelled&) {
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        debugLog(QStringLiteral("SSO login failed: ") + formatSsoError(failure));
    // Left meanwhile: the login went on without the page.
    if (!self)
        co_return;
    // Reset before either signal goes out, so that a slot already finds the flow idle.
    _exchanging = false;
    if (failure)
        _showError(formatSsoError(failure));
    else
        Q_EMIT succeeded();
}

}  // namespace client
