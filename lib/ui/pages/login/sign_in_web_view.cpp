/*
 * Builds the sign-in web view through an entry point looked up in a separately loaded library, and
 * turns a failed lookup or an empty result into text.
 */
#include "ui/pages/login/sign_in_web_view.h"

#include "base/app_module.h"

namespace client {

std::variant<SignInWebView*, QString> createSignInWebView(SignInWebView::NavigationFilter filter, QWidget* parent)
{
    // Static, so repeated calls share one module object.
    static AppModule module(QString::fromLatin1(kWebViewModuleFile), kWebViewModuleEntry);
    using Entry = SignInWebView*(SignInWebView::NavigationFilter, QWidget*);
    if (auto* entry = module.entry<Entry>()) {
        if (SignInWebView* view = entry(std::move(filter), parent))
            return view;
        return QStringLiteral("%1 built no web view").arg(module.path());
    }
    return module.error();
}

}  // namespace client
