#pragma once

// The target manager of the motorised single-camera instruments (M7, N5): the
// camera picture with the regions of the chosen cruise path and point (full screen
// on request), the operate bar (initialisation, test or stop, settings, add) and the
// tabs PTZ Control, Targets and, in advanced mode, Calibration. It works on the
// holders of its scope and sends them events; the instrument's error texts show as
// toasts, each once until a different one came between.
//
// Delayed picture requests (after a calibration test, a settings save, a move) are
// not tied to the screen: they go out even when it has closed meanwhile.

#include "model/cruise_point_map.h"
#include "model/target.h"
#include "ui/device_home/device_scope.h"
#include "ui/target_manager/ptz/ptz_tab.h"
#include "ui/target_manager/m7/m7_target_rules.h"
#include "view_models/target_card_rules.h"
#include "view_models/target_operate_rules.h"

#include <QLineEdit>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QPushButton;
class QTabBar;
class QToolButton;
class QVBoxLayout;

namespace client {

class FactoryTab;
class FullScreenToggle;
class TargetPictureSection;
class TargetOperateBar;
class HomeAppBar;
class InitializationState;
class M7TargetsTab;
class MultiCameraROISelector;
struct WyDeviceState;

class M7TargetManage final : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kSettingsPictureDelayMs = 1500;
    static constexpr qint64 kInitializationPictureDelayMs = 1500;

    explicit M7TargetManage(DeviceScope scope, QWidget* parent = nullptr);

    // "M7" without attributes, else the attributes' model as reported.
    [[nodiscard]] QString modelText() const;
    [[nodiscard]] QList<int> availableMotors() const;
    [[nodiscard]] SecondAction secondAction() const;
    [[nodiscard]] const CruiseSelectionValue& cruise() const { return _cruise; }
    [[nodiscard]] bool isFullScreen() const { return _fullScreen; }
    [[nodiscard]] int storedTab() const { return _storedTab; }
    [[nodiscard]] int shownTab() const;

    [[nodiscard]] HomeAppBar* appBar() const { return _appBar; }
    [[nodiscard]] QWidget* pictureSection() const;
    [[nodiscard]] MultiCameraROISelector* canvas() const { return _canvas; }
    [[nodiscard]] QToolButton* fullScreenButton() const;
    [[nodiscard]] QPushButton* initializationButton() const;
    [[nodiscard]] QPushButton* secondButton() const;
    [[nodiscard]] QPushButton* settingButton() const;
    [[nodiscard]] QPushButton* addButton() const;
    [[nodiscard]] QTabBar* tabBar() const { return _tabs; }
    [[nodiscard]] M7TargetsTab* targetsTab() const { return _targetsTab; }
    [[nodiscard]] PtzTab* ptzTab() const { return _ptzTab; }
    // Null unless the Calibration tab is shown.
    [[nodiscard]] FactoryTab* factoryTab() const;
    [[nodiscard]] QLineEdit* speedField() const { return _speed; }

    // What the cruise point selector's choice does: filters the list and the picture.
    void chooseCruise(const CruiseSelectionValue& value);
    void toggleFullScreen();
    // A back request: leaves full screen first; false when it did nothing.
    bool handleBack();
    // What a tap on a tab does.
    void chooseTab(int index);
    void createTarget();
    void showSettingsMenu();
    // The Initialization button: the dialog over the holder's targets of this moment,
    // its path and point taken from the cruise choice.
    void showInitializeDialog();
    [[nodiscard]] InitializationState& initializationState() const { return *_initState; }


private:
    static QCoro::Task<> _create(QPointer<M7TargetManage> self, AppServices& services, TargetBloc& bloc,
                                 QString model);

    void _buildPictureSection();
    TargetOperateBar* _buildOperateBar();
    void _retranslate();
    void _runSecondAction();
    void _rebuildTabs();
    void _showTabContent();
    void _applyFullScreen();
    void _onDeviceState(const WyDeviceState& state);
    void _askReferencePoint(const Target& target);
    void _askDelete(const Target& target);
    void _editTarget(const Target& target);
    void _requestPicturesLater(qint64 delayMs, int cameraCount);

    DeviceScope _scope;
    CruiseSelectionValue _cruise;
    ErrorToastMemory _lastError;
    bool _fullScreen = false;
    int _storedTab = ptz::kTargetsTab;
    bool _rebuildingTabs = false;

    QVBoxLayout* _column;
    HomeAppBar* _appBar;
    TargetPictureSection* _picture = nullptr;
    MultiCameraROISelector* _canvas = nullptr;
    TargetOperateBar* _operate;
    QWidget* _tabArea;
    QTabBar* _tabs;
    QVBoxLayout* _tabContent;
    PtzTab* _ptzTab;
    M7TargetsTab* _targetsTab;
    QPointer<FactoryTab> _factoryTab;
    QLineEdit* _speed;
    InitializationState* _initState;
};

}  // namespace client
