#pragma once

// The target manager of the fixed instruments (T8L and its kin, and every model no
// other family screen claims): the cameras' pictures with the targets' regions (full
// screen on request), the operate bar (initialisation, test or stop, settings, add)
// and the target list, in advanced mode beside the factory calibration tab, with an
// "Exit calibration" button while the instrument is in calibration mode. It works on
// the holders of its scope and never closes them; the instrument's error texts show
// as toasts, each once until a different one came between.
//
// Delayed picture requests (after a calibration test or a settings save) hang on the
// RPC client: they go out even when the screen has closed meanwhile.

#include "ui/device_home/device_scope.h"
#include "view_models/target_card_rules.h"
#include "view_models/target_list_view_model.h"
#include "view_models/target_operate_rules.h"

#include <QPointer>
#include <QWidget>

class QPushButton;
class QTabBar;
class QToolButton;
class QVBoxLayout;

namespace client {

class FactoryTab;
class FullScreenToggle;
class TargetPictureSection;
class HomeAppBar;
class MultiCameraROISelector;
class T8LTargetList;
class TargetOperateBar;
struct WyDeviceState;

class T8LTargetManage final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTargetsTab = 0;
    static constexpr int kCalibrationTab = 1;
    static constexpr int kExitButtonMargin = 16;

    explicit T8LTargetManage(DeviceScope scope, QWidget* parent = nullptr);
    ~T8LTargetManage() override;

    // The attributes' model, "T8L" without one.
    [[nodiscard]] QString modelText() const;
    [[nodiscard]] SecondAction secondAction() const;
    [[nodiscard]] bool isFullScreen() const { return _fullScreen; }
    [[nodiscard]] int tabIndex() const { return _tabIndex; }

    [[nodiscard]] HomeAppBar* appBar() const { return _appBar; }
    [[nodiscard]] QWidget* pictureSection() const;
    [[nodiscard]] MultiCameraROISelector* canvas() const { return _canvas; }
    [[nodiscard]] QToolButton* fullScreenButton() const;
    [[nodiscard]] TargetOperateBar* operateBar() const { return _operate; }
    [[nodiscard]] QPushButton* initializationButton() const;
    [[nodiscard]] QPushButton* secondButton() const;
    [[nodiscard]] QPushButton* settingButton() const;
    [[nodiscard]] QPushButton* addButton() const;
    // Shown in advanced mode only.
    [[nodiscard]] QTabBar* tabBar() const { return _tabs; }
    [[nodiscard]] T8LTargetList* targetList() const { return _list; }
    // Null unless the Calibration tab is shown.
    [[nodiscard]] FactoryTab* factoryTab() const;
    [[nodiscard]] QPushButton* exitCalibrationButton() const { return _exitCalibration; }
    [[nodiscard]] TargetListViewModel& viewModel() { return _viewModel; }

    void toggleFullScreen();
    // A back request: leaves full screen first; false when it did nothing.
    bool handleBack();
    // What a tap on a tab does.
    void chooseTab(int index);
    void showSettingsMenu();
    void showInitializeDialog();

    void resizeEvent(QResizeEvent* event) override;

private:
    void _buildPictureSection();
    TargetOperateBar* _buildOperateBar();
    void _retranslate();
    void _runSecondAction();
    void _render();
    void _renderBody();
    void _applyFullScreen();
    void _placeExitButton();
    void _onDeviceState(const WyDeviceState& state);
    [[nodiscard]] bool _advanced() const;
    // Wraps an answer of a dialog over this screen: nothing once the screen is gone,
    // since the answer uses its view-model.
    [[nodiscard]] std::function<void(const QStringList&)> _whileOpen(std::function<void(const QStringList&)> answer);

    DeviceScope _scope;
    TargetListViewModel _viewModel;
    ErrorToastMemory _lastError;
    bool _fullScreen = false;
    int _tabIndex = kTargetsTab;

    QVBoxLayout* _column;
    HomeAppBar* _appBar;
    TargetPictureSection* _picture = nullptr;
    MultiCameraROISelector* _canvas = nullptr;
    TargetOperateBar* _operate;
    QWidget* _body;
    QTabBar* _tabs;
    QVBoxLayout* _bodyColumn;
    T8LTargetList* _list;
    QPointer<FactoryTab> _factoryTab;
    QPushButton* _exitCalibration;
};

}  // namespace client
