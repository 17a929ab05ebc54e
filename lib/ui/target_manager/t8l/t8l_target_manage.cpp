/*
 * Puts the screen together as one column of app bar, pictures, operate bar and a body that holds
 * the tabs with the list or the factory tab. A change of the device state, the configuration or
 * the language ends in _render, which refreshes title, cameras and second action and then calls
 * _renderBody. Tab and full-screen changes go straight to _renderBody, which works out visibility
 * from _tabIndex, _fullScreen, the advanced mode and the calibration mode. The list borrows the
 * view-model held here, so it has to go first. Callbacks that may come late are guarded or capture
 * nothing of the screen.
 */
#include "ui/target_manager/t8l/t8l_target_manage.h"

#include "base/config/app_config_bloc.h"
#include "base/l10n/gen/app_l10n.h"
#include "base/l10n/language_follower.h"
#include "base/log.h"
#include "model/device_capabilities.h"
#include "services/app_services.h"
#include "state/target_bloc.h"
#include "state/web_socket_bloc.h"
#include "state/wy_device_bloc.h"
#include "ui/components/glyph_icon.h"
#include "ui/components/roi_selector/multi_camera_roi_selector.h"
#include "ui/components/roi_selector/roi_view_model_source.h"
#include "ui/components/toast.h"
#include "ui/device_home/home_app_bar.h"
#include "ui/target_manager/t8l/t8l_batch_dialogs.h"
#include "ui/target_manager/t8l/t8l_pictures.h"
#include "ui/target_manager/t8l/t8l_target_list.h"
#include "ui/target_manager/widgets/factory_tab.h"
#include "ui/target_manager/widgets/full_screen_toggle.h"
#include "ui/target_manager/widgets/second_action.h"
#include "ui/target_manager/widgets/target_operate_bar.h"
#include "ui/target_manager/widgets/target_picture_section.h"
#include "ui/target_manager/widgets/target_settings_menu.h"

#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>

namespace client {
namespace {

// The ids run from 0, so two cameras, which is also the count without a device attribute, give 0
// and 1.
QList<qint64> cameraIds(const WyDeviceState& state)
{
    QList<qint64> ids;
    for (int id = 0; id < t8l::cameraCountOrTwo(state); ++id)
        ids.append(id);
    return ids;
}

// The camera and watermark panels count by the model alone: 1 without one.
int modelCameraCount(const WyDeviceState& state)
{
    return DeviceSpec::getCameraCount(state.deviceAttribute ? state.deviceAttribute->model : QString());
}

// The dialogs' fixed lists: every target of the holder now.
QList<Target> allTargets(const TargetState& state)
{
    // The targets are copied out of the holder's pointers, so an open dialog keeps its list while
    // the holder moves on.
    QList<Target> out;
    out.reserve(state.targets.size());
    for (const auto& target : state.targets)
        out.append(*target);
    return out;
}

}  // namespace

T8LTargetManage::T8LTargetManage(DeviceScope scope, QWidget* parent)
    : QWidget(parent),
      _scope(scope),
      _viewModel(scope.targets, scope.targets.repository(), scope.services.instrument(), scope.services.clock())
{
    setObjectName(QStringLiteral("t8lTargetManage"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);

    _column = new QVBoxLayout(this);
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(0);
    _appBar = new HomeAppBar(scope, l10n::AppL10n::of().m7mTitle(modelText()), this);
    _column->addWidget(_appBar);
    _buildPictureSection();
    _operate = _buildOperateBar();
    _column->addWidget(_operate);

    _body = new QWidget(this);
    _bodyColumn = new QVBoxLayout(_body);
    _bodyColumn->setContentsMargins(0, 0, 0, 0);
    _tabs = new QTabBar(_body);
    _tabs->setObjectName(QStringLiteral("t8lTabs"));
    _tabs->setExpanding(true);
    // Added without text, which _retranslate fills in. The order matters: the first tab must get
    // index kTargetsTab (0) and the second kCalibrationTab (1).
    _tabs->addTab(QString());
    _tabs->addTab(QString());
    _bodyColumn->addWidget(_tabs);
    _list = new T8LTargetList({scope.services, scope.targets, scope.device, _viewModel}, _body);
    _bodyColumn->addWidget(_list, 1);
    _column->addWidget(_body, 1);

    // Belongs to no layout: it floats over the screen's corner, and _placeExitButton has to move
    // it whenever the size or the text changes.
    _exitCalibration = new QPushButton(this);
    _exitCalibration->setObjectName(QStringLiteral("t8lExitCalibration"));
    _exitCalibration->setIcon(glyphIcon(Glyph::lockOpen, 18, Qt::white));
    _exitCalibration->setStyleSheet(QStringLiteral(
        "QPushButton { background: palette(highlight); color: white; border-radius: 16px; padding: 8px 16px; }"));
    // Sends the opposite of the current mode. As _renderBody shows the button only while the mode
    // is on, a click normally sends false.
    connect(_exitCalibration, &QPushButton::clicked, this, [this] {
        _scope.device.add(UpdateFactoryCalibrationMode{!_scope.device.state().isFactoryCalibrationMode});
    });

    // tabBarClicked reports only the user's clicks, so the setCurrentIndex call in _renderBody
    // does not come back here. Qt gives -1 for a click beside the tabs, which is ignored.
    connect(_tabs, &QTabBar::tabBarClicked, this, [this](int index) {
        if (index >= 0)
            chooseTab(index);
    });
    connect(&scope.services.config(), &app::AppConfigBloc::stateChanged, this, [this] { _render(); });
    connect(&scope.device, &WyDeviceBloc::stateChanged, this, &T8LTargetManage::_onDeviceState);
    installEscapeBack(this, [this] { return handleBack(); });

    // The first full rendering. It needs every widget built above, since it sets their texts and
    // then runs _render.
    _retranslate();
    l10n::followLanguage(this, [this] { _retranslate(); });
}

// C++ destroys the members of this class before the QWidget base deletes the children. Deleting
// the list by hand puts it ahead of _viewModel, and a deleted child leaves its parent's list, so
// it is not deleted twice.
T8LTargetManage::~T8LTargetManage()
{
    // The list uses the view-model, which goes before the children would.
    delete _list;
}

void T8LTargetManage::_retranslate()
{
    const auto& t = l10n::AppL10n::of();
    _appBar->setTitle(t.m7mTitle(modelText()));
    _operate->retranslate();
    _tabs->setTabText(kTargetsTab, t.m7mTargets());
    _tabs->setTabText(kCalibrationTab, t.m7mCalibration());
    _exitCalibration->setText(t.t8lExitCalibration());
    _exitCalibration->adjustSize();
    // Also moves the exit button, whose width has changed with its text.
    _render();
}

// Falls back both when there is no attribute and when its model is empty. The text is for display;
// modelCameraCount passes the empty model on instead.
QString T8LTargetManage::modelText() const
{
    const auto& attribute = _scope.device.state().deviceAttribute;
    return attribute && !attribute->model.isEmpty() ? attribute->model : QStringLiteral("T8L");
}

SecondAction T8LTargetManage::secondAction() const
{
    return secondActionOf(_scope.device.state());
}

QWidget* T8LTargetManage::pictureSection() const
{
    return _picture;
}

QToolButton* T8LTargetManage::fullScreenButton() const
{
    return _picture->toggle();
}

FactoryTab* T8LTargetManage::factoryTab() const
{
    return _factoryTab.data();
}

QPushButton* T8LTargetManage::initializationButton() const
{
    return _operate->initializationButton();
}

QPushButton* T8LTargetManage::secondButton() const
{
    return _operate->secondButton();
}

QPushButton* T8LTargetManage::settingButton() const
{
    return _operate->settingButton();
}

QPushButton* T8LTargetManage::addButton() const
{
    return _operate->addButton();
}

// A mode that has not been set counts as off.
bool T8LTargetManage::_advanced() const
{
    return _scope.services.config().state().advancedMode.value_or(false);
}

// _column must exist already, since the section takes it. The canvas starts with a width of at
// least 1, even if the screen has none yet, and with the cameras known now; _render passes it new
// ids as the state changes.
void T8LTargetManage::_buildPictureSection()
{
    _picture = new TargetPictureSection(_column, true, this);
    _picture->setObjectName(QStringLiteral("t8lPictureSection"));
    MultiCameraROISelector::Config config;
    // The section's size; it follows every resize and full-screen change.
    config.width = std::max(width(), 1);
    config.height = TargetPictureSection::kHeight;
    config.cameraIds = cameraIds(_scope.device.state());
    // The canvas reports moves to the target holder itself.
    config.onROIsChanged = [](const RegionList&) {};
    _canvas = new MultiCameraROISelector(config, _scope.targets, _scope.device, _scope.services,
                                         viewModelPictures(_scope.connection, _scope.device, _scope.services),
                                         _picture);
    _picture->setCanvas(_canvas);
    connect(_picture->toggle(), &QToolButton::clicked, this, &T8LTargetManage::toggleFullScreen);
}

TargetOperateBar* T8LTargetManage::_buildOperateBar()
{
    auto* bar = new TargetOperateBar(this);
    connect(bar->initializationButton(), &QPushButton::clicked, this, &T8LTargetManage::showInitializeDialog);
    connect(bar->secondButton(), &QPushButton::clicked, this, &T8LTargetManage::_runSecondAction);
    connect(bar->settingButton(), &QPushButton::clicked, this, &T8LTargetManage::showSettingsMenu);
    // The bar is built before the list, so _list has no value yet at this point. Capturing `this`
    // makes the handler read it at the click, when it is set.
    connect(bar->addButton(), &QPushButton::clicked, this, [this] { _list->createTarget(); });
    return bar;
}

std::function<void(const QStringList&)> T8LTargetManage::_whileOpen(std::function<void(const QStringList&)> answer)
{
    QPointer<T8LTargetManage> self(this);
    return [self, answer = std::move(answer)](const QStringList& ids) {
        if (self)
            answer(ids);
    };
}

// The dialog gets the targets as they are at the tap, and its answer goes through _whileOpen
// because it uses the view-model of this screen.
void T8LTargetManage::showInitializeDialog()
{
    AppServices& services = _scope.services;
    showBatchInitializeDialog(
        this, _scope.targets, services.clock(), allTargets(_scope.targets.state()),
        _whileOpen(t8l::initializeConfirm(_viewModel, _scope.device, services.instrument(), services.clock())));
}

// The action is worked out afresh from the device state at the tap and not read from the button.
// The callback opens the debug dialog over the targets of that moment.
void T8LTargetManage::_runSecondAction()
{
    runSecondAction(secondAction(), this, _scope.device, _scope.services, [this] {
        showBatchDebugDialog(this, _scope.services.clock(), allTargets(_scope.targets.state()),
                             _whileOpen(t8l::debugConfirm(_viewModel)));
    });
}


void T8LTargetManage::showSettingsMenu()
{
    WyApiClient* api = &_scope.services.instrument();
    Clock* clock = &_scope.services.clock();
    QPointer<WyDeviceBloc> device(&_scope.device);
    // The cameras are counted when the time is up.
    auto picturesLater = [api, clock, device](int (*count)(const WyDeviceState&), int without) {
        // Captures pointers and plain values but not the screen, so a save that finishes after the
        // screen closed can still ask for pictures. `without` is the count used when the device
        // holder is gone by the time the delay is over.
        return [api, clock, device, count, without] {
            t8l::requestAllPicturesLater(*api, *clock, t8l::kPictureDelayMs,
                                         [device, count, without] { return device ? count(device->state()) : without; });
        };
    };
    TargetSettingsMenu menu;
    menu.watermark = _advanced();
    menu.cameraId = _scope.device.state().selectedCameraId;
    // The counts differ on purpose of the rules above: without a device attribute, the light
    // refresh asks for cameras 0 and 1, the other two only for camera 0. The last argument repeats
    // the same number for a holder that is gone.
    menu.afterLight = picturesLater(&t8l::cameraCountOrTwo, 2);
    menu.afterCamera = picturesLater(&modelCameraCount, 1);
    menu.afterWatermark = picturesLater(&modelCameraCount, 1);
    showTargetSettingsMenu(this, settingButton(), _scope, std::move(menu));
}

void T8LTargetManage::chooseTab(int index)
{
    // Any index other than kCalibrationTab becomes the targets tab, so _tabIndex holds only 0 or
    // 1: an index of 5 gives 0.
    _tabIndex = index == kCalibrationTab ? kCalibrationTab : kTargetsTab;
    _renderBody();
}

// Everything that follows the holder's state and the advanced mode.
void T8LTargetManage::_render()
{
    const WyDeviceState& state = _scope.device.state();
    _appBar->setTitle(l10n::AppL10n::of().m7mTitle(modelText()));
    // Set again on each render because the count follows the model, which may become known only
    // after the screen was built.
    _canvas->setCameraIds(cameraIds(state));
    _operate->showAction(secondAction());
    _renderBody();
}

void T8LTargetManage::_renderBody()
{
    const bool advanced = _advanced();
    // The chosen tab is remembered while the advanced mode is off: with _tabIndex at 1 the list is
    // shown, and the calibration page returns once the mode is on again.
    const bool calibrationPage = advanced && _tabIndex == kCalibrationTab;
    _tabs->setVisible(advanced);
    _tabs->setCurrentIndex(_tabIndex);
    _list->setVisible(!calibrationPage);
    if (calibrationPage) {
        // Built when the page is entered and kept over later renders, so a state change does not
        // reset it. The delete below clears the QPointer, so the next visit builds a new tab.
        if (!_factoryTab) {
            _factoryTab = new FactoryTab(_scope.services, _scope.device, _scope.connection.messageStream(), _body);
            _bodyColumn->addWidget(_factoryTab, 1);
        }
        _factoryTab->show();
    } else if (_factoryTab) {
        // The tab counts as shown while it exists.
        delete _factoryTab.data();
    }
    // All three conditions must hold: leaving the advanced mode or entering full screen hides the
    // button even though the instrument stays in calibration mode.
    _exitCalibration->setVisible(!_fullScreen && advanced && _scope.device.state().isFactoryCalibrationMode);
    _placeExitButton();
}

void T8LTargetManage::toggleFullScreen()
{
    _fullScreen = !_fullScreen;
    _applyFullScreen();
}

// True tells the caller that the request was used up. A second request in a row finds full screen
// already off and returns false, leaving it to the caller.
bool T8LTargetManage::handleBack()
{
    if (!_fullScreen)
        return false;
    _fullScreen = false;
    _applyFullScreen();
    return true;
}

void T8LTargetManage::_applyFullScreen()
{
    // The section is given the other parts of the column. The exit button is not among them, as it
    // hangs on the screen itself, so _renderBody has to follow and set its visibility.
    _picture->setFullScreen(_fullScreen, {_appBar, _operate, _body});
    _renderBody();
}

void T8LTargetManage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    _placeExitButton();
}

// Sizes the button first, since the position is counted back from the right and bottom edges. On a
// screen of 800 by 600, a button of 150 by 36 goes to x = 800 - 16 - 150 = 634 and y = 600 - 16 -
// 36 = 548. Raising it keeps it above the sibling widgets it overlaps.
void T8LTargetManage::_placeExitButton()
{
    _exitCalibration->adjustSize();
    _exitCalibration->move(width() - kExitButtonMargin - _exitCalibration->width(),
                           height() - kExitButtonMargin - _exitCalibration->height());
    _exitCalibration->raise();
}

// Runs on every change of the device state, so the same error text can arrive many times.
// _lastError is asked each time, with the screen's visibility, and a toast appears only when it
// returns a text.
void T8LTargetManage::_onDeviceState(const WyDeviceState& state)
{
    _render();
    if (const auto text = _lastError.take(state.errorMessage, isVisible()))
        showToast(this, *text, _scope.services.clock(), ToastKind::failure);
}

}  // namespace client
