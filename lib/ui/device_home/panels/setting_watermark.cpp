/*
 * Shows three watermark switches and keeps them in step with a SettingWatermarkForm, which starts
 * from the device attribute held when the panel is built. A toggle calls the form's setter, the
 * form's changed signal runs _render(), and _render() writes the form's values back into the
 * switches. Confirming the popup calls save(), which passes the form's save task and the
 * after-save callback to awaitSave().
 */
#include "ui/device_home/panels/setting_watermark.h"

#include "base/async.h"
#include "base/l10n/gen/app_l10n.h"
#include "services/app_services.h"
#include "state/wy_device_bloc.h"
#include "ui/components/popup_wrap.h"
#include "ui/theme/divider.h"
#include "view_models/setting_watermark_form.h"

#include <QCheckBox>
#include <QVBoxLayout>

namespace client {
namespace {

using T = l10n::AppL10n;

}  // namespace

SettingWatermark::SettingWatermark(WyDeviceBloc& device, AppServices& services, AfterSave afterSave, QWidget* parent)
    : QWidget(parent),
      _device(device),
      _services(services),
      _afterSave(std::move(afterSave)),
      _form(new SettingWatermarkForm(device.state().deviceAttribute, this))
{
    setObjectName(QStringLiteral("settingWatermark"));
    QVBoxLayout* column = panelColumn(this);
    _cameraId = addSwitchRow(column, &T::watermarkCameraId, "cameraIdSwitch", this);
    column->addWidget(new app::Divider(this));
    _roi = addSwitchRow(column, &T::watermarkRoi, "roiSwitch", this);
    column->addWidget(new app::Divider(this));
    _timestamp = addSwitchRow(column, &T::watermarkTimestamp, "timestampSwitch", this);
    column->addStretch(1);
    connect(_cameraId, &QCheckBox::toggled, _form, &SettingWatermarkForm::setShowCameraId);
    connect(_roi, &QCheckBox::toggled, _form, &SettingWatermarkForm::setShowROI);
    connect(_timestamp, &QCheckBox::toggled, _form, &SettingWatermarkForm::setShowTs);
    connect(_form, &SettingWatermarkForm::changed, this, &SettingWatermark::_render);
    // A change signal sent before the connections above would have been missed, so the starting
    // values are drawn by hand.
    _render();
}

void SettingWatermark::_render()
{
    const WatermarkValues& v = _form->values();
    setSwitch(_cameraId, v.showCameraId);
    setSwitch(_roi, v.showROI);
    setSwitch(_timestamp, v.showTs);
    // Confirm follows the form's saving flag, so it is off while a save is running.
    setConfirmEnabled(this, !_form->saving());
}

void SettingWatermark::save()
{
    // The callback is passed without std::move, so the panel still holds it if save() runs again.
    launch(awaitSave(this, _services.clock(), _form->save(_services.instrument(), _device), _afterSave),
           QStringLiteral("SettingWatermark.save"));
}

PopupWrap* showSettingWatermark(QWidget* anchor, WyDeviceBloc& device, AppServices& services, AfterSave afterSave)
{
    // The confirm lambda keeps this raw pointer, so it must not run once the panel is deleted.
    auto* panel = new SettingWatermark(device, services, std::move(afterSave));
    return showPanel(anchor, panel, &T::watermarkTitle, "settingWatermarkPopup", [panel] { panel->save(); });
}

}  // namespace client
