/*
 * Stacks the app bar, the picture canvas, the operate bar and the tab area in one column and opens
 * the dialogs that belong to them. The chosen cruise and the chosen tab are stored here;
 * `chooseCruise` and `chooseTab` store the new value first and then pass it to the children. A
 * device state updates the title and the second action, and replaces the canvas when the number of
 * cameras differs. Changes of configuration or language fill the tabs again.
 */
#include "ui/target_manager/m9/m9_target_manage.h"

#include "base/config/app_config_bloc.h"
#include "base/l10n/gen/app_l10n.h"
#include "base/l10n/language_follower.h"
#include "model/device_capabilities.h"
#include "services/app_services.h"
#include "state/target_bloc.h"
#include "state/web_socket_bloc.h"
#include "state/wy_device_bloc.h"
#include "ui/components/roi_selector/roi_family_selectors.h"
#include "ui/components/roi_selector/roi_view_model_source.h"
#include "ui/components/toast.h"
#include "ui/device_home/home_app_bar.h"
#include "ui/device_home/panels/setting_camera.h"
#include "ui/device_home/panels/setting_pwm.h"
#include "ui/target_manager/m9/m9_batch_test_dialog.h"
#include "ui/target_manager/m9/m9_initialization_dialog.h"
#include "ui/target_manager/m9/m9_targets_tab.h"
#include "ui/target_manager/ptz/ptz_tab.h"
#include "ui/target_manager/t8l/t8l_pictures.h"
#include "ui/target_manager/widgets/factory_tab.h"
#include "ui/target_manager/widgets/ptz_tabs.h"
#include "ui/target_manager/widgets/second_action.h"
#include "ui/target_manager/widgets/target_operate_bar.h"
#include "ui/target_manager/widgets/target_picture_section.h"
#include "view_models/target_list_view_model.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>

namespace client {
namespace {

// Empty while the device has no attributes; callers test for that or pass it on.
QString storedModel(const WyDeviceState& state)
{
    return state.deviceAttribute ? state.deviceAttribute->model : QString();
}

int modelCameraCount(const WyDeviceState& state)
{
    return DeviceSpec::getCameraCount(storedModel(state));
}

// Ids count up from 0: a count of 2 gives 0 and 1, a count of 0 an empty list.
QList<qint64> cameraIds(int count)
{
    QList<qint64> ids;
    for (int id = 0; id < count; ++id)
        ids.append(id);
    return ids;
}

}  // namespace

M9TargetManage::M9TargetManage(DeviceScope scope, QWidget* parent)
    : QWidget(parent),
      _scope(scope),
      _initState(M9InitializationDialog::createState(this)),
      _viewModel(scope.targets, scope.targets.repository(), scope.services.instrument(), scope.services.clock())
{
    setObjectName(QStringLiteral("m9TargetManage"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);

    // Both tabs receive this one hidden field through their hosts, so they share the same speed
    // text, 20 at the start.
    _speed = new QLineEdit(QStringLiteral("20"), this);
    _speed->hide();

    _column = new QVBoxLayout(this);
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(0);
    _appBar = new HomeAppBar(scope, l10n::AppL10n::of().m7mTitle(modelText()), this);
    _column->addWidget(_appBar);
    // Has to exist before `_buildCanvas`, which sets the canvas into it.
    _picture = new TargetPictureSection(_column, false, this);
    _picture->setObjectName(QStringLiteral("m9PictureSection"));
    _buildCanvas();
    _operate = _buildOperateBar();
    _column->addWidget(_operate);

    const PtzTabArea tabArea = buildPtzTabArea(this, QStringLiteral("m9Tabs"));
    _tabArea = tabArea.area;
    _tabs = tabArea.tabs;
    _tabContent = tabArea.content;
    _column->addWidget(_tabArea, 1);

    PtzTab::Host ptz;
    ptz.speedField = _speed;
    ptz.availableMotors = [this] { return availableMotors(); };
    // Compares the stored index at the time of the call, so it follows later tab changes.
    ptz.isCurrentTab = [this] { return _tabIndex == ptz::kPtzTab; };
    ptz.rules = PtzTab::m9Rules();
    _ptzTab = new PtzTab(scope.services, std::move(ptz), _tabArea);
    _tabContent->addWidget(_ptzTab);
    M9TargetsTab::Host targets;
    targets.speedField = _speed;
    // The tab reports a pick instead of applying it; `chooseCruise` stores it and hands it back
    // together with the canvas update.
    targets.onCruiseChanged = [this](const CruiseChoice& cruise) { chooseCruise(cruise); };
    // Copies the PTZ tab's pointer here, so that tab must be created first. The guarded pointer
    // turns a late call into nothing once the tab is gone.
    targets.readAngles = [ptz = QPointer<PtzTab>(_ptzTab)] {
        if (ptz)
            ptz->updateMotorAngle();
    };
    targets.screen = this;
    _targetsTab = new M9TargetsTab(scope, std::move(targets), _cruise, _tabArea);
    _tabContent->addWidget(_targetsTab);

    // This signal comes from the user's clicks and not from `setCurrentIndex`, so `chooseTab` does
    // not call itself. A click beside the tabs gives -1 and is ignored.
    connect(_tabs, &QTabBar::tabBarClicked, this, [this](int index) {
        if (index >= 0)
            chooseTab(index);
    });
    // Advanced mode is part of this state and decides which tabs there are.
    connect(&scope.services.config(), &app::AppConfigBloc::stateChanged, this, [this] { _rebuildTabs(); });
    connect(&scope.device, &WyDeviceBloc::stateChanged, this, &M9TargetManage::_onDeviceState);

    _rebuildTabs();
    _operate->showAction(secondAction());
    l10n::followLanguage(this, [this] { _retranslate(); });
}

void M9TargetManage::_retranslate()
{
    // The title is composed with the model name, so it is set again by hand here.
    _appBar->setTitle(l10n::AppL10n::of().m7mTitle(modelText()));
    _operate->retranslate();
    _rebuildTabs();
}

QString M9TargetManage::modelText() const
{
    const QString model = storedModel(_scope.device.state());
    return model.isEmpty() ? QStringLiteral("M9L6K") : model;
}

int M9TargetManage::cameraCount() const
{
    return modelCameraCount(_scope.device.state());
}

QList<int> M9TargetManage::availableMotors() const
{
    const QString model = storedModel(_scope.device.state());
    const std::vector<int> motors = DeviceSpec::getAvailableMotors(model.isEmpty() ? QStringLiteral("M9") : model);
    return QList<int>(motors.begin(), motors.end());
}

SecondAction M9TargetManage::secondAction() const
{
    return secondActionOf(_scope.device.state());
}

int M9TargetManage::shownTab() const
{
    // Derived anew from the stored index and advanced mode; `_tabIndex` keeps the user's choice
    // unchanged.
    return ptz::shownTab(_tabIndex, _advanced());
}

QWidget* M9TargetManage::pictureSection() const
{
    return _picture;
}

MultiCameraROISelector* M9TargetManage::canvas() const
{
    return _picture->canvas();
}

FactoryTab* M9TargetManage::factoryTab() const
{
    return _factoryTab.data();
}

bool M9TargetManage::_advanced() const
{
    // A mode that was never set counts as off.
    return _scope.services.config().state().advancedMode.value_or(false);
}

// The M9 canvas keeps the cameras it was built with: a new count builds a new one.
void M9TargetManage::_buildCanvas()
{
    RoiFamilyConfig config;
    // Before the first layout the widget may have no useful width; the canvas gets at least 1.
    config.width = std::max(width(), 1);
    config.height = TargetPictureSection::kHeight;
    // The canvas reports edits to the target holder itself.
    config.onROIsChanged = [](const RegionList&) {};
    // Passes on the current choice, so a rebuilt canvas keeps its cruise filter.
    config.cruise = _cruise;
    _picture->setCanvas(makeM9RoiSelector(config, cameraIds(cameraCount()), _scope.targets, _scope.device,
                                          _scope.services,
                                          viewModelPictures(_scope.connection, _scope.device, _scope.services,
                                                            RoiFamily::m9),
                                          _picture));
}

TargetOperateBar* M9TargetManage::_buildOperateBar()
{
    auto* bar = new TargetOperateBar(this, TargetOperateBar::Settings::panels);
    connect(bar->initializationButton(), &QPushButton::clicked, this, &M9TargetManage::showInitializeDialog);
    connect(bar->secondButton(), &QPushButton::clicked, this, &M9TargetManage::_runSecondAction);
    connect(bar->lightButton(), &QPushButton::clicked, this, &M9TargetManage::openLightSetting);
    connect(bar->cameraButton(), &QPushButton::clicked, this, &M9TargetManage::openCameraSetting);
    // The Targets tab is created after this bar, so the pointer is read through `this` at the
    // click, as is the selected camera.
    connect(bar->addButton(), &QPushButton::clicked, this,
            [this] { _targetsTab->createTarget(_scope.device.state().selectedCameraId); });
    return bar;
}

void M9TargetManage::_runSecondAction()
{
    // Worked out again at the click, so it follows the device state of that moment and not the one
    // the button was last drawn for.
    runSecondAction(secondAction(), this, _scope.device, _scope.services, [this] { showBatchDebugDialog(); });
}


void M9TargetManage::showInitializeDialog()
{
    M9InitializationDialog::open(_scope, {this, _initState, _scope.targets.state().targets});
}

void M9TargetManage::showBatchDebugDialog()
{
    // The dialog's callback holds a guarded pointer and does nothing if the screen is gone by
    // then.
    QPointer<M9TargetManage> self(this);
    M9BatchTestDialog::Inputs inputs{this, _scope.targets.state().targets, [self](const QStringList& ids) {
                                         if (self)
                                             self->_viewModel.debugTargets(ids);
                                     }};
    M9BatchTestDialog::open(_scope.targets, _scope.services.clock(), std::move(inputs));
}

void M9TargetManage::openLightSetting()
{
    QPointer<M9TargetManage> self(this);
    showSettingPwm(this, _scope.device, _scope.services, [self] {
        if (self)
            self->_picturesAfterSave();
    });
}

void M9TargetManage::openCameraSetting()
{
    QPointer<M9TargetManage> self(this);
    // The panel is bound to the camera selected when it opens; the pictures asked for after a save
    // cover all cameras of the model.
    showSettingCamera(this, _scope.services, static_cast<int>(_scope.device.state().selectedCameraId), [self] {
        if (self)
            self->_picturesAfterSave();
    });
}

void M9TargetManage::_picturesAfterSave()
{
    // Captures the device holder and not the screen, so the delayed request can run without the
    // screen. If the holder is gone too, the count is 1.
    QPointer<WyDeviceBloc> device(&_scope.device);
    t8l::requestAllPicturesLater(_scope.services.instrument(), _scope.services.clock(), kSettingsPictureDelayMs,
                                 [device] { return device ? modelCameraCount(device->state()) : 1; });
}

void M9TargetManage::_rebuildTabs()
{
    // The bar and the page below both go by `shownTab()`, so they agree after advanced mode has
    // switched.
    fillPtzTabs(_tabs, _advanced(), shownTab());
    _showTabContent();
}

void M9TargetManage::chooseTab(int index)
{
    // Stored first, because `shownTab()` on the next line reads it.
    _tabIndex = index;
    _tabs->setCurrentIndex(shownTab());
    _showTabContent();
}

void M9TargetManage::_showTabContent()
{
    // The PTZ and Targets tabs exist from the constructor on; the calibration tab goes in as a
    // guarded pointer that may be null.
    showPtzTabContent(shownTab(), _ptzTab, _targetsTab, _factoryTab, _scope, _tabArea, _tabContent);
}

void M9TargetManage::chooseCruise(CruiseChoice cruise)
{
    // Stored first, so a canvas built later starts with it. The Targets tab ignores a choice equal
    // to its own, and its `setCruise` does not report back, so no loop arises.
    _cruise = cruise;
    canvas()->setCruise(cruise);
    _targetsTab->setCruise(cruise);
}

void M9TargetManage::_onDeviceState(const WyDeviceState& state)
{
    // The model may come after the screen opened.
    _appBar->setTitle(l10n::AppL10n::of().m7mTitle(modelText()));
    // Just the number is compared, so a model with the same count keeps its canvas. When a
    // two-camera model arrives after a start without one, 1 differs from 2 and a new canvas is
    // built.
    if (canvas()->cameraIds().size() != cameraCount())
        _buildCanvas();
    _operate->showAction(secondAction());
    // Called on device states that arrive while the screen is hidden as well, with the visibility
    // passed along; a toast appears when a text comes back.
    if (const auto text = _lastError.take(state.errorMessage, isVisible()))
        showToast(this, *text, _scope.services.clock(), ToastKind::failure);
}

}  // namespace client
