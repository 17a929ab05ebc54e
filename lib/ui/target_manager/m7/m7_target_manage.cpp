#include "ui/target_manager/m7/m7_target_manage.h"

#include "base/async.h"
#include "base/config/app_config_bloc.h"
#include "base/l10n/gen/app_l10n.h"
#include "base/l10n/language_follower.h"
#include "base/log.h"
#include "instrument/rpc/common/api_error.h"
#include "instrument/rpc/wy_api_client.h"
#include "model/device_capabilities.h"
#include "model/roi.h"
#include "services/app_services.h"
#include "services/latest_picture.h"
#include "state/target_bloc.h"
#include "state/web_socket_bloc.h"
#include "state/wy_device_bloc.h"
#include "ui/components/confirm_dialog.h"
#include "ui/components/glyph_icon.h"
#include "ui/components/modal_overlay.h"
#include "ui/components/roi_selector/roi_family_selectors.h"
#include "ui/components/roi_selector/roi_view_model_source.h"
#include "ui/components/toast.h"
#include "ui/device_home/home_app_bar.h"
#include "ui/device_home/measurement/measurement_stop.h"
#include "ui/device_home/panels/setting_camera.h"
#include "ui/device_home/panels/setting_pwm.h"
#include "ui/device_home/panels/setting_watermark.h"
#include "ui/shell/router.h"
#include "ui/target_manager/cruise_path/view_path_popup.h"
#include "ui/target_manager/m7/m7_batch_debug_dialog.h"
#include "ui/target_manager/m7/m7_initialization_dialog.h"
#include "ui/target_manager/m7/m7_initialization_state.h"
#include "ui/target_manager/m7/m7_targets_tab.h"
#include "ui/target_manager/target_editor.h"
#include "ui/target_manager/widgets/factory_tab.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace client {
namespace {

constexpr int kPictureCamera = 0;
constexpr int kToggleSide = 30;
constexpr int kToggleInset = 8;
constexpr int kToggleTop = 18;
const QString kWarning = QStringLiteral("color: #fa8c16;");

bool advancedMode(AppServices& services)
{
    return services.config().state().advancedMode.value_or(false);
}

// The target the Add button starts from, in the middle of the canvas.
Target newTarget()
{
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

QPushButton* smallButton(const QString& name, QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    return button;
}

}  // namespace

M7TargetManage::M7TargetManage(DeviceScope scope, QWidget* parent) : QWidget(parent), _scope(scope)
{
    setObjectName(QStringLiteral("m7TargetManage"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);

    _speed = new QLineEdit(QStringLiteral("20"), this);
    _speed->hide();
    _initState = new M7InitializationState(this);

    _column = new QVBoxLayout(this);
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(0);
    _appBar = new HomeAppBar(scope, l10n::AppL10n::of().m7mTitle(modelText()), this);
    _column->addWidget(_appBar);
    _picture = _buildPictureSection();
    _column->addWidget(_picture);
    _operate = _buildOperateBar();
    _column->addWidget(_operate);

    _tabArea = new QWidget(this);
    auto* tabColumn = new QVBoxLayout(_tabArea);
    tabColumn->setContentsMargins(0, 0, 0, 0);
    _tabs = new QTabBar(_tabArea);
    _tabs->setObjectName(QStringLiteral("m7Tabs"));
    _tabs->setExpanding(true);
    tabColumn->addWidget(_tabs);
    _tabContent = new QVBoxLayout;
    tabColumn->addLayout(_tabContent, 1);
    _column->addWidget(_tabArea, 1);

    M7PtzTab::Host ptz;
    ptz.speedField = _speed;
    ptz.availableMotors = [this] { return availableMotors(); };
    ptz.isCurrentTab = [this] { return _storedTab == m7::kPtzTab; };
    _ptzTab = new M7PtzTab(scope.services, std::move(ptz), _tabArea);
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

    connect(_tabs, &QTabBar::tabBarClicked, this, [this](int index) {
        if (index >= 0)
            chooseTab(index);
    });
    connect(&scope.services.config(), &app::AppConfigBloc::stateChanged, this, [this] { _rebuildTabs(); });
    connect(&scope.device, &WyDeviceBloc::stateChanged, this, &M7TargetManage::_onDeviceState);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    // Esc is the desktop's back: it leaves full screen first, then the screen.
    connect(escape, &QShortcut::activated, this, [this] {
        if (!isVisible() || ModalOverlay::topmost(this) || handleBack())
            return;
        // The page on the router is the one holding this screen (TargetManage in the
        // app), not necessarily the screen itself.
        shell::Router* router = shell::Router::of(this);
        QWidget* page = router ? router->currentPage() : nullptr;
        if (page && (page == this || page->isAncestorOf(this)))
            router->popPage(page);
    });

    _rebuildTabs();
    _renderOperateBar();
    l10n::followLanguage(this, [this] { _retranslate(); });
}

void M7TargetManage::_retranslate()
{
    const auto& t = l10n::AppL10n::of();
    _appBar->setTitle(t.m7mTitle(modelText()));
    _initialization->setText(t.m7mInitialization());
    _setting->setText(t.m7mSetting());
    _add->setText(QStringLiteral("+ ") + t.m7mAdd());
    _shownAction.reset();
    _renderOperateBar();
    _rebuildTabs();
}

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

m7::SecondAction M7TargetManage::secondAction() const
{
    const WyDeviceState& state = _scope.device.state();
    const WyDeviceStatus status = state.deviceAttribute ? state.deviceAttribute->wyDeviceStatus : WyDeviceStatus();
    return m7::secondActionFor(status, state.isFactoryCalibrationMode);
}

FactoryTab* M7TargetManage::factoryTab() const
{
    return _factoryTab.data();
}

int M7TargetManage::shownTab() const
{
    return m7::shownTab(_storedTab, advancedMode(_scope.services));
}

QWidget* M7TargetManage::_buildPictureSection()
{
    auto* section = new QWidget(this);
    section->setObjectName(QStringLiteral("m7PictureSection"));
    section->setFixedHeight(kPictureHeight);
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    RoiFamilyConfig config;
    // The section's size; it follows every resize and full-screen change (eventFilter).
    config.width = std::max(width(), 1);
    config.height = kPictureHeight;
    config.onROIsChanged = [](const RegionList&) {};
    config.cruise = CruiseChoice{_cruise.pathId, _cruise.pointId};
    _canvas = makeM7RoiSelector(config, _scope.targets, _scope.device, _scope.services,
                                viewModelPictures(_scope.connection, _scope.device, _scope.services, RoiFamily::m7),
                                section);
    layout->addWidget(_canvas);
    _fullScreenButton = new QToolButton(section);
    _fullScreenButton->setObjectName(QStringLiteral("m7FullScreen"));
    _fullScreenButton->setFixedSize(kToggleSide, kToggleSide);
    _fullScreenButton->setIcon(glyphIcon(Glyph::fullScreen, kToggleSide - 8, Qt::white));
    _fullScreenButton->setIconSize(QSize(kToggleSide - 8, kToggleSide - 8));
    _fullScreenButton->setStyleSheet(
        QStringLiteral("QToolButton { background: rgba(0, 0, 0, 128); color: white; border-radius: 4px; }"));
    connect(_fullScreenButton, &QToolButton::clicked, this, &M7TargetManage::toggleFullScreen);
    section->installEventFilter(this);
    return section;
}

QWidget* M7TargetManage::_buildOperateBar()
{
    const auto& t = l10n::AppL10n::of();
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("m7OperateBar"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 6, 12, 6);
    auto* scroll = new QScrollArea(bar);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setWidgetResizable(true);
    auto* buttons = new QWidget(scroll);
    auto* line = new QHBoxLayout(buttons);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);
    _initialization = smallButton(QStringLiteral("m7Initialization"), buttons);
    _initialization->setText(t.m7mInitialization());
    _second = smallButton(QStringLiteral("m7SecondAction"), buttons);
    _setting = smallButton(QStringLiteral("m7Setting"), buttons);
    _setting->setText(t.m7mSetting());
    _setting->setFlat(true);
    line->addWidget(_initialization);
    line->addWidget(_second);
    line->addWidget(_setting);
    line->addStretch(1);
    scroll->setWidget(buttons);
    row->addWidget(scroll, 1);
    _add = smallButton(QStringLiteral("m7Add"), bar);
    _add->setText(QStringLiteral("+ ") + t.m7mAdd());
    _add->setFlat(true);
    row->addWidget(_add);
    bar->setFixedHeight(_add->sizeHint().height() + 16);

    connect(_initialization, &QPushButton::clicked, this, &M7TargetManage::showInitializeDialog);
    connect(_second, &QPushButton::clicked, this, &M7TargetManage::_runSecondAction);
    connect(_setting, &QPushButton::clicked, this, &M7TargetManage::showSettingsMenu);
    connect(_add, &QPushButton::clicked, this, &M7TargetManage::createTarget);
    return bar;
}

void M7TargetManage::_renderOperateBar()
{
    // Every state comes here; a style sheet re-polishes the button, so only a new
    // action changes it.
    const m7::SecondAction action = secondAction();
    if (action == _shownAction)
        return;
    _shownAction = action;
    const auto& t = l10n::AppL10n::of();
    switch (action) {
    case m7::SecondAction::stopMeasuring:
        _second->setText(t.m7mStopMeasuring());
        _second->setStyleSheet(QString());
        break;
    case m7::SecondAction::stopTesting:
        _second->setText(t.m7mStopTesting());
        _second->setStyleSheet(kWarning);
        break;
    case m7::SecondAction::calibrationTest:
        _second->setText(t.m7mCalibrationTesting());
        _second->setStyleSheet(kWarning);
        break;
    case m7::SecondAction::batchTest:
        _second->setText(t.m7mTest());
        _second->setStyleSheet(kWarning);
        break;
    }
}

void M7TargetManage::_runSecondAction()
{
    const WyDeviceState& state = _scope.device.state();
    switch (secondAction()) {
    case m7::SecondAction::stopMeasuring:
        stopMeasuring(this, _scope.device, _scope.services, false);
        break;
    case m7::SecondAction::stopTesting:
        stopMeasuring(this, _scope.device, _scope.services, true);
        break;
    case m7::SecondAction::calibrationTest:
        launch(_calibrationTest(this, _scope.services, state.selectedCameraId, state.calibrationRect),
               QStringLiteral("calibration test"));
        break;
    case m7::SecondAction::batchTest: {
        M7BatchDebugDialog::Inputs inputs{_scope.targets.state().targets, availableMotors(), _cruise.pathId,
                                          _cruise.pointId};
        M7BatchDebugDialog::open(this, _scope.services, _scope.targets, std::move(inputs));
        break;
    }
    }
}

QCoro::Task<> M7TargetManage::_calibrationTest(QPointer<M7TargetManage> self, AppServices& services,
                                              qint64 cameraId, DisplayRect rect)
{
    const auto& t = l10n::AppL10n::of();
    WyApiClient& api = services.instrument();
    Clock& clock = services.clock();
    Json target = Json::object();
    target["targetId"] = "calibration";
    target["roi"] = buildRoiFromReact(rect);
    Json camera = Json::object();
    camera["cameraId"] = cameraId;
    camera["targets"] = Json::array({target});
    Json params = Json::object();
    params["cameraTargets"] = Json::array({camera});
    Json request = Json::object();
    request["method"] = "wyTest";
    request["params"] = params;
    std::optional<QString> failure;
    try {
        const HttpReply reply = co_await api.postRpc(std::move(request));
        // A refusal is no entered test mode, whatever else the reply says.
        if (const auto error = ApiError::tryFromResponse(reply))
            failure = error->message.value_or(reply.logText());
    } catch (const Cancelled&) {
        throw;
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (failure)
        debugLog(QStringLiteral("调试标定框失败-err: ") + *failure);
    if (self)
        showToast(self, failure ? t.m7mCalibrationTestFailed() : t.m7mEnteredTesting(), clock,
                  failure ? ToastKind::failure : ToastKind::success);
    const int shot = static_cast<int>(cameraId);
    clock.schedule(kCalibrationPictureDelayMs,
                   [&api, shot] { launch(getLatestPicture(api, shot), QStringLiteral("picture")); });
}

void M7TargetManage::showInitializeDialog()
{
    _initState->values.path = _cruise.pathId;
    _initState->values.point = _cruise.pointId;
    QPointer<M7TargetManage> self(this);
    M7InitializationDialog::Inputs inputs{this, _initState, _scope.targets.state().targets, [self] {
                                              if (self)
                                                  self->_requestPicturesLater(kInitializationPictureDelayMs, 1);
                                          }};
    M7InitializationDialog::open(_scope.services, _scope.targets, std::move(inputs));
}

void M7TargetManage::_rebuildTabs()
{
    const auto& t = l10n::AppL10n::of();
    const bool advanced = advancedMode(_scope.services);
    _rebuildingTabs = true;
    while (_tabs->count() > 0)
        _tabs->removeTab(0);
    _tabs->addTab(t.m7mPtzControl());
    _tabs->addTab(t.m7mTargets());
    if (advanced)
        _tabs->addTab(t.m7mCalibration());
    _tabs->setCurrentIndex(shownTab());
    _rebuildingTabs = false;
    _showTabContent();
}

void M7TargetManage::chooseTab(int index)
{
    _storedTab = index;
    _tabs->setCurrentIndex(shownTab());
    _showTabContent();
}

void M7TargetManage::_showTabContent()
{
    const int shown = shownTab();
    _ptzTab->setVisible(shown == m7::kPtzTab);
    _targetsTab->setVisible(shown == m7::kTargetsTab);
    if (shown == m7::kCalibrationTab) {
        if (!_factoryTab) {
            _factoryTab = new FactoryTab(_scope.services, _scope.device, _scope.connection.messageStream(), _tabArea);
            _tabContent->addWidget(_factoryTab);
        }
        _factoryTab->show();
    } else if (_factoryTab) {
        // The tab counts as shown while it exists.
        delete _factoryTab.data();
    }
}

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
    _appBar->setVisible(!_fullScreen);
    _operate->setVisible(!_fullScreen);
    _tabArea->setVisible(!_fullScreen);
    if (_fullScreen) {
        _picture->setMinimumHeight(0);
        _picture->setMaximumHeight(QWIDGETSIZE_MAX);
        _column->setStretchFactor(_picture, 1);
    } else {
        _column->setStretchFactor(_picture, 0);
        _picture->setFixedHeight(kPictureHeight);
    }
    _fullScreenButton->setIcon(
        glyphIcon(_fullScreen ? Glyph::exitFullScreen : Glyph::fullScreen, kToggleSide - 8, Qt::white));
    _fullScreenButton->setProperty("exitFullScreen", _fullScreen);
    _column->activate();
    _fitPictureSection();
}

bool M7TargetManage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == _picture && event->type() == QEvent::Resize)
        _fitPictureSection();
    return QWidget::eventFilter(watched, event);
}

// The canvas is told the section's size, so the picture takes the whole section at
// its own aspect ratio, in full screen the whole window.
void M7TargetManage::_fitPictureSection()
{
    _canvas->setPreferredSize(_picture->width(), _picture->height());
    // A desktop window has no top inset: the same 8 px in full screen.
    const int top = _fullScreen ? kToggleInset : kToggleTop;
    _fullScreenButton->move(_picture->width() - kToggleInset - kToggleSide, top);
    _fullScreenButton->raise();
}

void M7TargetManage::_onDeviceState(const WyDeviceState& state)
{
    // The model may come after the screen opened.
    _appBar->setTitle(l10n::AppL10n::of().m7mTitle(modelText()));
    _targetsTab->setAvailableMotors(availableMotors());
    _renderOperateBar();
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
    ConfirmDialog::ask(this, ask, [bloc, id] {
        if (bloc)
            bloc->add(TargetDeleted{id});
    });
}

void M7TargetManage::_editTarget(const Target& target)
{
    launch(TargetEditor::open(this, _scope.services, false, target, _scope.targets, modelText()),
           QStringLiteral("target editor"));
}

void M7TargetManage::createTarget()
{
    launch(_create(this, _scope.services, _scope.targets, modelText()), QStringLiteral("create target"));
}

QCoro::Task<> M7TargetManage::_create(QPointer<M7TargetManage> self, AppServices& services, TargetBloc& bloc,
                                     QString model)
{
    QPointer<TargetBloc> holder(&bloc);
    const std::optional<Target> saved = co_await TargetEditor::open(self, services, true, newTarget(), bloc, model);
    if (!self)
        co_return;
    const std::optional<QString> id =
        saved && !saved->targetId.isEmpty() ? std::optional<QString>(saved->targetId) : std::nullopt;
    // After the next frame, when the list shows what the save changed.
    services.clock().schedule(0, self, [self, holder, id] {
        if (self->_targetsTab->isVisible())
            self->_targetsTab->scrollToEnd();
        if (id && holder)
            holder->add(TargetSelected{*id});
    });
}

void M7TargetManage::showSettingsMenu()
{
    const auto& t = l10n::AppL10n::of();
    const bool watermark = advancedMode(_scope.services);
    const qint64 cameraId = _scope.device.state().selectedCameraId;
    auto* menu = new QFrame;
    menu->setObjectName(QStringLiteral("m7SettingsMenu"));
    menu->setStyleSheet(QStringLiteral("#m7SettingsMenu { background: palette(base); border-radius: 8px; }"));
    auto* column = new QVBoxLayout(menu);
    column->setContentsMargins(0, kMenuPadding / 2, 0, kMenuPadding / 2);
    column->setSpacing(0);
    QPointer<M7TargetManage> self(this);
    auto addEntry = [&](const QString& text, const char* name, std::function<void()> open) {
        auto* entry = new QPushButton(text, menu);
        entry->setObjectName(QString::fromLatin1(name));
        entry->setFlat(true);
        entry->setFixedHeight(kMenuEntryHeight);
        column->addWidget(entry);
        connect(entry, &QPushButton::clicked, menu, [menu, open = std::move(open)] {
            const std::function<void()> chosen = open;
            if (ModalOverlay* overlay = ModalOverlay::holding(menu))
                overlay->close();
            chosen();
        });
    };
    WyDeviceBloc* device = &_scope.device;
    auto cameraCount = [self] {
        const auto& attribute = self->_scope.device.state().deviceAttribute;
        return DeviceSpec::getCameraCount(attribute ? attribute->model : QString());
    };
    addEntry(t.m7mLightSettings(), "m7MenuLight", [self, device] {
        if (self)
            showSettingPwm(self, *device, self->_scope.services, [self] {
                if (self)
                    self->_requestPicturesLater(kSettingsPictureDelayMs, 1);
            });
    });
    addEntry(t.m7mVisionSensorSettings(), "m7MenuCamera", [self, device, cameraId, cameraCount] {
        if (self)
            showSettingCamera(self, self->_scope.services, static_cast<int>(cameraId), [self, cameraCount] {
                if (self)
                    self->_requestPicturesLater(kSettingsPictureDelayMs, cameraCount());
            });
    });
    if (watermark)
        addEntry(t.m7mWatermarkSettings(), "m7MenuWatermark", [self, device, cameraCount] {
            if (self)
                showSettingWatermark(self, *device, self->_scope.services, [self, cameraCount] {
                    if (self)
                        self->_requestPicturesLater(kSettingsPictureDelayMs, cameraCount());
                });
        });
    const int entries = watermark ? 3 : 2;
    menu->setFixedSize(kMenuWidth, kMenuEntryHeight * entries + kMenuPadding);
    QPointer<QPushButton> anchor(_setting);
    ModalOverlay::open(
        this, menu,
        [anchor](const QSize& area, QWidget* content) {
            QPoint at(0, 0);
            if (anchor)
                at = anchor->mapTo(anchor->window(), QPoint(0, anchor->height()));
            const int x = std::clamp(at.x(), 0, std::max(0, area.width() - content->width()));
            const int y = std::clamp(at.y(), 0, std::max(0, area.height() - content->height()));
            return QRect(QPoint(x, y), content->size());
        },
        true);
}

void M7TargetManage::_requestPicturesLater(qint64 delayMs, int cameraCount)
{
    WyApiClient& api = _scope.services.instrument();
    _scope.services.clock().schedule(delayMs, [&api, cameraCount] {
        for (int camera = 0; camera < cameraCount; ++camera)
            launch(getLatestPicture(api, camera), QStringLiteral("picture"));
    });
}

}  // namespace client
