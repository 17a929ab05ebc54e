/*
 * Edits three picture-overlay flags and saves them in one request. save raises the saving flag,
 * awaits the reply and, once accepted, adds an update event to the holder. Holder and form are
 * tested separately after the wait, since either may be gone without the other.
 */
#include "view_models/setting_watermark_form.h"

#include "base/async.h"
#include "base/clock.h"
#include "base/log.h"
#include "instrument/rpc/common/api_exception.h"
#include "instrument/rpc/wy_api_client.h"
#include "state/wy_device_bloc.h"

#include <QPointer>

namespace client {

SettingWatermarkForm::SettingWatermarkForm(const std::optional<WyDeviceAttribute>& attribute, QObject* parent)
    : PanelForm(parent)
{
    // Without an attribute set the defaults stand: showCameraId and showTs on, showROI off.
    if (attribute)
        _values = WatermarkValues{attribute->showCameraId, attribute->showROI, attribute->showTs};
}

void SettingWatermarkForm::setShowCameraId(bool on)
{
    _set(_values.showCameraId, on);
}

void SettingWatermarkForm::setShowROI(bool on)
{
    _set(_values.showROI, on);
}

void SettingWatermarkForm::setShowTs(bool on)
{
    _set(_values.showTs, on);
}

QCoro::Task<PanelOutcome> SettingWatermarkForm::save(WyApiClient& api, WyDeviceBloc& device)
{
    if (saving())
        co_return PanelOutcome{PanelSave::busy, QString()};
    const LifeGuard guard(this);
    const QPointer<WyDeviceBloc> holder(&device);
    // A copy, so the holder receives exactly what was sent.
    const WatermarkValues values = _values;
    Json keys = Json::object();
    keys["showCameraId"] = values.showCameraId;
    keys["showROI"] = values.showROI;
    keys["showTs"] = values.showTs;
    _setSaving(true);
    // Also the result when the reply is false, in which case nothing is logged.
    PanelSave result = PanelSave::failed;
    try {
        if (co_await api.saveDeviceAttributes(std::move(keys))) {
            result = PanelSave::saved;
            if (holder && holder->state().deviceAttribute) {
                // Starts from the holder's set as it is now, so other attributes changed during
                // the request are kept.
                WyDeviceAttribute updated = *holder->state().deviceAttribute;
                updated.showCameraId = values.showCameraId;
                updated.showROI = values.showROI;
                updated.showTs = values.showTs;
                holder->add(UpdateDeviceAttributes{std::move(updated)});
            }
        }
    } catch (const Cancelled&) {
        throw;
    } catch (const std::exception& e) {
        debugLog(QStringLiteral("设置图片渲染失败：") + describeError(e));
        result = PanelSave::failed;
    }
    if (guard)
        _setSaving(false);
    co_return PanelOutcome{result, QString()};
}

}  // namespace client
