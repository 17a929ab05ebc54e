/*
 * Runs an instrument's home page, from the loading view to the tabs. The constructor starts two
 * coroutines: one reads the saved row, creates the connection set, shows the content and sends the
 * first requests; the other waits for _initialized, then compares the instrument's clock with the
 * client's. Afterwards, state changes of the connection and the device drive the banner, the
 * toasts and the clearing of errors, while toPath() pushes sub-pages. The coroutines hold a
 * QPointer to the page, as it may be gone after a wait.
 */
#include "ui/device_home/device_overview.h"

#include "base/async.h"
#include "base/l10n/gen/app_l10n.h"
#include "base/log.h"
#include "base/user_text.h"
#include "instrument/rpc/wy_api_client.h"
#include "services/app_services.h"
#include "state/target_bloc.h"
#include "state/web_socket_bloc.h"
#include "state/wy_device_bloc.h"
#include "store/wy_device_repository.h"
#include "ui/components/loading_page.h"
#include "ui/components/toast.h"
#include "ui/device_home/device_home_registry.h"
#include "ui/device_home/home_app_bar.h"
#include "ui/device_home/setting_tab.h"
#include "ui/shell/router.h"

#include <QEvent>
#include <QLabel>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

#include <cstdlib>
#include <utility>

namespace client {

DeviceOverview::DeviceOverview(AppServices& services, QString deviceId,
                               QWidget* parent)
    : QWidget(parent),
      _services(services),
      _deviceId(std::move(deviceId)),
      _createdAt(services.clock().nowMs()),
      _set(std::make_unique<DeviceConnectionSet>(services, _deviceId))
{
    setObjectName(QStringLiteral("deviceOverview"));
    _stack = new QStackedLayout(this);
    _loading = new LoadingPage(services.clock(), this);
    _stack->addWidget(_loading);
    const QPointer<DeviceOverview> self(this);
    // QCoro tasks start running at once, not on a later event, so the stack, the loading page and
    // _set have to exist before this first launch().
    launch(_initializeDevice(self), QStringLiteral("DeviceOverview._initializeDevice"));
    launch(_deviceTimeCheck(self), QStringLiteral("DeviceOverview.deviceTimeCheck"));
}

DeviceOverview::~DeviceOverview()
{
    // What was opened from here goes before the holders it reads.
    for (const QPointer<QWidget>& page : std::as_const(_subPages))
        delete page.data();
    // Left to QWidget's destructor, the content would go only after the members, and so after the
    // holders its widgets refer to. Deleting it here also ends the state connections that have it
    // as context, so close() can't call back through them.
    delete _content;
    _content = nullptr;
    _set->close();
}

QCoro::Task<> DeviceOverview::_initializeDevice(QPointer<DeviceOverview> self)
{
    AppServices& services = self->_services;
    const QString id = self->_deviceId;
    std::optional<Device> row;
    try {
        row = co_await services.deviceRepository().getSavedDeviceById(id);
    } catch (const Cancelled&) {
        // A cancellation is passed on; other failures only leave the row empty, and the hotspot
        // settings below are then used.
        throw;
    } catch (const std::exception& e) {
        debugLog(QStringLiteral("获取设备信息失败: ") + userText(e));
    }
    if (!self)
        co_return;
    if (row && !row->name.trimmed().isEmpty())
        self->_name = row->name;
    try {
        const NetworkSettings settings = services.network().get();
        // Host and port fall back separately: a row with an address but no port gives that address
        // with the hotspot port.
        const QString address = row && row->ipAddress ? *row->ipAddress : settings.hotspotHost;
        const qint64 port = row && row->port ? *row->port : settings.hotspotPort;
        DeviceConnectionSet& set = *self->_set;
        set.create(address, port);
        self->_initialized = true;
        self->_showContent();
        set.targets()->add(LoadTargetsFromCache{});
        set.device()->add(LoadDeviceAttributesFromCache{});
        // Waits for the check the holder started on creation, so the requests below
        // find the way it chose; without one they wait for the first connection.
        co_await set.connection()->performHeartbeatCheck();
        if (!self)
            co_return;
        // With a route the requests go out now. Otherwise they wait for a connected state; the
        // page is the context, so the connection ends with it, and _askInstrument() ignores the
        // repeats that later reconnects bring.
        if (set.connection()->hasRoute())
            self->_askInstrument();
        else
            connect(set.connection(), &WebSocketBloc::stateChanged, self, [page = self.data()](const WebSocketState& s) {
                if (s.phase == WebSocketPhase::connected)
                    page->_askInstrument();
            });
    } catch (const Cancelled&) {
        throw;
    } catch (const std::exception& e) {
        const QString text = userText(e);
        debugLog(QStringLiteral("初始化设备失败: ") + text);
        if (self)
            showToast(self, l10n::AppL10n::of().deviceInitFailed(text), services.clock(), ToastKind::failure);
    }
    if (!self)
        co_return;
    // Matters when create() threw: _deviceTimeCheck() can stop waiting, while _showContent() still
    // refuses unless isReady(), which leaves the loading view up. After a normal start the content
    // exists and the second call returns at once.
    self->_initialized = true;
    self->_showContent();
}

QCoro::Task<> DeviceOverview::_deviceTimeCheck(QPointer<DeviceOverview> self)
{
    Clock& clock = self->_services.clock();
    WyApiClient& api = self->_services.instrument();
    while (self && !self->_initialized)
        co_await clock.sleep(kInitializedPollMs, self);
    int warnings = 0;
    // Ends on the first reply within the limit, or after kClockDriftWarnings toasts. A failed
    // request counts as neither, so it is tried again after the pause until the instrument
    // answers.
    while (self && warnings < kClockDriftWarnings) {
        try {
            const GetSysTimeResponse reply = co_await api.getSysTime();
            if (!self)
                co_return;
            // Positive when the instrument is ahead, negative when it is behind: 10000 against
            // 10400 gives -400, judged as 400. A drift exactly at the limit still passes.
            const qint64 drift = reply.data.timestampMillis - clock.nowMs();
            if (std::llabs(drift) <= kClockDriftLimitMs)
                co_return;
            showToast(self, l10n::AppL10n::of().deviceClockDrift(), clock);
            ++warnings;
        } catch (const Cancelled&) {
            throw;
        } catch (const std::exception& e) {
            debugLog(QStringLiteral("检查设备时间失败: ") + userText(e));
        }
        if (self && warnings < kClockDriftWarnings)
            co_await clock.sleep(kClockCheckRetryMs, self);
    }
}

void DeviceOverview::_askInstrument()
{
    if (_askedInstrument)
        return;
    _askedInstrument = true;
    _set->targets()->add(RequestTargets{});
    _set->device()->add(LoadDeviceAttributes{});
}

void DeviceOverview::_showContent()
{
    if (_content || !_initialized || !_set->isReady())
        return;
    DeviceConnectionSet& set = *_set;
    _content = new QWidget(this);
    auto* column = new QVBoxLayout(_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _appBar = new HomeAppBar(set.scope(), _name, _content);
    _tabBar = new QTabBar(_content);
    _tabBar->setObjectName(QStringLiteral("homeTabs"));
    // Added without text; _retranslate() sets the titles by index. The views below go in the same
    // order, since the bar's index is passed straight to the stack.
    _tabBar->addTab(QString());
    _tabBar->addTab(QString());
    _tabBar->setExpanding(true);
    _tabViews = new QStackedWidget(_content);
    const QPointer<DeviceOverview> self(this);
    const OnNavigate onNavigate = [self](const QString& key) {
        if (self)
            self->toPath(key);
    };
    _tabViews->addWidget(buildMeasurementTab(set, onNavigate));
    _settingTab = new SettingTab(set.scope(), onNavigate);
    _tabViews->addWidget(_settingTab);
    connect(_tabBar, &QTabBar::currentChanged, _tabViews, &QStackedWidget::setCurrentIndex);
    _banner = new QLabel(_content);
    _banner->setObjectName(QStringLiteral("homeReconnectBanner"));
    _banner->setAlignment(Qt::AlignCenter);
    _banner->setContentsMargins(12, 6, 12, 6);
    _banner->setStyleSheet(QStringLiteral("QLabel#homeReconnectBanner { background: #FFF3E0; color: #E65100; }"));
    column->addWidget(_appBar);
    column->addWidget(_banner);
    column->addWidget(_tabBar);
    column->addWidget(_tabViews, 1);
    _retranslate();
    _stack->addWidget(_content);
    _stack->setCurrentWidget(_content);

    // Takes the current state as the baseline, since changes before this point weren't followed. A
    // page that opens while disconnected has _connectedOnce false and shows no banner.
    _lastConnectionState = set.connection()->state();
    _connectedOnce = _lastConnectionState.phase == WebSocketPhase::connected;
    _showBanner();
    connect(set.connection(), &WebSocketBloc::stateChanged, _content,
            [this](const WebSocketState& next) { _onConnectionState(next); });
    connect(set.device(), &WyDeviceBloc::stateChanged, _content, [this] { _onDeviceState(); });
}

// Works out from two successive states whether the link was lost or came back. From connected to
// error, _lost is set and the banner shows; from error to connecting both stay as they are; from
// connecting to connected _lost is cleared and the "back" toast is due. Before a first connection
// an error shows nothing.
void DeviceOverview::_onConnectionState(const WebSocketState& next)
{
    const WebSocketState previous = std::exchange(_lastConnectionState, next);
    if (next.phase == previous.phase && next.error == previous.error)
        return;
    const bool wasLost = _lost;
    // Only a connection that was there can be lost.
    if ((next.phase == WebSocketPhase::error || next.phase == WebSocketPhase::disconnected) && _connectedOnce)
        _lost = true;
    else if (next.phase == WebSocketPhase::connected)
        _lost = false;
    _connectedOnce = _connectedOnce || next.phase == WebSocketPhase::connected;
    _showBanner();
    Clock& clock = _services.clock();
    // Only the toasts are held back in the page's first kPhaseMessagesAfterMs; the flags and the
    // banner are already up to date here.
    if (clock.nowMs() <= _createdAt + kPhaseMessagesAfterMs)
        return;
    const auto& t = l10n::AppL10n::of();
    switch (next.phase) {
    case WebSocketPhase::connected:
        showToast(this, wasLost ? t.connectionBackToast() : t.connectionConnected(), clock, ToastKind::success);
        break;
    case WebSocketPhase::error:
    case WebSocketPhase::disconnected:
        // Once per loss: a second error while reconnecting tells the user nothing new.
        if (_lost && !wasLost)
            showToast(this, t.connectionLostToast(), clock, ToastKind::failure);
        break;
    case WebSocketPhase::connecting:
        break;
    }
}

void DeviceOverview::_showBanner()
{
    _banner->setText(l10n::AppL10n::of().connectionReconnectingBanner());
    _banner->setVisible(_lost);
}

// The page clears an error text at once and shows it nowhere; after the emit, so
// every listener sees the states in their order.
void DeviceOverview::_onDeviceState()
{
    WyDeviceBloc* device = _set->device();
    if (!device->state().errorMessage)
        return;
    // With the content as context, the queued call is dropped if the page goes first, so the raw
    // device pointer isn't used after the set. The test is repeated inside because an earlier
    // queued call may have cleared the text, or the holder may have closed.
    QMetaObject::invokeMethod(
        _content,
        [device] {
            if (!device->isClosed() && device->state().errorMessage)
                device->add(WyDeviceBlocClearErrorMessage{});
        },
        Qt::QueuedConnection);
}

void DeviceOverview::toPath(const QString& key)
{
    const SubPageBuilder* build = deviceSubPage(key);
    shell::Router* router = shell::Router::of(this);
    if (!build || !router || !_set->isReady()) {
        debugLog(QStringLiteral("DeviceOverview: no page for ") + key);
        return;
    }
    QWidget* page = (*build)(_set->scope());
    // Forgets pages closed in the meantime, so the list doesn't grow with every visit; what
    // remains is for the destructor to delete.
    _subPages.removeIf([](const QPointer<QWidget>& open) { return open.isNull(); });
    _subPages << QPointer<QWidget>(page);
    launch(router->pushPage(page), QStringLiteral("DeviceOverview._toPath"));
}

void DeviceOverview::_retranslate()
{
    // A language change can arrive while the loading view is still up, before the tab bar and
    // banner exist.
    if (!_tabBar)
        return;
    const auto& t = l10n::AppL10n::of();
    _tabBar->setTabText(kOverviewTab, t.homeTabOverview());
    _tabBar->setTabText(kSettingsTab, t.homeTabSettings());
    _showBanner();
}

void DeviceOverview::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        _retranslate();
    QWidget::changeEvent(event);
}

// True means the push was started, not that it finished. Without a router for the anchor no page
// is built.
bool openDeviceOverview(QWidget* anchor, AppServices& services, const QString& deviceId)
{
    shell::Router* router = shell::Router::of(anchor);
    if (!router)
        return false;
    launch(router->pushPage(new DeviceOverview(services, deviceId)), QStringLiteral("openDeviceOverview"));
    return true;
}

}  // namespace client
