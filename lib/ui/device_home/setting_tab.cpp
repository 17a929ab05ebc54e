/*
 * Signals for the instrument state, configuration, login and cloud id lead to `_refresh()`, which
 * redraws the status header, feeds the unfolded card and works out which entries apply now; the
 * tiles are rebuilt when that list differs. A click on a tile ends in `activate()`, which hands an
 * entry with a navigation key to the callback and otherwise opens a panel, a pop-up or a question.
 * Restart and shutdown wait for the instrument's reply and report it by toast, so the code that
 * runs afterwards has to cope with widgets closed in the meantime.
 */
#include "ui/device_home/setting_tab.h"

#include "base/async.h"
#include "base/config/app_config_bloc.h"
#include "base/l10n/gen/app_l10n.h"
#include "base/l10n/language_follower.h"
#include "base/log.h"
#include "base/login_state.h"
#include "instrument/rpc/common/api_exception.h"
#include "instrument/rpc/wy_api_client.h"
#include "services/app_services.h"
#include "state/wy_device_bloc.h"
#include "ui/components/confirm_dialog.h"
#include "ui/components/popup_wrap.h"
#include "ui/components/toast.h"
#include "ui/device_home/device_info.h"
#include "ui/device_home/setting_tiles.h"
#include "ui/device_home/status_icons.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <limits>

namespace client {
namespace {

// A full row needs 4 * 120 px of tiles and 3 * 8 px of spacing, 504 px, plus 32 px for the side
// margins of the column.
constexpr int kColumns = 4;
namespace keys = device_home;

// The call judges the reply itself: a refusal throws as a lost reply does.
QCoro::Task<> rebootAndTell(QPointer<QWidget> tab, WyApiClient& api, Clock& clock)
{
    // The tab comes in as a `QPointer` by value because it may be deleted before the coroutine
    // resumes. `api` and `clock` are plain references, so the caller must pass objects that live
    // until the call has ended.
    bool sent = true;
    try {
        co_await api.reboot();
    } catch (const Cancelled&) {
        // A cancelled call ends without log entry or toast. This handler stays ahead of the
        // general one so that cancellation is not reported as a failed reboot.
        co_return;
    } catch (const std::exception& e) {
        debugLog(QStringLiteral("reboot: ") + describeError(e));
        sent = false;
    }
    // Tested after the await, since the tab may have gone while the reply was pending; the outcome
    // is then not announced, though a failure has already been logged.
    if (tab) {
        const auto& t = l10n::AppL10n::of();
        showToast(tab, sent ? t.operationSuccessful() : t.operationFailed(), clock,
                  sent ? ToastKind::success : ToastKind::failure);
    }
}

}  // namespace

// Creates the widgets first, then connects, then fills them: `_refresh()` writes to the dot, the
// header texts and the grid, so they must exist before a signal can reach it. The attribute
// request comes last, when the listener for the state change it leads to is in place.
SettingTab::SettingTab(DeviceScope scope, OnNavigate onNavigate, QWidget* parent)
    : QWidget(parent), _scope(scope), _onNavigate(std::move(onNavigate))
{
    setObjectName(QStringLiteral("settingTab"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto* content = new QWidget;
    scroll->setWidget(content);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(12);

    _header = new QWidget(content);
    _header->setObjectName(QStringLiteral("settingHeader"));
    _header->setCursor(Qt::PointingHandCursor);
    _header->installEventFilter(this);
    auto* headerRow = new QHBoxLayout(_header);
    headerRow->setContentsMargins(0, 4, 0, 4);
    _dot = new QLabel(_header);
    _dot->setFixedSize(10, 10);
    _headerText = new QLabel(_header);
    // The status text is shown literally, so markup characters in it are not interpreted.
    _headerText->setTextFormat(Qt::PlainText);
    _chevron = new QLabel(_header);
    headerRow->addWidget(_dot);
    headerRow->addWidget(_headerText, 1);
    headerRow->addWidget(_chevron);
    column->addWidget(_header);

    _infoHolder = new QWidget(content);
    auto* infoColumn = new QVBoxLayout(_infoHolder);
    infoColumn->setContentsMargins(0, 0, 0, 0);
    _infoHolder->setVisible(false);
    column->addWidget(_infoHolder);

    _grid = new QWidget(content);
    _gridLayout = new QGridLayout(_grid);
    _gridLayout->setContentsMargins(0, 0, 0, 0);
    _gridLayout->setSpacing(8);
    column->addWidget(_grid);
    // Takes up the spare height, which keeps the header and the grid at the top of a tall window.
    column->addStretch(1);

    connect(&scope.device, &WyDeviceBloc::stateChanged, this, [this] { _refresh(); });
    connect(&scope.services.config(), &app::AppConfigBloc::stateChanged, this, [this] { _refresh(); });
    connect(&scope.services.login(), &LoginState::valueChanged, this, [this] { _refresh(); });
    // The cloud tiles follow the instrument's cloud id, which a slow lookup sets after the tab shows.
    connect(&scope.services.instrument(), &WyApiClient::deviceUuidChanged, this, [this] { _refresh(); });
    _refresh();
    scope.device.add(LoadDeviceAttributes{});
}

QToolButton* SettingTab::tile(SettingEntry entry) const
{
    return _tiles.value(entry, nullptr);
}

QString SettingTab::headerText() const
{
    return _headerText->text();
}

// The card exists only while unfolded: unfolding creates it, folding deletes it. `_info` must be
// null again before `_refresh()` runs, because that method passes the attributes to whatever card
// the pointer names.
void SettingTab::toggleHeader()
{
    _unfolded = !_unfolded;
    if (_unfolded && !_info) {
        _info = new DeviceInfo(_scope.device.state().deviceAttribute, _scope.device, _scope.services, _infoHolder);
        _infoHolder->layout()->addWidget(_info);
    } else if (!_unfolded && _info) {
        delete _info;
        _info = nullptr;
    }
    _infoHolder->setVisible(_unfolded);
    _refresh();
}

SettingConditions SettingTab::_conditions() const
{
    // Missing values become the cautious choice: no attributes give an empty model, a cloud id
    // that is absent or empty counts as no cloud, and an advanced mode not yet set counts as off.
    const WyDeviceState& state = _scope.device.state();
    const std::optional<QString>& cloudId = _scope.services.instrument().deviceUuid();
    return SettingConditions{state.deviceAttribute ? state.deviceAttribute->model : QString(),
                             cloudId.has_value() && !cloudId->isEmpty(), _scope.services.login().value(),
                             _scope.services.config().state().advancedMode.value_or(false)};
}

void SettingTab::_refresh()
{
    const WyDeviceState& state = _scope.device.state();
    const StatusItem status = statusItemOf(state.deviceAttribute);
    const QColor ink = statusColor(status.color);
    // A radius of half the label's 10 px side turns the square into a round dot.
    _dot->setStyleSheet(QStringLiteral("background:%1;border-radius:5px;").arg(ink.name()));
    _headerText->setText(l10n::AppL10n::of().deviceStatusHeader(status.label));
    _chevron->setText(_unfolded ? QStringLiteral("︿") : QStringLiteral("﹀"));
    if (_info)
        _info->setAttribute(state.deviceAttribute);

    const QList<SettingEntry> next = visibleSettingEntries(_conditions());
    // An unchanged list keeps its buttons, so a mere state change does not destroy a tile the user
    // is pressing or has focused.
    if (next != _entries || _tiles.isEmpty()) {
        _entries = next;
        _rebuildGrid();
    }
}

void SettingTab::_rebuildGrid()
{
    // Deleting a widget also takes it out of its layout, so the grid needs no clearing of its own.
    // The map has to be emptied right after, or `tile()` would return dangling pointers.
    for (QToolButton* old : std::as_const(_tiles))
        delete old;
    _tiles.clear();
    int index = 0;
    for (SettingEntry entry : std::as_const(_entries)) {
        QToolButton* button = settingTile(entry, _grid);
        button->setFixedSize(kTileWidth, kTileHeight);
        connect(button, &QToolButton::clicked, this, [this, entry] { activate(entry); });
        // Rows fill from the left: the entry with index 5 lands in row 1, column 1, both counted
        // from zero.
        _gridLayout->addWidget(button, index / kColumns, index % kColumns, Qt::AlignLeft | Qt::AlignTop);
        _tiles.insert(entry, button);
        ++index;
    }
}

bool SettingTab::_needsAttributes()
{
    if (_scope.device.state().deviceAttribute)
        return true;
    showToast(this, l10n::AppL10n::of().settingLinkToast(), _scope.services.clock());
    return false;
}

void SettingTab::activate(SettingEntry entry)
{
    // Entries with a key are sub-pages and never reach the switch below, even when no navigation
    // callback was given.
    if (const std::optional<QString> key = settingEntryKey(entry)) {
        if (_onNavigate)
            _onNavigate(*key);
        return;
    }
    const auto panel = [this](const QString& key) { openDevicePanel(key, this, _scope); };
    switch (entry) {
    case SettingEntry::deviceInfo: {
        // This card is separate from `_info` in the header, so both can be open together. It may
        // start without attributes and is filled by the connection below.
        auto* body = new DeviceInfo(_scope.device.state().deviceAttribute, _scope.device, _scope.services);
        // With `body` as the context object the connection ends when the card is destroyed, so a
        // later state change cannot call into a closed pop-up.
        connect(&_scope.device, &WyDeviceBloc::stateChanged, body,
                [body](const WyDeviceState& s) { body->setAttribute(s.deviceAttribute); });
        auto* popup = new PopupWrap(l10n::AppL10n::of().settingDeviceInfo(), body, 450);
        l10n::liveText(popup->titleLabel(), &QLabel::setText, &l10n::AppL10n::settingDeviceInfo);
        showPopup(this, popup);
        break;
    }
    case SettingEntry::parameterConfig:
        if (_needsAttributes())
            panel(keys::kSettingParams);
        break;
    case SettingEntry::fillLight: panel(keys::kSettingPwm); break;
    case SettingEntry::batteryManagement:
        if (_needsAttributes())
            panel(keys::kSettingBattery);
        break;
    case SettingEntry::measurement: panel(keys::kStartMeasure); break;
    case SettingEntry::timed: panel(keys::kMeasurementSchedule); break;
    case SettingEntry::stop: panel(keys::kStopMeasuring); break;
    case SettingEntry::restart: _restart(); break;
    case SettingEntry::shutdown: _close(); break;
    case SettingEntry::ethernetConfig: panel(keys::kSettingNetwork); break;
    case SettingEntry::wifiSettings: panel(keys::kSettingWifi); break;
    case SettingEntry::timeAndRegion: panel(keys::kSettingTime); break;
    case SettingEntry::cloudConnection: panel(keys::kCloudConnection); break;
    case SettingEntry::factoryConfig:
        // Depends on a known instrument address instead of on loaded attributes, unlike the
        // parameter and battery panels.
        if (_scope.services.instrument().baseUrl().isEmpty())
            showToast(this, l10n::AppL10n::of().settingLinkToast(), _scope.services.clock());
        else
            panel(keys::kSettingConfig);
        break;
    default: break;
    }
}

void SettingTab::_restart()
{
    ConfirmRequest ask;
    ask.width = 450;
    // The texts come from a function the request carries, so they can be produced again in another
    // language; the call below fills them for the first time.
    ask.retranslate = [](ConfirmRequest& r) {
        r.title = l10n::AppL10n::of().settingRestart();
        r.message = l10n::AppL10n::of().restartQuestion();
    };
    ask.retranslate(ask);
    // The confirmed action captures no `this`: it holds a guarded pointer and references to the
    // services, and so can finish after the tab is gone.
    const QPointer<QWidget> tab(this);
    WyApiClient& api = _scope.services.instrument();
    Clock& clock = _scope.services.clock();
    ConfirmDialog::askWhileOpen(this, ask, [tab, &api, &clock] { return rebootAndTell(tab, api, clock); });
}

// Asks for a delay in minutes and sends it in seconds. Invalid input closes the pop-up with a
// failure toast; valid input leaves it open until the instrument has answered.
void SettingTab::_close()
{
    const auto& t = l10n::AppL10n::of();
    auto* input = new QLineEdit(QString::number(kDefaultShutdownMinutes));
    input->setObjectName(QStringLiteral("shutdownMinutes"));
    l10n::liveText(input, &QLineEdit::setPlaceholderText, &l10n::AppL10n::shutdownTimeHint);
    auto* popup = new PopupWrap(t.shutdownTimeTitle(), input, 450, [this, input] {
                  Clock& clock = _scope.services.clock();
                  bool isNumber = false;
                  // Widened to 64 bits before multiplying, so a large entry cannot overflow ahead
                  // of the range check. "20" gives 1200; 35791394 is the largest number of minutes
                  // whose seconds still fit an `int`. Empty text is not a number, while 0 is
                  // accepted and sent as 0 seconds.
                  const qint64 seconds = qint64(input->text().trimmed().toInt(&isNumber)) * 60;
                  // A time before now is no shutdown time: nothing is sent.
                  if (!isNumber || seconds < 0 || seconds > std::numeric_limits<int>::max()) {
                      showToast(this, l10n::AppL10n::of().operationFailed(), clock, ToastKind::failure);
                      closePopup(input);
                      return;
                  }
                  // The user can close the pop-up while the request is running, so the field is
                  // guarded and tested again before it is used to close the pop-up.
                  QPointer<QLineEdit> body(input);
                  const auto done = [this, body, &clock](const QString& text, ToastKind kind) {
                      showToast(this, text, clock, kind);
                      if (body)
                          closePopup(body);
                  };
                  launch(
                      this, _scope.services.instrument().shutdown(static_cast<int>(seconds)),
                      QStringLiteral("shutdown"),
                      [done](const HttpReply&) {
                          done(l10n::AppL10n::of().operationSuccessful(), ToastKind::success);
                      },
                      [done](const std::exception&) { done(l10n::AppL10n::of().operationFailed(), ToastKind::failure); });
              });
    l10n::liveText(popup->titleLabel(), &QLabel::setText, &l10n::AppL10n::shutdownTimeTitle);
    showPopup(this, popup);
}

bool SettingTab::eventFilter(QObject* watched, QEvent* event)
{
    // Acts on release of the left button and consumes that event; other events pass through.
    // Clicks on the dot, text or chevron arrive here too, because the labels leave them to their
    // parent.
    if (watched == _header && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        toggleHeader();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void SettingTab::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        // The entry list usually stays the same across languages, so `_refresh()` alone would keep
        // the old tiles. The explicit rebuild gives them their translated labels.
        _refresh();
        _rebuildGrid();
    }
    QWidget::changeEvent(event);
}

}  // namespace client
