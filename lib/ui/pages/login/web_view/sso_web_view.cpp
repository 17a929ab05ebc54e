/*
 * Puts a Qt WebEngine view, its page and its profile behind the sign-in interface, and exports a C
 * function that builds the widget. Main-frame navigations are put to the caller's filter, and
 * loading changes are passed on as signals. The page belongs to the engine view, while view and
 * profile both belong to the widget.
 */
#include "ui/pages/login/web_view/sso_web_view.h"

#include <QVBoxLayout>
#include <QWebEngineCookieStore>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

namespace client {
namespace {

class FilteredWebPage final : public QWebEnginePage {
public:
    FilteredWebPage(QWebEngineProfile* profile, SignInWebView::NavigationFilter filter, QObject* parent)
        : QWebEnginePage(profile, parent), _filter(std::move(filter))
    {
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override
    {
        if (!isMainFrame || url.isEmpty() || !_filter)
            return true;
        // The filter says true for "handled", the engine wants true for "go on", hence the
        // negation.
        return !_filter(url);
    }

private:
    SignInWebView::NavigationFilter _filter;
};

}  // namespace

SsoWebView::SsoWebView(NavigationFilter filter, QWidget* parent) : SignInWebView(parent)
{
    _profile = new QWebEngineProfile(this);  // no storage name: off the record
    _view = new QWebEngineView(this);
    _view->setObjectName(QStringLiteral("loginWebView"));
    auto* page = new FilteredWebPage(_profile, std::move(filter), _view);
    connect(page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
        if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus)
            Q_EMIT loadStarted();
        if (!info.url().isEmpty())
            Q_EMIT urlReported(info.url());
    });
    _view->setPage(page);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_view);
}

// Left to QObject, the children would go in the order they were created, the profile first.
SsoWebView::~SsoWebView()
{
    // A web page must go before its profile.
    delete _view.data();
    delete _profile.data();
}

void SsoWebView::load(const QUrl& url)
{
    _view->load(url);
}

void SsoWebView::clearData()
{
    _profile->cookieStore()->deleteAllCookies();
    // Touching localStorage throws on a page whose origin has no storage; the script swallows
    // that.
    if (_view->page())
        _view->page()->runJavaScript(
            QStringLiteral("try { localStorage.clear(); sessionStorage.clear(); } catch (e) {}"));
    _profile->clearHttpCache();
}

}  // namespace client

// The app loads this library the first time the sign-in page shows its web view.
extern "C" Q_DECL_EXPORT client::SignInWebView* quorvane_sign_in_web_view(client::SignInWebView::NavigationFilter filter,
                                                                         QWidget* parent)
{
    // The exported name must equal kWebViewModuleEntry and the signature the Entry type in
    // createSignInWebView, since no compiler check spans the two libraries.
    return new client::SsoWebView(std::move(filter), parent);
}
