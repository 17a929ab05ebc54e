#pragma once

// What the single-sign-on page does with the addresses its web view reports, apart
// from the web view itself: it recognises the platform's callback, checks the state
// value sent to the provider, and runs exactly one code exchange at a time through
// the login state. UI thread only.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>

namespace client {

class TbClientService;
struct SsoLoginConfig;

// At least 256 bits from the system's secure generator, as hex.
[[nodiscard]] QString createOAuthState();

// `platformBase` followed by "/oauth-callback".
[[nodiscard]] QUrl ssoRedirectUri(const QUrl& platformBase);

// The provider's address with "client_id", "response_type", "redirect_uri", "scope"
// and "state" set (added, or in place of the ones it has); its other query items
// are kept as they are.
[[nodiscard]] QUrl buildAuthUrl(const SsoLoginConfig& config, const QUrl& redirectUri, const QString& state);

// A failure as the page shows it: a single-sign-on failure by its message, any other
// by its text form.
[[nodiscard]] QString formatSsoError(const std::exception& failure);
[[nodiscard]] QString formatSsoError(const std::exception_ptr& failure);

class SsoCallbackFlow final : public QObject {
    Q_OBJECT
public:
    // Waited for after a successful exchange: wipes the web view's cookies, storage
    // and cache. A failure is logged and otherwise ignored.
    using ClearWebData = std::function<QCoro::Task<>()>;

    // `login` outlives the flow; an exchange still running when the flow goes ends
    // in the background.
    SsoCallbackFlow(TbClientService& login, QUrl platformBase, QString oauthState, QObject* parent = nullptr);

    void setClearWebData(ClearWebData clear) { _clearWebData = std::move(clear); }

    [[nodiscard]] const QString& oauthState() const { return _oauthState; }
    [[nodiscard]] const QUrl& redirectUri() const { return _redirectUri; }
    [[nodiscard]] bool exchanging() const { return _exchanging; }
    [[nodiscard]] const QString& errorText() const { return _errorText; }

    // The callback test, for every address the web view reports: true when the
    // address was handled here (a navigation to it is cancelled). While an exchange
    // runs every address is handled.
    bool handle(const QUrl& url);
    void clearError();

Q_SIGNALS:
    // The banner's text; empty hides it.
    void errorChanged(const QString& text);
    // An exchange succeeded and the web data is cleared.
    void succeeded();

private:
    [[nodiscard]] bool _isPlatformOrigin(const QUrl& url) const;
    void _showError(const QString& text);
    [[nodiscard]] QCoro::Task<> _exchangeCode(QString code);

    TbClientService& _login;
    QUrl _platformBase;
    QUrl _redirectUri;
    QString _oauthState;
    ClearWebData _clearWebData;
    bool _exchanging = false;
    QString _errorText;
};

}  // namespace client
