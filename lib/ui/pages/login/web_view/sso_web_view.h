#pragma once

// The sign-in web view on Qt WebEngine, in its own library: a QWebEngineView over an
// off-the-record profile that the view owns and deletes after its page.

#include "ui/pages/login/sign_in_web_view.h"

#include <QPointer>

#include <QWebEngineProfile>
#include <QWebEngineView>

namespace client {

class SsoWebView final : public SignInWebView {
    Q_OBJECT
public:
    SsoWebView(NavigationFilter filter, QWidget* parent = nullptr);
    ~SsoWebView() override;

    void load(const QUrl& url) override;
    void clearData() override;

    [[nodiscard]] QWebEngineView* engineView() const { return _view.data(); }
    [[nodiscard]] QWebEngineProfile* profile() const { return _profile.data(); }

private:
    QPointer<QWebEngineProfile> _profile;
    QPointer<QWebEngineView> _view;
};

}  // namespace client
