#pragma once

// The vision sensor panel's form, widget-free: one camera's exposure time (ms) and
// gain, read from the instrument when the panel opens and written with ispCtl. Only
// values read from the instrument are ever written back: until the read succeeds
// nothing can be saved. UI thread only.

#include "view_models/panel_save.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <array>

namespace client {

class WyApiClient;

inline constexpr int kExposureInputMax = 999;  // ms, the stepper's range from 0
inline constexpr int kExposureMinMs = 1;
inline constexpr int kExposureMaxMs = 40;

struct GainStep {
    const char* label;
    int value;
};
inline constexpr std::array<GainStep, 5> kGainSteps{
    {{"1x", 1024}, {"2x", 2048}, {"4x", 4096}, {"8x", 8192}, {"16x", 16384}}};

class SettingCameraForm final : public QObject {
    Q_OBJECT
public:
    enum class Load { loading, loaded, failed };

    explicit SettingCameraForm(int cameraId, QObject* parent = nullptr);

    [[nodiscard]] int cameraId() const { return _cameraId; }
    [[nodiscard]] int exposureMs() const { return _exposureMs; }
    [[nodiscard]] int gain() const { return _gain; }
    [[nodiscard]] Load loadState() const { return _load; }
    [[nodiscard]] bool saving() const { return _saving; }
    [[nodiscard]] bool canSave() const { return _load == Load::loaded && !_saving; }

    // Sets without changed(): the stepper shows what was typed already.
    void setExposureMs(int ms);
    // Emits changed().
    void setGain(int gain);

    // getAttribute for "isp", then the first item of this camera; false when the reply
    // fails, has no such list or no item for the camera (logged). Emits changed().
    [[nodiscard]] QCoro::Task<bool> load(WyApiClient& api);

    // Checks the exposure (1..40 ms), then setIsp with it in microseconds. A refusal
    // is a failure.
    [[nodiscard]] QCoro::Task<PanelOutcome> save(WyApiClient& api);

Q_SIGNALS:
    void changed();

private:
    void _setSaving(bool saving);

    int _cameraId;
    int _exposureMs = 20;
    int _gain = 2048;
    Load _load = Load::loading;
    bool _saving = false;
};

}  // namespace client
