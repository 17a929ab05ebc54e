/*
 * Shows the wired-network settings as a view over a form object that holds the mode and the field
 * texts. User input goes into the form through the button and text signals; the form's change
 * signal runs _render, which writes the form's state back into the widgets. The constructor
 * connects the two, draws once and starts the load. Confirm runs save, which waits for the form's
 * outcome and turns it into a toast, closing the popup only when the result is saved. The panel
 * may close during either wait, so a life guard is checked before it is used again.
 */
#include "ui/device_home/network/setting_network.h"

#include "base/async.h"
#include "base/l10n/gen/app_l10n.h"
#include "services/app_services.h"
#include "state/wy_device_bloc.h"
#include "ui/components/popup_wrap.h"
#include "ui/components/toast.h"
#include "ui/device_home/network/panel_rows.h"
#include "ui/theme/divider.h"
#include "view_models/setting_network_form.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace client {
namespace {

using T = l10n::AppL10n;

struct InputRow {
    const char* name;
    l10n::Text label;
    l10n::Text hint;
};

// The order is a contract: the row index is cast to NetField and also picks the slot in _inputs,
// so rows must stand in NetField order. _inputs has five slots, so a new field needs that array
// widened as well.
const std::array<InputRow, kNetFieldCount> kRows{{
    {"ipInput", &T::netIpAddress, &T::netIpHint},
    {"netmaskInput", &T::netMask, &T::netMaskHint},
    {"gatewayInput", &T::netGateway, &T::netGatewayHint},
    {"dns1Input", &T::netDns1, &T::netDns1Hint},
    {"dns2Input", &T::netDns2, &T::netDns2Hint},
}};

QPushButton* modeTag(const char* name, l10n::Text text, QWidget* parent)
{
    auto* tag = new QPushButton(parent);
    tag->setObjectName(QLatin1String(name));
    tag->setCheckable(true);
    tag->setCursor(Qt::PointingHandCursor);
    tag->setMinimumWidth(72);
    tag->setStyleSheet(QStringLiteral("QPushButton:checked { background: palette(highlight); color: palette(highlighted-text); "
                                      "border: none; border-radius: 4px; padding: 4px 10px; }"));
    l10n::liveText(tag, &QPushButton::setText, text);
    return tag;
}

}  // namespace

SettingNetwork::SettingNetwork(const WyDeviceBloc& device, WyApiClient& api, Clock& clock, QWidget* parent)
    : QWidget(parent), _api(api), _clock(clock), _form(new SettingNetworkForm(device.state().ipAddress, this))
{
    setObjectName(QStringLiteral("settingNetwork"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kPanelMargin, 8, kPanelMargin, 8);
    column->setSpacing(0);

    auto* tags = new QWidget(this);
    auto* tagRow = new QHBoxLayout(tags);
    tagRow->setContentsMargins(0, 0, 0, 0);
    _dhcp = modeTag("dhcpTag", &T::netDhcp, tags);
    _static = modeTag("staticTag", &T::netStatic, tags);
    tagRow->addWidget(_dhcp);
    tagRow->addWidget(_static);
    // Exactly one is on; tapping the one that is on changes nothing.
    auto* group = new QButtonGroup(tags);
    group->setExclusive(true);
    group->addButton(_dhcp);
    group->addButton(_static);
    column->addWidget(panelRow(panelLabel(&T::netMode, this), tags, this));
    // Connected to clicked, not toggled: setChecked in _render emits toggled but not clicked, so a
    // redraw never sets the mode by itself.
    connect(_dhcp, &QPushButton::clicked, _form, [this] { _form->setMode(NetConfigMode::dhcp); });
    connect(_static, &QPushButton::clicked, _form, [this] { _form->setMode(NetConfigMode::staticMode); });

    for (int i = 0; i < kNetFieldCount; ++i) {
        column->addWidget(new app::Divider(this));
        QLineEdit* input = panelInput(kRows[i].name, kRows[i].hint, this);
        _inputs[i] = input;
        column->addWidget(panelRow(panelLabel(kRows[i].label, this), input, this));
        // textChanged also fires for the setText in _render, so a redraw hands the form back the
        // text it already holds.
        connect(input, &QLineEdit::textChanged, _form,
                [this, i](const QString& text) { _form->setField(NetField(i), text); });
    }
    _savingLine = panelNote(&T::panelLoading, this);
    _savingLine->setObjectName(QStringLiteral("savingLine"));
    column->addWidget(_savingLine);

    connect(_form, &SettingNetworkForm::changed, this, &SettingNetwork::_render);
    // Draws the form's starting state, with the address from the device, so the panel is filled in
    // before the load ends.
    _render();
    launch(awaitLoad(this, _clock, _form->load(_api)), QStringLiteral("SettingNetwork.load"));
}

void SettingNetwork::_render()
{
    const bool dhcp = _form->mode() == NetConfigMode::dhcp;
    // Qt refuses to uncheck the active button of an exclusive group. On a change to static this
    // call is therefore ignored, and checking _static on the next line is what turns _dhcp off.
    _dhcp->setChecked(dhcp);
    _static->setChecked(!dhcp);
    for (int i = 0; i < kNetFieldCount; ++i) {
        QLineEdit* input = _inputs[i];
        const QString& text = _form->field(NetField(i));
        // While the user types, the form already holds the same text, so the input is left alone.
        // An unconditional setText would throw the cursor to the end and drop the undo history on
        // each redraw.
        if (input->text() != text) {
            const int cursor = input->cursorPosition();
            input->setText(text);
            input->setCursorPosition(std::min(cursor, int(text.size())));
        }
        // Under DHCP the fields stay readable and can be copied from, but not edited.
        input->setReadOnly(dhcp);
        input->setClearButtonEnabled(!dhcp);
        input->setStyleSheet(dhcp ? QStringLiteral("QLineEdit { background: palette(midlight); color: palette(dark); }")
                                  : QString());
    }
    _savingLine->setVisible(_form->saving());
    setConfirmEnabled(this, !_form->saving());
}

void SettingNetwork::save()
{
    launch(_save(), QStringLiteral("SettingNetwork.save"));
}

QCoro::Task<> SettingNetwork::_save()
{
    // Guards against the panel closing during the wait; past that point no member may be touched
    // until the guard has been checked.
    const LifeGuard guard(this);
    // A local reference lets the delayed warning toast below capture the clock without capturing
    // `this`, which is gone by then.
    Clock& clock = _clock;
    auto saving = _form->save(_api);
    const NetSaveOutcome outcome = co_await std::move(saving);
    if (!guard)
        co_return;
    switch (outcome.result) {
    case NetSaveResult::invalid:
        showToast(this, outcome.message, clock);
        break;
    case NetSaveResult::failed:
        showToast(this, outcome.message, clock, ToastKind::failure);
        break;
    case NetSaveResult::saved: {
        showToast(this, l10n::AppL10n::of().operationSuccessful(), clock, ToastKind::success);
        if (!outcome.warnings.isEmpty()) {
            // One toast at a time: the warnings follow once "successful" has gone,
            // over the window, which outlives the panel.
            const QPointer<QWidget> shownOver = window();
            const QString warnings = outcome.warnings.join(QLatin1Char('\n'));
            // Both the window and the text are fetched before closePopup, and the callback holds
            // copies of them. The QPointer turns null if the window itself goes first, and then
            // nothing is shown.
            clock.schedule(kToastMs, shownOver, [shownOver, warnings, &clock] {
                if (shownOver)
                    showToast(shownOver, warnings, clock, ToastKind::warning);
            });
        }
        closePopup(this);
        break;
    }
    // Neither a toast nor a close: the panel stays as it is.
    case NetSaveResult::busy:
        break;
    }
}

PopupWrap* showSettingNetwork(QWidget* anchor, const WyDeviceBloc& device, AppServices& services)
{
    auto* panel = new SettingNetwork(device, services.instrument(), services.clock());
    auto* popup = new PopupWrap(l10n::AppL10n::of().settingEthernet(), panel, PopupWrap::kPanelWidth,
                                [panel] { panel->save(); });
    popup->setObjectName(QStringLiteral("settingNetworkPopup"));
    // The title passed above is only the text at opening; this binding keeps it in step with the
    // language.
    l10n::liveText(popup->titleLabel(), &QLabel::setText, &l10n::AppL10n::settingEthernet);
    showPopup(anchor, popup);
    return popup;
}

}  // namespace client
