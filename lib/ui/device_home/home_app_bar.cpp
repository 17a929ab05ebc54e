/*
 * Draws the state of an open instrument as a row of icons and a status chip. Changes in the
 * device, connection and config holders, a new language and each step of the cloud poll all end in
 * _refresh, which redraws everything from the current states and the last poll result in _poll.
 * The poll runs as a coroutine that may outlast the bar, so it holds the bar by QPointer. Clicks
 * open panels or dialogs and change no state here.
 */
#include "ui/device_home/home_app_bar.h"

#include "base/async.h"
#include "base/config/app_config_bloc.h"
#include "base/l10n/gen/app_l10n.h"
#include "instrument/rpc/wy_api_client.h"
#include "services/app_services.h"
#include "state/web_socket_bloc.h"
#include "state/wy_device_bloc.h"
#include "ui/components/glyph_icon.h"
#include "ui/components/status_chip.h"
#include "ui/components/toast.h"
#include "ui/device_home/device_home_registry.h"
#include "ui/device_home/status_icons.h"
#include "ui/device_home/web_socket_status_dialog.h"
#include "ui/shell/router.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>

namespace client {
namespace {

QToolButton* iconButton(QWidget* parent, const char* name)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setAutoRaise(true);
    button->setIconSize(QSize(20, 20));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

}  // namespace

HomeAppBar::HomeAppBar(DeviceScope scope, const QString& title, QWidget* parent)
    : QWidget(parent), _scope(scope), _pollTimer(scope.services.clock())
{
    setObjectName(QStringLiteral("homeAppBar"));
    setFixedHeight(kHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 0, 8, 0);
    row->setSpacing(4);

    _back = iconButton(this, "homeBack");
    _back->setIcon(glyphIcon(Glyph::back, 20, palette().color(QPalette::WindowText)));
    connect(_back, &QToolButton::clicked, this, [this] {
        // The router is looked up at the click, not at construction, when the bar may not yet sit
        // inside one. Outside a router the click does nothing.
        if (shell::Router* router = shell::Router::of(this))
            router->pop();
    });
    _title = new QLabel(title, this);
    _title->setTextFormat(Qt::PlainText);
    _title->setObjectName(QStringLiteral("homeTitle"));
    QFont big = _title->font();
    big.setPointSizeF(big.pointSizeF() * 1.2);
    _title->setFont(big);

    _signal = iconButton(this, "homeSignal");
    connect(_signal, &QToolButton::clicked, this, &HomeAppBar::_showSignalLabel);
    _status = new StatusChip({}, scope.services.clock(), this);
    _status->setObjectName(QStringLiteral("homeStatus"));
    _status->setCursor(Qt::PointingHandCursor);
    // Wide enough to show the label of the shortest status too.
    _status->setMinimumWidth(StatusChip::kCompactBelow);
    _status->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    // Clicks on the chip are caught in eventFilter, which opens the start-measurement panel.
    _status->installEventFilter(this);
    _connection = iconButton(this, "homeConnection");
    connect(_connection, &QToolButton::clicked, this, &HomeAppBar::_openStatusDialog);
    _cloud = iconButton(this, "homeCloud");
    connect(_cloud, &QToolButton::clicked, this,
            [this] { openDevicePanel(device_home::kCloudConnection, this, _scope); });

    row->addWidget(_back);
    row->addWidget(_title, 1);
    row->addWidget(_signal);
    row->addWidget(_status);
    row->addWidget(_connection);
    row->addWidget(_cloud);

    connect(&scope.device, &WyDeviceBloc::stateChanged, this, [this] { _refresh(); });
    connect(&scope.connection, &WebSocketBloc::stateChanged, this, [this] { _refresh(); });
    connect(&scope.services.config(), &app::AppConfigBloc::stateChanged, this, [this] { _refresh(); });
    // Runs only after all the buttons exist, since _refresh touches each of them. The first poll
    // is started by hand because the timer first fires after a full kCloudPollMs.
    _refresh();
    _refreshCloudStatus();
    _pollTimer.start(kCloudPollMs, [this] { _refreshCloudStatus(); }, true);
}

QString HomeAppBar::title() const
{
    return _title->text();
}

void HomeAppBar::setTitle(const QString& title)
{
    _title->setText(title);
}

QSize HomeAppBar::sizeHint() const
{
    return {QWidget::sizeHint().width(), kHeight};
}

// Rebuilds every icon, label and tooltip except the title, and keeps nothing between calls, so it
// may be called at any time once the constructor has made the widgets.
void HomeAppBar::_refresh()
{
    const WyDeviceState& device = _scope.device.state();
    if (const auto signal = signalQualityItemOf(device.deviceAttribute)) {
        _signal->setIcon(signalIcon(signal->icon, statusColor(signal->color)));
        _signal->setToolTip(signal->label);
        _signal->setVisible(true);
    } else {
        _signal->setVisible(false);
    }

    const WebSocketState& link = _scope.connection.state();
    const WebsocketConnectStatus transport = _scope.connection.getStatus();
    const ConnectionStatus phase = ConnectionStatus::fromState(link);
    // While connected, the chip shows the instrument's own status and the connection icon shows
    // the link. In the other phases both show the link's phase.
    if (link.phase == WebSocketPhase::connected) {
        const StatusItem status = statusItemOf(device.deviceAttribute);
        const QColor ink = statusColor(status.color);
        _status->setLook(StatusChipLook{statusIcon(status.icon, ink), status.label, ink, false,
                                        l10n::AppL10n::of().deviceStatusTooltip(status.label)});
    } else {
        // The instrument's last reported status is stale without a connection.
        const QColor ink = statusColor(phase.color);
        _status->setLook(StatusChipLook{connectionIcon(phase.icon, ink), phase.label, ink,
                                        link.phase == WebSocketPhase::connecting,
                                        connectionTooltip(link, transport)});
    }

    _connection->setIcon(connectionIcon(phase.icon, statusColor(phase.color)));
    _connection->setToolTip(connectionTooltip(link, transport));

    // Depends on the transport as well as the poll, so this icon can change between two polls.
    const CloudLinkItem cloud = cloudLinkItem(transport, _poll);
    _cloud->setIcon(cloudIcon(cloud.icon, statusColor(cloud.color)));
    _cloud->setToolTip(cloud.text);
}

void HomeAppBar::_refreshCloudStatus()
{
    // Keeps one request open at a time. If a request sent at 0 s is answered after 12 s, the tick
    // at 10 s is dropped and the one at 20 s asks again.
    if (_poll.loading)
        return;
    // Set before the launch, because a QCoro task runs at once up to its first wait. The refresh
    // lets the cloud icon take the loading state into account.
    _poll.loading = true;
    _refresh();
    launch(_poll1(QPointer<HomeAppBar>(this)), QStringLiteral("HomeAppBar._refreshCloudStatus"));
}

// Static, with the bar passed as a QPointer, so that nothing reaches through this after the wait.
// The first line may use self unchecked: it runs inside the bar's own call, before any wait.
QCoro::Task<> HomeAppBar::_poll1(QPointer<HomeAppBar> self)
{
    WyApiClient& api = self->_scope.services.instrument();
    std::optional<CloudConnectionStatus> flags;
    try {
        flags = co_await api.getCloudStatus();
    } catch (const Cancelled&) {
        // A cancelled request is passed on to the caller and not counted as a failed poll.
        throw;
    } catch (const std::exception&) {
        // Shown by the cloud icon's text, never as a message.
    }
    if (!self)
        co_return;
    // Empty flags mean the request failed. cloud1 and cloud2 then keep the values of the last good
    // answer, and lastFailed marks them as such.
    if (flags) {
        self->_poll.cloud1 = flags->cloud1;
        self->_poll.cloud2 = flags->cloud2;
        self->_poll.lastFailed = false;
    } else {
        self->_poll.lastFailed = true;
    }
    // Cleared after success and failure alike; left set, it would make each later tick return
    // early.
    self->_poll.loading = false;
    self->_refresh();
}

void HomeAppBar::_showSignalLabel()
{
    // The tooltip holds the label from the last _refresh, so the toast and the icon agree.
    showToast(this, _signal->toolTip(), _scope.services.clock());
}

void HomeAppBar::_openStatusDialog()
{
    showWebSocketStatusDialog(this, _scope.connection);
}

bool HomeAppBar::eventFilter(QObject* watched, QEvent* event)
{
    // Acts on the left button's release and consumes it; other events go on to the chip.
    if (watched == _status && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        openDevicePanel(device_home::kStartMeasure, this, _scope);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void HomeAppBar::changeEvent(QEvent* event)
{
    // Labels and tooltips are made in the current language inside _refresh, so one more run
    // translates them. The title is the owner's to change.
    if (event->type() == QEvent::LanguageChange)
        _refresh();
    QWidget::changeEvent(event);
}

}  // namespace client
