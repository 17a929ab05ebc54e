#pragma once

// The watermark panel's form, widget-free: what the instrument draws into its
// pictures. The save always sends all three keys. UI thread only.

#include "model/wy_device_attribute.h"
#include "view_models/panel_form.h"
#include "view_models/panel_save.h"

#include <qcoro/qcorotask.h>

#include <optional>

namespace client {

class WyApiClient;
class WyDeviceBloc;

struct WatermarkValues final {
    bool showCameraId = true;
    bool showROI = false;
    bool showTs = true;

    bool operator==(const WatermarkValues&) const = default;
};

class SettingWatermarkForm final : public PanelForm {
    Q_OBJECT
public:
    // `attribute` is the holder's set when the panel opens (null before one is loaded).
    explicit SettingWatermarkForm(const std::optional<WyDeviceAttribute>& attribute, QObject* parent = nullptr);

    [[nodiscard]] const WatermarkValues& values() const { return _values; }

    // Each emits changed().
    void setShowCameraId(bool on);
    void setShowROI(bool on);
    void setShowTs(bool on);

    // wySetAttributes with the three keys; on success the holder's attribute set, when
    // it has one, takes them (also when this form is gone by then).
    [[nodiscard]] QCoro::Task<PanelOutcome> save(WyApiClient& api, WyDeviceBloc& device);

private:
    WatermarkValues _values;
};

}  // namespace client
