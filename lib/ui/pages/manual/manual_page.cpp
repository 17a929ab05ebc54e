/*
 * Reads the manual that matches the active language and hands its text to a ManualBrowser, which
 * the page creates and passes to its DocumentPage base.
 */
#include "ui/pages/manual/manual_page.h"

#include "base/l10n/gen/app_l10n.h"
#include "base/log.h"
#include "ui/pages/manual/manual_browser.h"
#include "ui/pages/manual/manual_images.h"

#include <exception>

namespace client {

ManualPage::ManualPage(const shell::AssetStore& assets, QWidget* parent)
    : DocumentPage(assets, new ManualBrowser(assets), parent)
{
    _manual = static_cast<ManualBrowser*>(browser());
    // Runs here, not in the base constructor, where these overrides would not be reached yet;
    // _manual must be set first because _showText() uses it.
    _rebuild();
}

std::optional<QString> ManualPage::_readText()
{
    // The default locale is the active language's.
    _readAsset = manualAsset(QLocale());
    try {
        return assets().loadString(_readAsset);
    } catch (const std::exception& e) {
        debugLog(QStringLiteral("无法加载用户手册: ") + QString::fromUtf8(e.what()));
        return std::nullopt;
    }
}

void ManualPage::_showText(const QString& text)
{
    _manual->setManual(text);
}

QString ManualPage::_title() const
{
    return l10n::AppL10n::of().userManual();
}

}  // namespace client
