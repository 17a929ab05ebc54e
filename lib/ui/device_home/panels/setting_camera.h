#pragma once

// "Vision Sensor Settings": the centre panel for one camera's exposure time and
// gain. It reads them from the instrument when it opens and writes them with ispCtl
// on Confirm. Confirm stays disabled until the read has succeeded, so the panel's
// start values are never written as the instrument's; a failed read shows "failed".
//
//   showSettingCamera(anchor, services, cameraId, [] { /* after a save, panel closed */ });

#include "ui/device_home/panels/panel_parts.h"

#include <QList>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QPushButton;

namespace client {

class AppServices;
class CruiseStepper;
class PopupWrap;
class SettingCameraForm;

class SettingCamera final : public QWidget {
    Q_OBJECT
public:
    SettingCamera(int cameraId, AppServices& services, AfterSave afterSave, QWidget* parent = nullptr);

    // Runs the save, as Confirm does.
    void save();

    [[nodiscard]] SettingCameraForm& form() const { return *_form; }
    [[nodiscard]] CruiseStepper* exposure() const { return _exposure; }
    // One per gain step, in order 1x..16x.
    [[nodiscard]] const QList<QPushButton*>& gainTags() const { return _tags; }

private:
    void _render();
    [[nodiscard]] QCoro::Task<> _load();

    AppServices& _services;
    AfterSave _afterSave;
    SettingCameraForm* _form;
    CruiseStepper* _exposure;
    QList<QPushButton*> _tags;
    int _shownExposure = -1;
};

PopupWrap* showSettingCamera(QWidget* anchor, AppServices& services, int cameraId, AfterSave afterSave);

}  // namespace client
