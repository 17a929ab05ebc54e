/*
 * Builds three pop-ups that differ only in their title: each opener passes a pointer to a
 * localisation method and the caller's callback to one helper, which wraps a placeholder page in a
 * pop-up and shows it over the anchor.
 */
#include "ui/target_manager/m7/m7_setting_panels.h"

#include "base/l10n/gen/app_l10n.h"
#include "ui/components/placeholder_page.h"
#include "ui/components/popup_wrap.h"

namespace client {
namespace {

constexpr qreal kPanelWidth = 450;

PopupWrap* standIn(QWidget* anchor, PlaceholderPage::Title title, AfterSave afterSave)
{
    auto* body = new PlaceholderPage(title);
    // The member pointer is called on the current language, so the pop-up receives finished text
    // as it opens.
    auto* popup = new PopupWrap((l10n::AppL10n::of().*title)(), body, kPanelWidth, [body, afterSave] {
        // The pop-up and this lambda go at the close; the callback runs from a copy.
        const AfterSave saved = afterSave;
        closePopup(body);
        // Calling an empty std::function throws, so a caller without a follow-up can pass an empty
        // one.
        if (saved)
            saved();
    });
    popup->setObjectName(QStringLiteral("m7SettingPanel"));
    showPopup(anchor, popup, true);
    return popup;
}

}  // namespace

PopupWrap* openLightSetting(QWidget* anchor, WyDeviceBloc&, AfterSave afterSave)
{
    return standIn(anchor, &l10n::AppL10n::m7mLightSettings, std::move(afterSave));
}

PopupWrap* openCameraSetting(QWidget* anchor, WyDeviceBloc&, qint64, AfterSave afterSave)
{
    return standIn(anchor, &l10n::AppL10n::m7mVisionSensorSettings, std::move(afterSave));
}

PopupWrap* openWatermarkSetting(QWidget* anchor, WyDeviceBloc&, AfterSave afterSave)
{
    return standIn(anchor, &l10n::AppL10n::m7mWatermarkSettings, std::move(afterSave));
}

}  // namespace client
