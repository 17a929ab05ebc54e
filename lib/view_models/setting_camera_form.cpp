/*
 * Reads one camera's exposure and gain, holds the edits and writes them back. load has to succeed
 * first, because canSave stays false until then. The form works in milliseconds and the
 * instrument's values in microseconds, so load divides by 1000 and save multiplies. Both
 * coroutines check the guard after their wait before they touch a member or emit a signal.
 */
#include "view_models/setting_camera_form.h"

#include "base/async.h"
#include "base/clock.h"
#include "base/l10n/gen/app_l10n.h"
#include "base/log.h"
#include "instrument/rpc/common/api_exception.h"
#include "instrument/rpc/wy_api_client.h"

#include <optional>

namespace client {

SettingCameraForm::SettingCameraForm(int cameraId, QObject* parent) : QObject(parent), _cameraId(cameraId) {}

void SettingCameraForm::setExposureMs(int ms)
{
    // Any value is taken here; the range is checked in save.
    _exposureMs = ms;
}

void SettingCameraForm::setGain(int gain)
{
    if (_gain == gain)
        return;
    _gain = gain;
    Q_EMIT changed();
}

QCoro::Task<bool> SettingCameraForm::load(WyApiClient& api)
{
    const LifeGuard guard(this);
    // The loop below runs after the wait and before the guard is checked, so it must use this copy
    // and not the member.
    const int cameraId = _cameraId;
    QString failure;
    std::optional<IspItem> found;
    try {
        const QList<IspItem> items = co_await api.getIsp();
        for (const IspItem& item : items) {
            if (item.cameraId == cameraId) {
                found = item;
                break;
            }
        }
        // A missing camera takes the same path as a failed call: the text is logged and the state
        // becomes failed.
        if (!found)
            failure = QStringLiteral("no isp entry for camera %1").arg(cameraId);
    } catch (const Cancelled&) {
        throw;
    } catch (const std::exception& e) {
        failure = describeError(e);
    }
    if (!guard)
        co_return false;
    if (!failure.isEmpty()) {
        debugLog(QStringLiteral("SettingCamera.getAttribute-error: ") + failure);
        _load = Load::failed;
    } else {
        // Integer division drops the part below a millisecond: 20000 gives 20, and so does 20500.
        _exposureMs = found->expTime / 1000;
        _gain = found->gain;
        _load = Load::loaded;
    }
    Q_EMIT changed();
    co_return _load == Load::loaded;
}

QCoro::Task<PanelOutcome> SettingCameraForm::save(WyApiClient& api)
{
    if (!canSave())
        co_return PanelOutcome{PanelSave::busy, QString()};
    // The stepper goes from 0 to 999, so values such as 0 or 41 can arrive here. They are refused
    // before the saving flag is raised.
    if (_exposureMs < kExposureMinMs || _exposureMs > kExposureMaxMs)
        co_return PanelOutcome{PanelSave::invalid, l10n::AppL10n::of().cameraExposureRange()};
    const LifeGuard guard(this);
    const int cameraId = _cameraId;
    // 20 ms is sent as 20000.
    const int expTime = _exposureMs * 1000;
    const int gain = _gain;
    _setSaving(true);
    PanelSave result = PanelSave::saved;
    try {
        (void)co_await api.setIsp(cameraId, expTime, gain);
    } catch (const Cancelled&) {
        throw;
    } catch (const std::exception& e) {
        debugLog(QStringLiteral("设置相机失败：") + describeError(e));
        result = PanelSave::failed;
    }
    if (guard)
        _setSaving(false);
    co_return PanelOutcome{result, QString()};
}

void SettingCameraForm::_setSaving(bool saving)
{
    _saving = saving;
    Q_EMIT changed();
}

}  // namespace client
