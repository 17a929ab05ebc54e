/*
 * Loads one fixed text asset for a page with a plain QTextBrowser, logging a read error and
 * supplying the page's failure text.
 */
#include "ui/pages/manual/policy_page.h"

#include "base/log.h"

#include <QTextBrowser>

#include <exception>

namespace client {

PolicyPage::PolicyPage(QString asset, QString logPrefix, Text failureText, shell::AssetStore assets,
                       QWidget* parent)
    : DocumentPage(std::move(assets), new QTextBrowser, parent),
      _asset(std::move(asset)),
      _logPrefix(std::move(logPrefix)),
      _failureTextMember(failureText)
{
}

std::optional<QString> PolicyPage::_readText()
{
    try {
        return assets().loadString(_asset);
    } catch (const std::exception& e) {
        debugLog(_logPrefix + QString::fromUtf8(e.what()));
        return std::nullopt;
    }
}

QString PolicyPage::_failureText() const
{
    // The member pointer is called on the current table at each request, so the text is not fixed
    // at construction.
    return (l10n::AppL10n::of().*_failureTextMember)();
}

}  // namespace client
