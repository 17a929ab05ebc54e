#pragma once

// The single-sign-on login: a full page whose web view signs the user in at the
// platform's provider, in an off-the-record web profile of its own. It asks the
// platform for its configuration, loads the provider's authorisation address,
// hands every address the view reports to its callback flow, and closes with true
// once the code is exchanged and the web data wiped. The back arrow closes it
// without a result at any time; an exchange then finishes in the background. In a
// process that runs as root it shows why it will not open (webViewRefusal) in place
// of the web view.
//
// Pushed as a new page (Router::pushPage); it pops itself. The web view (with its
// profile) is held by a guarded pointer and goes with the page; when the web
// engine's library cannot be loaded, the page fails with the reason.

#include "ui/pages/login/sso_callback_flow.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QLabel;
class QStackedWidget;

namespace client {

class SignInWebView;
class TbClientService;

class LoginPage final : public QWidget {
    Q_OBJECT
public:
    enum class Stage { preparing, failed, signingIn };

    // `platformBase` is the platform address the configuration and the callback
    // belong to, read by the opener.
    LoginPage(TbClientService& login, QUrl platformBase, QWidget* parent = nullptr);
    ~LoginPage() override;

    [[nodiscard]] Stage stage() const { return _stage; }
    // The centred box of a failed preparation; the banner over the web view.
    [[nodiscard]] QString errorBoxText() const;
    [[nodiscard]] QString bannerText() const;
    [[nodiscard]] bool bannerShown() const;
    [[nodiscard]] QUrl authUrl() const { return _authUrl; }
    [[nodiscard]] SsoCallbackFlow& flow() { return *_flow; }
    [[nodiscard]] SignInWebView* webView() const;

    // The back arrow: closes without a result.
    void goBack();

Q_SIGNALS:
    // The page closes: true after a login, false for the back arrow.
    void finished(bool loggedIn);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    [[nodiscard]] QCoro::Task<> _buildAuthUrl();
    void _showWebView();
    void _fail(const QString& text);
    void _showBanner(const QString& text);
    void _placeBanner();
    [[nodiscard]] QCoro::Task<> _clearWebViewData();
    void _close(bool loggedIn);

    TbClientService& _login;
    QPointer<SsoCallbackFlow> _flow;
    Stage _stage = Stage::preparing;
    QUrl _authUrl;
    QStackedWidget* _content = nullptr;
    QLabel* _errorBox = nullptr;
    QWidget* _webHost = nullptr;
    QLabel* _banner = nullptr;
    QPointer<SignInWebView> _view;
};

}  // namespace client
