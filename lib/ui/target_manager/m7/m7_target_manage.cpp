/*
 * Runs the M7 target manager screen: a picture section with the target canvas, an operate bar and
 * a tab area, stacked in one column. The screen holds what these parts share: the speed field, the
 * stored tab index, the chosen cruise place and the full-screen flag. Presses arrive through
 * signals and host callbacks and become dialogs or events for the target bloc, while device states
 * flow back into the title, the motor list and the second action. Work that may finish after the
 * screen has closed holds a guarded pointer and tests it before use.
 */
#include "ui/target_manager/m7/m7_target_manage.h"

#include "base/async.h"
#include "base/config/app_config_bloc.h"
#include "base/l10n/gen/app_l10n.h"
#include "base/l10n/language_follower.h"
#include "base/log.h"
#include "instrument/rpc/wy_api_client.h"
#include "model/device_capabilities.h"
#include "model/roi.h"
#include "services/app_services.h"
#include "services/latest_picture.h"
#include "state/target_bloc.h"
#include "state/web_socket_bloc.h"
#include "state/wy_device_bloc.h"
#include "ui/components/confirm_dialog.h"
#include "ui/components/roi_selector/roi_family_selectors.h"
#include "ui/components/roi_selector/roi_view_model_source.h"
#include "ui/components/toast.h"
#include "ui/device_home/home_app_bar.h"
#include "ui/target_manager/cruise_path/view_path_popup.h"
#include "ui/target_manager/m7/m7_batch_debug_dialog.h"
#include "ui/target_manager/m7/m7_initialization_dialog.h"
#include "ui/target_manager/m7/m7_targets_tab.h"
#include "ui/target_manager/target_editor.h"
#include "ui/target_manager/widgets/factory_tab.h"
#include "ui/target_manager/widgets/full_screen_toggle.h"
#include "ui/target_manager/widgets/ptz_tabs.h"
#include "ui/target_manager/widgets/second_action.h"
#include "ui/target_manager/widgets/target_operate_bar.h"
#include "ui/target_manager/widgets/target_list_scroll.h"
#include "ui/target_manager/widgets/target_picture_section.h"
#include "ui/target_manager/widgets/target_settings_menu.h"
#include "view_models/target_manager/initialization_state.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace client {
namespace {


// An unset mode counts as off.
bool advancedMode(AppServices& services)
{
    return services.config().state().advancedMode.value_or(false);
}

// The target the Add button starts from, in the middle of the canvas.
Target newTarget()
{
    // The rectangle runs from 295 to 345 and from 215 to 265, so it is 50 by 50 around (320, 240).
    Target target = Target::create(QString(), DisplayRect{295, 215, 345, 265}, QString());
    target.cameraId = 0;
    target.targetModel = QStringLiteral("J240");
    target.actualMeasureDistance = 50.0;
    target.heightDiff = 0.0;
    target.skipMeasurement = false;
    target.basePoint = false;
    target.selfAdaption = false;
    return target;
}

}  // namespace

M7TargetManage::M7TargetManage(DeviceScope scope, QWidget* parent) : QWidget(parent), _scope(scope)
{
    setObjectName(QStringLiteral("m7TargetManage"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);

    // Created before the tabs, since both of them and the path pop-up take this same pointer. It
    // starts hidden because it is a child of the screen without a place in its layout; the PTZ tab
    // is where it is shown and edited.
    _speed = new QLineEdit(QStringLiteral("20"), this);
    _speed->hide();
    _initState = new InitializationState(this);

    _column = new QVBoxLayout(this);
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(0);
    _appBar = new HomeAppBar(scope, l10n::AppL10n::of().m7mTitle(modelText()), this);
    _column->addWidget(_appBar);
    _buildPictureSection();
    _operate = _buildOperateBar();
    _column->addWidget(_operate);

    const PtzTabArea tabArea = buildPtzTabArea(this, QStringLiteral("m7Tabs"));
    _tabArea = tabArea.area;
    _tabs = tabArea.tabs;
    _tabContent = tabArea.content;
    _column->addWidget(_tabArea, 1);

    PtzTab::Host ptz;
    ptz.speedField = _speed;
    // Asked anew at each call, so the PTZ tab follows a model that arrives late. The targets tab
    // gets a plain list instead, which _onDeviceState has to renew.
    ptz.availableMotors = [this] { return availableMotors(); };
    ptz.isCurrentTab = [this] { return _storedTab == ptz::kPtzTab; };
    _ptzTab = new PtzTab(scope.services, std::move(ptz), _tabArea);
    _tabContent->addWidget(_ptzTab);

    M7TargetsTab::Host host;
    host.speedField = _speed;
    host.availableMotors = availableMotors();
    host.onCruiseChanged = [this](const CruiseSelectionValue& value) { chooseCruise(value); };
    host.onViewPath = [this] { ViewPathPopup::open(this, _scope.services, _speed, availableMotors()); };
    host.cardActions.onTap = [this](const Target& target) {
        debugLog(QStringLiteral("选中标靶: ") + target.targetId);
        _scope.targets.add(TargetSelected{target.targetId});
    };
    host.cardActions.onReferencePoint = [this](const Target& target) { _askReferencePoint(target); };
    host.cardActions.onSetting = [this](const Target& target) { _editTarget(target); };
    host.cardActions.onDelete = [this](const Target& target) { _askDelete(target); };
    _targetsTab = new M7TargetsTab(scope, std::move(host), _cruise, _tabArea);
    _tabContent->addWidget(_targetsTab);

    // tabBarClicked comes only from the user's clicks, unlike currentChanged, so refilling the bar
    // or setting its index in code cannot overwrite the stored tab. The index is -1 when the click
    // misses the tabs.
    connect(_tabs, &QTabBar::tabBarClicked, this, [this](int index) {
        if (index >= 0)
            chooseTab(index);
    });
    // Advanced mode is part of the configuration and decides which tabs there are.
    connect(&scope.services.config(), &app::AppConfigBloc::stateChanged, this, [this] { _rebuildTabs(); });
    connect(&scope.device, &WyDeviceBloc::stateChanged, this, &M7TargetManage::_onDeviceState);
    installEscapeBack(this, [this] { return handleBack(); });

    // Has to come after both tabs are built, because it ends by showing the content of one of
    // them.
    _rebuildTabs();
    _operate->showAction(secondAction());
    l10n::followLanguage(this, [this] { _retranslate(); });
}

// Refilling the tabs leaves _storedTab alone, so a language change keeps the user's place.
void M7TargetManage::_retranslate()
{
    const auto& t = l10n::AppL10n::of();
    _appBar->setTitle(t.m7mTitle(modelText()));
    _operate->retranslate();
    _rebuildTabs();
}

// Falls back to "M7" until the device attribute is known; the title and the motor list both rest
// on this value.
QString M7TargetManage::modelText() const
{
    const auto& attribute = _scope.device.state().deviceAttribute;
    return attribute ? attribute->model : QStringLiteral("M7");
}

QList<int> M7TargetManage::availableMotors() const
{
    const std::vector<int> motors = DeviceSpec::getAvailableMotors(modelText());
    return QList<int>(motors.begin(), motors.end());
}

SecondAction M7TargetManage::secondAction() const
{
    return secondActionOf(_scope.device.state());
}

QWidget* M7TargetManage::pictureSection() const
{
    return _picture;
}

QToolButton* M7TargetManage::fullScreenButton() const
{
    return _picture->toggle();
}

QPushButton* M7TargetManage::initializationButton() const
{
    return _operate->initializationButton();
}

QPushButton* M7TargetManage::secondButton() const
{
    return _operate->secondButton();
}

QPushButton* M7TargetManage::settingButton() const
{
    return _operate->settingButton();
}

QPushButton* M7TargetManage::addButton() const
{
    return _operate->addButton();
}

FactoryTab* M7TargetManage::factoryTab() const
{
    return _factoryTab.data();
}

// The stored index is what the user chose, the shown one is what the present mode makes of it.
// Working it out at each call means a mode change does not lose the choice.
int M7TargetManage::shownTab() const
{
    return ptz::shownTab(_storedTab, advancedMode(_scope.services));
}

// The canvas starts with the cruise place held at this moment; later choices reach it through
// chooseCruise. The starting width is kept at 1 or more so that it is never empty. _column must
// exist already, as the section takes it.
void M7TargetManage::_buildPictureSection()
{
    _picture = new TargetPictureSection(_column, true, this);
    _picture->setObjectName(QStringLiteral("m7PictureSection"));
    RoiFamilyConfig config;
    // The section's size; it follows every resize and full-screen change.
    config.width = std::max(width(), 1);
    config.height = TargetPictureSection::kHeight;
    config.onROIsChanged = [](const RegionList&) {};
    config.cruise = CruiseChoice{_cruise.pathId, _cruise.pointId};
    _canvas = makeM7RoiSelector(config, _scope.targets, _scope.device, _scope.services,
                                viewModelPictures(_scope.connection, _scope.device, _scope.services, RoiFamily::m7),
                                _picture);
    _picture->setCanvas(_canvas);
    connect(_picture->toggle(), &QToolButton::clicked, this, &M7TargetManage::toggleFullScreen);
}

TargetOperateBar* M7TargetManage::_buildOperateBar()
{
    auto* bar = new TargetOperateBar(this);
    connect(bar->initializationButton(), &QPushButton::clicked, this, &M7TargetManage::showInitializeDialog);
    connect(bar->secondButton(), &QPushButton::clicked, this, &M7TargetManage::_runSecondAction);
    connect(bar->settingButton(), &QPushButton::clicked, this, &M7TargetManage::showSettingsMenu);
    connect(bar->addButton(), &QPushButton::clicked, this, &M7TargetManage::createTarget);
    return bar;
}

// The action is picked from the device state at the press. The batch dialog's inputs are gathered
// inside the lambda, so they are the targets, motors and cruise place of the moment it runs.
void M7TargetManage::_runSecondAction()
{
    runSecondAction(secondAction(), this, _scope.device, _scope.services, [this] {
        M7BatchDebugDialog::Inputs inputs{_scope.targets.state().targets, availableMotors(), _cruise.pathId,
                                          _cruise.pointId};
        M7BatchDebugDialog::open(this, _scope.services, _scope.targets, std::move(inputs));
    });
}


void M7TargetManage::showInitializeDialog()
{
    // The cruise place is written over at each opening, so the dialog starts from the current
    // choice. The state object itself belongs to the screen and is reused from one opening to the
    // next.
    _initState->values.path = _cruise.pathId;
    _initState->values.point = _cruise.pointId;
    QPointer<M7TargetManage> self(this);
    // The callback may come after the screen has closed, hence the guarded pointer. A count of 1
    // asks for camera 0 only.
    M7InitializationDialog::Inputs inputs{{this, _initState, _scope.targets.state().targets}, [self] {
                                              if (self)
                                                  self->_requestPicturesLater(kInitializationPictureDelayMs, 1);
                                          }};
    M7InitializationDialog::open(_scope.services, _scope.targets, std::move(inputs));
}

// Fills the bar first and then shows the content, both from shownTab(), so the two agree after a
// change of mode or language.
void M7TargetManage::_rebuildTabs()
{
    _rebuildingTabs = true;
    fillPtzTabs(_tabs, advancedMode(_scope.services), shownTab());
    _rebuildingTabs = false;
    _showTabContent();
}

void M7TargetManage::chooseTab(int index)
{
    // Stored first, since shownTab() reads it. The bar is then set to the shown index rather than
    // the clicked one, so it cannot point at a tab whose content is not on show.
    _storedTab = index;
    _tabs->setCurrentIndex(shownTab());
    _showTabContent();
}

void M7TargetManage::_showTabContent()
{
    showPtzTabContent(shownTab(), _ptzTab, _targetsTab, _factoryTab, _scope, _tabArea, _tabContent);
}

// The one place to change the cruise choice: the tab and the canvas each get their own copy, while
// the initialization and batch dialogs read _cruise when they open. Setting _cruise alone would
// leave the parts showing different places.
void M7TargetManage::chooseCruise(const CruiseSelectionValue& value)
{
    _cruise = value;
    _targetsTab->setCruise(value);
    _canvas->setCruise(CruiseChoice{value.pathId, value.pointId});
}

void M7TargetManage::toggleFullScreen()
{
    _fullScreen = !_fullScreen;
    _applyFullScreen();
}

// Returns true when the back step was used up by leaving full screen, and false when there was
// nothing to leave.
bool M7TargetManage::handleBack()
{
    if (!_fullScreen)
        return false;
    _fullScreen = false;
    _applyFullScreen();
    return true;
}

void M7TargetManage::_applyFullScreen()
{
    _picture->setFullScreen(_fullScreen, {_appBar, _operate, _tabArea});
}

void M7TargetManage::_onDeviceState(const WyDeviceState& state)
{
    // The model may come after the screen opened.
    _appBar->setTitle(l10n::AppL10n::of().m7mTitle(modelText()));
    _targetsTab->setAvailableMotors(availableMotors());
    _operate->showAction(secondAction());
    // This slot runs on every state change, with or without an error, so _lastError decides
    // whether there is a text to show, given whether the screen is visible.
    if (const auto text = _lastError.take(state.errorMessage, isVisible()))
        showToast(this, *text, _scope.services.clock(), ToastKind::failure);
}

void M7TargetManage::_askReferencePoint(const Target& target)
{
    const auto& t = l10n::AppL10n::of();
    const bool unset = target.basePoint;
    QPointer<TargetBloc> bloc(&_scope.targets);
    ConfirmRequest ask{unset ? t.m7mUnsetRefPoint() : t.m7mSetRefPoint(),
                       unset ? t.m7mUnsetRefQuestion(target.targetId) : t.m7mSetRefQuestion(target.targetId)};
    // The lambda keeps its own copy of the target, as the reference may be gone by the time the
    // user answers. Question and update rest on that same copy: a confirmed "unset" sends
    // basePoint = false, whatever has happened to the list meanwhile.
    ConfirmDialog::ask(this, ask, [bloc, target] {
        if (bloc)
            bloc->add(TargetUpdated{target.copyWith({.basePoint = !target.basePoint}), {}, {}});
    });
}

void M7TargetManage::_askDelete(const Target& target)
{
    const auto& t = l10n::AppL10n::of();
    QPointer<TargetBloc> bloc(&_scope.targets);
    const QString id = target.targetId;
    ConfirmRequest ask{t.m7mDelete(), t.m7mDeleteQuestion(id), t.m7mDelete(), true};
    // The id is enough to delete by, so only that is copied; the bloc is guarded because it may go
    // while the question is open.
    ConfirmDialog::ask(this, ask, [bloc, id] {
        if (bloc)
            bloc->add(TargetDeleted{id});
    });
}

void M7TargetManage::_editTarget(const Target& target)
{
    // launch starts the editor's coroutine and this method does not wait for its result. The false
    // marks an existing target, where _create passes true.
    launch(TargetEditor::open(this, _scope.services, false, target, _scope.targets, modelText()),
           QStringLiteral("target editor"));
}

void M7TargetManage::createTarget()
{
    launch(_create(this, _scope.services, _scope.targets, modelText()), QStringLiteral("create target"));
}

// Static, with the screen as a guarded pointer, because the screen may close while the editor is
// open. The pointer and the model are held by value in the coroutine; services and bloc are
// references, so the bloc is wrapped in a guard before the first wait.
QCoro::Task<> M7TargetManage::_create(QPointer<M7TargetManage> self, AppServices& services, TargetBloc& bloc,
                                     QString model)
{
    QPointer<TargetBloc> holder(&bloc);
    const std::optional<Target> saved = co_await TargetEditor::open(self, services, true, newTarget(), bloc, model);
    // Must follow the wait directly: the code below reaches into the screen for its targets tab.
    if (!self)
        co_return;
    // An editor that returned nothing and a saved target with an empty id both give no id here,
    // and the call below is made in either case.
    const std::optional<QString> id =
        saved && !saved->targetId.isEmpty() ? std::optional<QString>(saved->targetId) : std::nullopt;
    // The tab lives as long as the screen.
    revealCreatedLater(services.clock(), self->_targetsTab, QString(), M7TargetsTab::kScrollMs, holder, id);
}

void M7TargetManage::showSettingsMenu()
{
    QPointer<M7TargetManage> self(this);
    // Makes one callback per panel. The outer call fixes whether all cameras are meant; the inner
    // part runs after a save and only then reads the model, so the camera count fits the device
    // known at that time.
    auto picturesLater = [self](bool allCameras) {
        return [self, allCameras] {
            if (!self)
                return;
            const auto& attribute = self->_scope.device.state().deviceAttribute;
            const int count = allCameras ? DeviceSpec::getCameraCount(attribute ? attribute->model : QString()) : 1;
            self->_requestPicturesLater(kSettingsPictureDelayMs, count);
        };
    };
    TargetSettingsMenu menu;
    // The watermark entry is offered in advanced mode only.
    menu.watermark = advancedMode(_scope.services);
    menu.cameraId = _scope.device.state().selectedCameraId;
    menu.afterLight = picturesLater(false);
    menu.afterCamera = picturesLater(true);
    menu.afterWatermark = picturesLater(true);
    showTargetSettingsMenu(this, settingButton(), _scope, std::move(menu));
}

// Waits once and then launches a request for each camera from 0 up, without awaiting one before
// the next: a count of 2 asks for cameras 0 and 1.
void M7TargetManage::_requestPicturesLater(qint64 delayMs, int cameraCount)
{
    WyApiClient& api = _scope.services.instrument();
    // Dropped with the screen: nothing is asked for a screen that closed meanwhile.
    _scope.services.clock().schedule(delayMs, this, [&api, cameraCount] {
        for (int camera = 0; camera < cameraCount; ++camera)
            launch(getLatestPicture(api, camera), QStringLiteral("picture"));
    });
}

}  // namespace client
