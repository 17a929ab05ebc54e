/*
 * Runs single sign-on in an embedded web view and reports whether the user logged in. The
 * constructor builds a stack of three pages (empty, failure text, web view) and starts fetching
 * the sign-on settings. With these it builds the address, shows the web view and passes the
 * visited addresses to SsoCallbackFlow, whose signals drive the error banner and the closing of
 * the page. A failure before the web view exists fills the failure page; later errors appear in
 * the banner over the web view.
 */
#include "ui/pages/login/login_page.h"

#include "base/async.h"
#include "base/l10n/gen/app_l10n.h"
#include "base/clock.h"
#include "services/tb_client_service.h"
#include "ui/pages/login/sign_in_web_view.h"
#include "ui/pages/login/web_engine_setup.h"
#include "ui/shell/router.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace client {
namespace {

constexpr int kBannerInset = 16;

const QString kErrorBoxStyle = QStringLiteral(
    "QLabel { background: #FDECEA; color: #C62828; border-radius: 8px; padding: 12px; }");

QLabel* newErrorBox(QWidget* parent, const QString& name)
{
    auto* box = new QLabel(parent);
    box->setObjectName(name);
    box->setTextFormat(Qt::PlainText);
    box->setWordWrap(true);
    box->setStyleSheet(kErrorBoxStyle);
    return box;
}

}  // namespace

LoginPage::LoginPage(TbClientService& login, QUrl platformBase, QWidget* parent)
    : QWidget(parent), _login(login)
{
    setObjectName(QStringLiteral("loginPage"));
    _flow = new SsoCallbackFlow(login, std::move(platformBase), createOAuthState(), this);
    // The guard is tested before this is used, so a call that comes after the page has gone gets
    // an empty task instead.
    _flow->setClearWebData([this, guard = QPointer<LoginPage>(this)]() -> QCoro::Task<> {
        return guard ? _clearWebViewData() : []() -> QCoro::Task<> { co_return; }();
    });
    connect(_flow, &SsoCallbackFlow::errorChanged, this, &LoginPage::_showBanner);
    connect(_flow, &SsoCallbackFlow::succeeded, this, [this] { _close(true); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("loginTopBar"));
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(8, 4, 8, 4);
    auto* back = new QToolButton(bar);
    back->setObjectName(QStringLiteral("backButton"));
    back->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    back->setAutoRaise(true);
    connect(back, &QToolButton::clicked, this, &LoginPage::goBack);
    barLayout->addWidget(back);
    barLayout->addStretch(1);
    layout->addWidget(bar);

    _content = new QStackedWidget(this);
    // The order of insertion is the contract with _fail and _showWebView, which switch by number:
    // 0 is this page, 1 the failure page, 2 the web host.
    _content->addWidget(new QWidget(_content));  // preparing: an empty page
    auto* failedPage = new QWidget(_content);
    auto* failedLayout = new QVBoxLayout(failedPage);
    _errorBox = newErrorBox(failedPage, QStringLiteral("loginErrorBox"));
    _errorBox->setAlignment(Qt::AlignCenter);
    failedLayout->addStretch(1);
    failedLayout->addWidget(_errorBox, 0, Qt::AlignCenter);
    failedLayout->addStretch(1);
    _content->addWidget(failedPage);
    _webHost = new QWidget(_content);
    _webHost->setObjectName(QStringLiteral("loginWebHost"));
    new QVBoxLayout(_webHost);
    _webHost->layout()->setContentsMargins(0, 0, 0, 0);
    _content->addWidget(_webHost);
    layout->addWidget(_content, 1);

    // Kept last because a QCoro task runs at once up to its first suspension; a quick failure
    // reaches _errorBox and _content while still inside the constructor.
    launch(_buildAuthUrl(), QStringLiteral("single sign-on address"));
}

LoginPage::~LoginPage()
{
    // The view goes first, while _flow, a child of the page deleted later, still exists for its
    // callbacks.
    delete _view.data();
}

SignInWebView* LoginPage::webView() const
{
    return _view.data();
}

QString LoginPage::errorBoxText() const
{
    return _stage == Stage::failed ? _errorBox->text() : QString();
}

QString LoginPage::bannerText() const
{
    return _banner ? _banner->text() : QString();
}

bool LoginPage::bannerShown() const
{
    // isHidden tells whether the banner itself was hidden, so the answer holds even when the page
    // is not on screen, where isVisible would be false.
    return _banner && !_banner->isHidden();
}

QCoro::Task<> LoginPage::_buildAuthUrl()
{
    const QPointer<LoginPage> self(this);
    std::optional<SsoLoginConfig> config;
    QString failure;
    try {
        config = co_await _login.getSsoLoginConfig();
    } catch (const Cancelled&) {
        // Must stand before the general handler, so that a cancellation is passed on and not shown
        // as a login error.
        throw;
    } catch (const std::exception& e) {
        failure = formatSsoError(e);
    }
    if (!self)
        co_return;
    if (config) {
        // Tested once the settings have arrived, so a failure to fetch them keeps its own text.
        // Resetting config sends a refusal down the same failure path.
        if (auto refusal = webViewRefusal()) {
            config.reset();
            failure = *refusal;
        }
    }
    if (!config) {
        _fail(failure);
        co_return;
    }
    // The redirect address and state come from the flow that will handle the callback, so both
    // ends use the same values.
    _authUrl = buildAuthUrl(*config, _flow->redirectUri(), _flow->oauthState());
    _showWebView();
}

void LoginPage::_fail(const QString& text)
{
    _stage = Stage::failed;
    _errorBox->setText(text);
    _content->setCurrentIndex(1);
}

void LoginPage::_showWebView()
{
    const QPointer<SsoCallbackFlow> flow = _flow;
    auto made = createSignInWebView([flow](const QUrl& url) { return flow && flow->handle(url); }, _webHost);
    if (auto* reason = std::get_if<QString>(&made)) {
        _fail(l10n::AppL10n::of().loginWebViewMissing(*reason));
        return;
    }
    _stage = Stage::signingIn;
    _view = std::get<SignInWebView*>(made);
    _view->setObjectName(QStringLiteral("loginWebViewHost"));
    // A new load clears the old error, except during an exchange, whose outcome must not be wiped
    // by a page starting to load.
    connect(_view, &SignInWebView::loadStarted, this, [this] {
        if (!_flow->exchanging())
            _flow->clearError();
    });
    connect(_view, &SignInWebView::urlReported, this, [this](const QUrl& url) { _flow->handle(url); });
    _webHost->layout()->addWidget(_view);
    _banner = newErrorBox(_webHost, QStringLiteral("loginBanner"));
    _banner->hide();
    _content->setCurrentIndex(2);
    // Loaded last, when the signals are connected and the banner exists to show an error.
    _view->load(_authUrl);
}

void LoginPage::_showBanner(const QString& text)
{
    // Until _showWebView has made the banner, errors from the flow are not displayed.
    if (!_banner)
        return;
    _banner->setText(text);
    _banner->setVisible(!text.isEmpty());
    _placeBanner();
    _banner->raise();
}

void LoginPage::_placeBanner()
{
    if (!_banner || !_webHost)
        return;
    // The banner lies outside the layout and is placed by hand. In a host of 400 by 600 it is 368
    // wide, and a text 60 high puts its top at 600 - 16 - 60 = 524.
    const int width = std::max(0, _webHost->width() - 2 * kBannerInset);
    const int height = _banner->heightForWidth(width);
    _banner->setGeometry(kBannerInset, _webHost->height() - kBannerInset - height, width, height);
}

void LoginPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    _placeBanner();
}

// The profile is off the record and goes with the page; wiping it as well leaves
// nothing of this login even while the page is still shown.
QCoro::Task<> LoginPage::_clearWebViewData()
{
    if (_view)
        _view->clearData();
    co_return;
}

void LoginPage::goBack()
{
    _close(false);
}

void LoginPage::_close(bool loggedIn)
{
    // Sent before the pop, and also when there is no router. Leaving without a login returns an
    // empty value, not false.
    Q_EMIT finished(loggedIn);
    if (shell::Router* router = shell::Router::of(this))
        router->popPage(this, loggedIn ? QVariant(true) : QVariant());
}

}  // namespace client
