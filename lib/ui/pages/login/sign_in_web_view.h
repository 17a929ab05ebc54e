#pragma once

// The sign-in page's web view, behind a small interface: the web engine lives in a
// library of its own (libquorvane_web_view.so, which links Qt WebEngine), loaded the
// first time the page shows a view, so the app starts without the web engine. The
// view browses in an off-the-record profile of its own that goes with it.

#include <QUrl>
#include <QWidget>

#include <functional>
#include <variant>

namespace client {

class SignInWebView : public QWidget {
    Q_OBJECT
public:
    // Put every main-frame navigation first; true: it was handled, the view cancels it.
    using NavigationFilter = std::function<bool(const QUrl&)>;

    using QWidget::QWidget;

    virtual void load(const QUrl& url) = 0;
    // Deletes the profile's cookies, web storage and cache.
    virtual void clearData() = 0;

Q_SIGNALS:
    // A main-frame load started.
    void loadStarted();
    // A load started, finished or failed at `url` (never empty).
    void urlReported(const QUrl& url);
};

inline constexpr const char* kWebViewModuleFile = "libquorvane_web_view.so";
inline constexpr const char* kWebViewModuleEntry = "quorvane_sign_in_web_view";

// A new view under `parent`, or the text saying why the web engine's library could
// not be had.
[[nodiscard]] std::variant<SignInWebView*, QString> createSignInWebView(SignInWebView::NavigationFilter filter,
                                                                       QWidget* parent);

}  // namespace client
