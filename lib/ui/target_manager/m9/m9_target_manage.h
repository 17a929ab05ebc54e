#pragma once

// The target manager of the two-camera pan/tilt instruments (M9L, M9L6K): the region
// canvas of the chosen cruise path and point over the cameras' pictures, the operate
// bar (initialisation, test or stop, light, vision sensor, add) and the tabs PTZ
// Control, Targets and, in advanced mode, Calibration. It opens on Targets. It works
// on the holders of its scope and never closes them; the instrument's error texts
// show as toasts, each once until a different one came between.
//
// Delayed picture requests (after a calibration test, a settings save, a move) hang
// on the RPC client: they go out even when the screen has closed meanwhile, and
// nothing of the screen is touched then.

#include "model/roi.h"
#include "ui/device_home/device_scope.h"
#include "ui/target_manager/ptz/ptz_rules.h"
#include "view_models/roi_canvas_model.h"
#include "view_models/target_card_rules.h"
#include "view_models/target_list_view_model.h"
#include "view_models/target_operate_rules.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QLineEdit;
class QPushButton;
class QTabBar;
class QVBoxLayout;

namespace client {

class FactoryTab;
class HomeAppBar;
class InitializationState;
class MultiCameraROISelector;
class M9TargetsTab;
class PtzTab;
class TargetOperateBar;
class TargetPictureSection;
struct WyDeviceState;

class M9TargetManage final : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kSettingsPictureDelayMs = 1500;

    explicit M9TargetManage(DeviceScope scope, QWidget* parent = nullptr);

    // The attributes' model as stored, "M9L6K" without one.
    [[nodiscard]] QString modelText() const;
    // The cameras of the model, 1 while there is none.
    [[nodiscard]] int cameraCount() const;
    // The motors the zero point sets: those of the model, of "M9" without one.
    [[nodiscard]] QList<int> availableMotors() const;
    [[nodiscard]] SecondAction secondAction() const;
    [[nodiscard]] const CruiseChoice& cruise() const { return _cruise; }
    [[nodiscard]] int storedTab() const { return _tabIndex; }
    [[nodiscard]] int shownTab() const;

    [[nodiscard]] HomeAppBar* appBar() const { return _appBar; }
    [[nodiscard]] QWidget* pictureSection() const;
    [[nodiscard]] MultiCameraROISelector* canvas() const;
    [[nodiscard]] TargetOperateBar* operateBar() const { return _operate; }
    [[nodiscard]] QTabBar* tabBar() const { return _tabs; }
    [[nodiscard]] PtzTab* ptzTab() const { return _ptzTab; }
    [[nodiscard]] M9TargetsTab* targetsTab() const { return _targetsTab; }
    // Null unless the Calibration tab is shown.
    [[nodiscard]] FactoryTab* factoryTab() const;
    [[nodiscard]] QLineEdit* speedField() const { return _speed; }

    // What a tap on a tab does.
    void chooseTab(int index);
    // The cruise path and point that filter the canvas (and the target list).
    void chooseCruise(CruiseChoice cruise);
    void openLightSetting();
    void openCameraSetting();
    // The operate bar's "Initialization" and "Test".
    void showInitializeDialog();
    void showBatchDebugDialog();
    // The initialization dialog's inputs, kept while the screen lives.
    [[nodiscard]] InitializationState& initializationState() const { return *_initState; }

private:
    void _buildCanvas();
    TargetOperateBar* _buildOperateBar();
    void _retranslate();
    void _runSecondAction();
    void _rebuildTabs();
    void _showTabContent();
    void _onDeviceState(const WyDeviceState& state);
    [[nodiscard]] bool _advanced() const;
    // After a panel's save: every camera of the model counted when the time is up.
    void _picturesAfterSave();

    DeviceScope _scope;
    CruiseChoice _cruise;
    ErrorToastMemory _lastError;
    InitializationState* _initState;
    // Shared by the screen's dialogs; a test's picture request outlives it.
    TargetListViewModel _viewModel;
    int _tabIndex = ptz::kTargetsTab;

    QVBoxLayout* _column;
    HomeAppBar* _appBar;
    TargetPictureSection* _picture;
    TargetOperateBar* _operate;
    QWidget* _tabArea;
    QTabBar* _tabs;
    QVBoxLayout* _tabContent;
    QLineEdit* _speed;
    PtzTab* _ptzTab;
    M9TargetsTab* _targetsTab;
    QPointer<FactoryTab> _factoryTab;
};

}  // namespace client
