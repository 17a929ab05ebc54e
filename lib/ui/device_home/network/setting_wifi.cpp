/*
 * Shows the Wi-Fi settings, a master switch and one section each for client and access point, as a
 * view over a form object. Edits flow from the widgets into the form, and its change signal runs
 * _render, which redraws both sections and picks the loading page or the content page. Password
 * visibility is the one piece of state kept in the widget, so the eye button calls _render itself.
 * The constructor builds both pages, connects them, draws once and then starts the load. Save
 * waits for the form's outcome, and the panel may close during that wait.
 */
#include "ui/device_home/network/setting_wifi.h"

#include "base/async.h"
#include "base/l10n/gen/app_l10n.h"
#include "services/app_services.h"
#include "ui/components/glyph_icon.h"
#include "ui/components/popup_wrap.h"
#include "ui/components/spinner.h"
#include "ui/components/toast.h"
#include "ui/device_home/network/panel_rows.h"
#include "ui/theme/divider.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace client {
namespace {

using T = l10n::AppL10n;
constexpr int kEyeSize = 18;
constexpr int kSpinnerSide = 28;

QCheckBox* switchBox(const char* name, QWidget* parent)
{
    auto* box = new QCheckBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setCursor(Qt::PointingHandCursor);
    return box;
}

// A grey label at the left, the value at the right, cut with an ellipsis.
QLabel* statusLine(const char* name, l10n::Text label, QWidget* parent, QVBoxLayout* column)
{
    QLabel* title = panelLabel(label, parent);
    title->setForegroundRole(QPalette::PlaceholderText);
    QLabel* value = panelLabel(QString(), parent);
    value->setObjectName(QLatin1String(name));
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The fixed width is what showElided measures against; a width left to the layout would not be
    // settled yet when the constructor draws for the first time.
    value->setFixedWidth(kPanelInputWidth);
    column->addWidget(panelRow(title, value, parent));
    return value;
}

void showElided(QLabel* label, const QString& text)
{
    // The tooltip holds the full text, so a value cut on the label can still be read.
    label->setToolTip(text);
    label->setText(label->fontMetrics().elidedText(text, Qt::ElideRight, label->width()));
}

// An absent value and an empty one look the same to the user: both give "-".
QString orDash(const std::optional<QString>& text)
{
    return text && !text->isEmpty() ? *text : QStringLiteral("-");
}

}  // namespace

SettingWifi::SettingWifi(WyApiClient& api, Clock& clock, QWidget* parent)
    : QWidget(parent), _api(api), _clock(clock), _form(new SettingWifiForm(this))
{
    setObjectName(QStringLiteral("settingWifi"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    _stack = new QStackedWidget(this);
    outer->addWidget(_stack);

    _loadingView = new QWidget(_stack);
    _loadingView->setObjectName(QStringLiteral("wifiLoading"));
    // Keeps the popup from opening around a spinner alone at its small natural height.
    _loadingView->setMinimumHeight(kLoadingHeight);
    auto* loading = new QVBoxLayout(_loadingView);
    loading->addStretch(1);
    loading->addWidget(new Spinner(kSpinnerSide, palette().color(QPalette::Highlight), 3, &clock, _loadingView), 0,
                       Qt::AlignHCenter);
    loading->addWidget(panelNote(&T::panelLoading, _loadingView), 0, Qt::AlignHCenter);
    loading->addStretch(1);
    _stack->addWidget(_loadingView);

    _content = new QWidget(_stack);
    _content->setObjectName(QStringLiteral("wifiContent"));
    auto* column = new QVBoxLayout(_content);
    column->setContentsMargins(kPanelMargin, 8, kPanelMargin, 8);
    column->setSpacing(0);
    _master = switchBox("masterSwitch", _content);
    column->addWidget(panelRow(panelLabel(&T::wifiSwitch, _content), _master, _content));
    // toggled fires for setChecked as well as for a click, so _render has to block the signal when
    // it sets the box.
    connect(_master, &QCheckBox::toggled, _form, &SettingWifiForm::setMaster);
    column->addWidget(new app::Divider(_content));
    column->addWidget(_buildWifiSection(WifiInterface::client, _content));
    column->addWidget(new app::Divider(_content));
    column->addWidget(_buildWifiSection(WifiInterface::ap, _content));
    _savingLine = panelNote(&T::panelLoading, _content);
    _savingLine->setObjectName(QStringLiteral("savingLine"));
    column->addWidget(_savingLine);
    _stack->addWidget(_content);

    connect(_form, &SettingWifiForm::changed, this, &SettingWifi::_render);
    // The status words, password placeholders and elided values are plain strings set in _render,
    // not live bindings, so a change of language needs a redraw. The labels made with panelLabel
    // look after themselves.
    l10n::onLanguageChange(this, [this] { _render(); });
    // Comes after both sections are built, because _render uses the widgets of each one.
    _render();
    launch(awaitLoad(this, _clock, _form->load(_api)), QStringLiteral("SettingWifi.load"));
}

// Builds one section and stores its widgets in _client or _ap, where _renderSection finds them
// later. The signal handlers capture `which`, so the same code serves both interfaces and each
// edit reaches its own fields in the form.
QWidget* SettingWifi::_buildWifiSection(WifiInterface which, QWidget* parent)
{
    const bool client = which == WifiInterface::client;
    Section& s = client ? _client : _ap;
    auto* box = new QWidget(parent);
    // The widgets inside carry the same object names in both sections, so a lookup by name has to
    // start from this box to be unambiguous.
    box->setObjectName(QLatin1String(client ? "clientSection" : "apSection"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(0);

    QLabel* title = panelLabel(client ? &T::wifiClientMode : &T::wifiApMode, box);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    s.enabled = switchBox("enabledSwitch", box);
    column->addWidget(panelRow(title, s.enabled, box));
    connect(s.enabled, &QCheckBox::toggled, _form, [this, which](bool on) { _form->setEnabled(which, on); });

    s.status = statusLine("statusValue", &T::wifiStatus, box, column);
    s.ipAddress = statusLine("ipValue", &T::netIpAddress, box, column);
    s.macAddress = statusLine("macValue", &T::wifiMacAddress, box, column);

    s.ssid = panelInput("ssidInput", &T::wifiSsid, box);
    s.ssid->setClearButtonEnabled(true);
    column->addWidget(panelRow(panelLabel(&T::wifiSsid, box), s.ssid, box));
    connect(s.ssid, &QLineEdit::textChanged, _form, [this, which](const QString& text) { _form->setSsid(which, text); });

    auto* passwordBox = new QWidget(box);
    // The input and the eye button share the width of one ordinary input, so the right-hand column
    // stays aligned.
    passwordBox->setFixedWidth(kPanelInputWidth);
    auto* passwordRow = new QHBoxLayout(passwordBox);
    passwordRow->setContentsMargins(0, 0, 0, 0);
    passwordRow->setSpacing(2);
    s.password = new QLineEdit(passwordBox);
    s.password->setObjectName(QStringLiteral("passwordInput"));
    // Only the state until the first _render, which sets the echo mode from the visibility flag
    // each time.
    s.password->setEchoMode(QLineEdit::Password);
    s.eye = new QToolButton(passwordBox);
    s.eye->setObjectName(QStringLiteral("eyeButton"));
    s.eye->setAutoRaise(true);
    s.eye->setIconSize(QSize(kEyeSize, kEyeSize));
    s.eye->setCursor(Qt::PointingHandCursor);
    passwordRow->addWidget(s.password, 1);
    passwordRow->addWidget(s.eye);
    column->addWidget(panelRow(panelLabel(&T::wifiPassword, box), passwordBox, box));
    connect(s.password, &QLineEdit::textChanged, _form,
            [this, which](const QString& text) { _form->setPassword(which, text); });
    connect(s.eye, &QToolButton::clicked, this, [this, client] {
        // A reference, so that the flip lands in the member. Each section has its own flag, and
        // showing one password leaves the other hidden.
        bool& visible = client ? _clientVisible : _apVisible;
        visible = !visible;
        _render();
    });
    return box;
}

void SettingWifi::_render()
{
    _stack->setCurrentWidget(_form->loading() ? _loadingView : _content);
    {
        // Without the blocker setChecked would emit toggled and write the value back into the form
        // as if the user had switched it. The inner braces end the block right after the call, so
        // later clicks are heard.
        const QSignalBlocker quiet(_master);
        _master->setChecked(_form->master());
    }
    _renderSection(WifiInterface::client);
    _renderSection(WifiInterface::ap);
    _savingLine->setVisible(_form->saving());
    setConfirmEnabled(this, !_form->saving());
}

// Copies one interface's fields and status from the form into its widgets. It runs on each change
// of the form, keystrokes included, so it must not disturb an input the user is typing in.
void SettingWifi::_renderSection(WifiInterface which)
{
    const l10n::AppL10n& t = l10n::AppL10n::of();
    const Section& s = section(which);
    const WifiInterfaceFields& f = _form->fields(which);
    const std::optional<WifiStatus> status = _form->status(which);
    {
        const QSignalBlocker quiet(s.enabled);
        s.enabled->setChecked(f.enabled);
    }
    // No status at all reads the same as an interface that is down.
    showElided(s.status, status && status->up ? t.wifiAvailable() : t.wifiUnavailable());
    showElided(s.ipAddress, orDash(status ? status->ipAddress : std::nullopt));
    showElided(s.macAddress, orDash(status ? status->macAddress : std::nullopt));
    // Set only when different: during typing the form already matches the input, and another
    // setText would move the cursor to the end. When it does differ, textChanged sends the form
    // the value it already holds.
    if (s.ssid->text() != f.ssid)
        s.ssid->setText(f.ssid);
    if (s.password->text() != f.password)
        s.password->setText(f.password);
    // A stored password is announced by the placeholder alone, which shows while the input is
    // empty; the input itself displays just what the form's password field holds.
    s.password->setPlaceholderText(f.passwordStored ? t.wifiPasswordUnchanged() : t.wifiPassword());
    const bool visible = which == WifiInterface::client ? _clientVisible : _apVisible;
    s.password->setEchoMode(visible ? QLineEdit::Normal : QLineEdit::Password);
    // The open eye stands for a password now shown, the crossed one for a hidden password: the
    // icon tells the state, not what a click will do.
    s.eye->setIcon(glyphIcon(visible ? Glyph::eye : Glyph::eyeOff, kEyeSize, palette().color(QPalette::PlaceholderText)));
}

void SettingWifi::save()
{
    launch(_save(), QStringLiteral("SettingWifi.save"));
}

QCoro::Task<> SettingWifi::_save()
{
    // The wait may outlast the panel, so the guard is made first and checked before `this` is used
    // again. If the panel has closed, the outcome is dropped without a toast.
    const LifeGuard guard(this);
    Clock& clock = _clock;
    auto saving = _form->save(_api);
    const WifiSaveOutcome outcome = co_await std::move(saving);
    if (!guard)
        co_return;
    switch (outcome.result) {
    case WifiSaveResult::invalid:
        showToast(this, outcome.message, clock);
        break;
    case WifiSaveResult::failed:
        showToast(this, outcome.message, clock, ToastKind::failure);
        break;
    case WifiSaveResult::saved:
    // Having nothing to write counts as success for the user: same toast, and the panel closes.
    case WifiSaveResult::unchanged:
        showToast(this, l10n::AppL10n::of().operationSuccessful(), clock, ToastKind::success);
        closePopup(this);
        break;
    // Nothing is shown and the panel stays open.
    case WifiSaveResult::busy:
        break;
    }
}

PopupWrap* showSettingWifi(QWidget* anchor, AppServices& services)
{
    auto* panel = new SettingWifi(services.instrument(), services.clock());
    auto* popup = new PopupWrap(l10n::AppL10n::of().wifiTitle(), panel, PopupWrap::kPanelWidth,
                                [panel] { panel->save(); });
    popup->setObjectName(QStringLiteral("settingWifiPopup"));
    // The constructor got the title as a fixed string; this binding makes it follow the language
    // while the popup is open.
    l10n::liveText(popup->titleLabel(), &QLabel::setText, &l10n::AppL10n::wifiTitle);
    showPopup(anchor, popup);
    return popup;
}

}  // namespace client
