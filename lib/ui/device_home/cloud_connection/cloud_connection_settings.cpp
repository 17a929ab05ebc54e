/*
 * Builds the cloud panel, which draws itself from a CloudConnectionForm it owns and sends the
 * user's changes back to that form. The form's change signal leads to the panel's redraw, which
 * refreshes each existing link card, and a card in turn refreshes its sections. The switch and the
 * platform choice travel the other way, as calls on the form. Cards are first made once the form
 * is no longer loading, because a card reads its link while it is being constructed. Loading and
 * saving run as launched coroutines, so neither blocks the window.
 */
#include "ui/device_home/cloud_connection/cloud_connection_settings.h"

#include "base/async.h"
#include "base/config/app_config_bloc.h"
#include "base/l10n/gen/app_l10n.h"
#include "base/l10n/language_follower.h"
#include "instrument/rpc/wy_api_client.h"
#include "services/app_services.h"
#include "ui/components/glyph_icon.h"
#include "ui/components/spinner.h"
#include "ui/components/toast.h"
#include "ui/device_home/cloud_connection/cloud_connection_sections.h"
#include "view_models/cloud_connection_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace client {
namespace {

using T = l10n::AppL10n;
constexpr int kIconSize = 18;
const QColor kBlue(0x1e, 0x88, 0xe5);
const QColor kGrey(0x9e, 0x9e, 0x9e);
const QColor kGreen(0x2e, 0x7d, 0x32);
const QColor kRed(0xd3, 0x2f, 0x2f);
const QColor kOrange(0xef, 0x6c, 0x00);

// QColor::name() gives "#rrggbb", so kRed turns into "color: #d32f2f;".
QString colourStyle(const QColor& colour)
{
    return QStringLiteral("color: %1;").arg(colour.name());
}

}  // namespace

// `index` is the form's link number, counted from 1, and the card keeps only a reference to the
// form, so the form must outlive it. The body is not built here: the closing refresh() finds
// `_shape` still empty and makes it.
CloudLinkCard::CloudLinkCard(CloudConnectionForm& form, int index, ExpansionMemory& memory, QWidget* parent)
    : QFrame(parent), _form(form), _index(index), _memory(memory)
{
    setObjectName(QStringLiteral("cloudLinkCard%1").arg(index));
    setFrameShape(QFrame::StyledPanel);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _header = new QWidget(this);
    _header->setObjectName(QStringLiteral("cloudLinkHeader"));
    _header->setAutoFillBackground(true);
    auto* row = new QHBoxLayout(_header);
    row->setContentsMargins(10, 6, 10, 6);
    _icon = new QLabel(_header);
    _title = new QLabel(_header);
    _title->setTextFormat(Qt::PlainText);
    _enabled = new QCheckBox(_header);
    _enabled->setObjectName(QStringLiteral("linkSwitch"));
    _enabled->setCursor(Qt::PointingHandCursor);
    row->addWidget(_icon);
    row->addWidget(_title, 1);
    row->addWidget(_enabled, 0, Qt::AlignRight | Qt::AlignVCenter);
    column->addWidget(_header);
    // toggled also fires when code changes the box, which is why refresh() silences it. This
    // handler can end in _rebuild() while the signal is still being delivered.
    connect(_enabled, &QCheckBox::toggled, this, [this](bool on) {
        CloudConnectionConfig::Changes changes;
        changes.enabled = on;
        _form.updateLink(_index, changes);
    });
    refresh();
}

// Works in three steps: the header is redrawn in every case, the body is remade only if its shape
// changed, and then the values are put into the body that now exists.
void CloudLinkCard::refresh()
{
    const T& t = T::of();
    const CloudConnectionConfig& link = _form.link(_index);
    const QColor tone = link.enabled ? kBlue : kGrey;
    QPalette header = _header->palette();
    header.setColor(QPalette::Window, link.enabled ? QColor(0xe3, 0xf2, 0xfd) : QColor(0xee, 0xee, 0xee));
    _header->setPalette(header);
    _icon->setPixmap(glyphIcon(Glyph::cloud, kIconSize, tone).pixmap(kIconSize));
    _title->setText(_form.advanced() ? t.cloudFormPlatformNumbered(_index) : t.cloudFormPlatform());
    {
        // Without the blocker, a redraw that flips the switch would be sent to the form as if the
        // user had made the edit.
        const QSignalBlocker quiet(_enabled);
        _enabled->setChecked(link.enabled);
    }
    // Outside advanced mode a link counts as standard even if its stored platform is
    // kPlatformTarvelin. This must stay the exact opposite of the test in _rebuild(), since it
    // decides below which section pointers are used and the others are null.
    const bool standard = !_form.advanced() || link.platformConnect != kPlatformTarvelin;
    // The shape names the set of widgets the body needs: "off", "on", or in advanced mode "on_"
    // followed by the platform. Outside advanced mode a different platform gives "on" again, so
    // nothing is rebuilt.
    const QString shape = !link.enabled ? QStringLiteral("off")
                          : _form.advanced() ? QStringLiteral("on_") + link.platformConnect
                                             : QStringLiteral("on");
    // Keeping the body while the shape is the same leaves the text fields in place, with their
    // focus and cursor, when a redraw comes in the middle of typing.
    if (shape != _shape) {
        _shape = shape;
        _rebuild();
    }
    // A disabled link has no body, so the badge and all section pointers are null from here on.
    if (!link.enabled)
        return;
    const bool connected = _form.connected(_index);
    _badge->setText(connected ? t.cloudFormConnected() : t.cloudFormNotConnected());
    _badge->setStyleSheet(colourStyle(connected ? kGreen : kRed));
    if (_platform) {
        const QSignalBlocker quiet(_platform);
        // A platform that is neither of the two entries gives -1, which leaves the box with no
        // selection.
        _platform->setCurrentIndex(_platform->findText(link.platformConnect, Qt::MatchExactly | Qt::MatchCaseSensitive));
    }
    if (!standard) {
        _tarvelin->refresh(link);
        return;
    }
    // `_fields` is left out on purpose of this redraw: it took its values from the link when it
    // was built and keeps what the user types.
    const Json json = link.toJson();
    _options->refresh(json);
    _topics->refresh(json);
}

// Leaves every body pointer null for a disabled link. Otherwise the badge is set, together with
// either `_tarvelin` or the three standard sections, never both.
void CloudLinkCard::_rebuild()
{
    // The old body may hold the control whose signal got us here.
    if (_body) {
        // deleteLater() waits for the event loop, so the old body is hidden at once to keep it
        // from showing beside the new one.
        _body->hide();
        _body->deleteLater();
    }
    // These widgets are children of the old body and go with it, so a pointer kept here would
    // dangle.
    _body = nullptr;
    _badge = nullptr;
    _platform = nullptr;
    _tarvelin = nullptr;
    _fields = nullptr;
    _options = nullptr;
    _topics = nullptr;
    const CloudConnectionConfig& link = _form.link(_index);
    if (!link.enabled)
        return;
    _body = new QWidget(this);
    auto* column = new QVBoxLayout(_body);
    column->setContentsMargins(10, 4, 10, 8);
    _badge = new QLabel(_body);
    _badge->setObjectName(QStringLiteral("linkBadge"));
    column->addWidget(_badge, 0, Qt::AlignRight);
    if (_form.advanced()) {
        _platform = new QComboBox(_body);
        _platform->setObjectName(QStringLiteral("platformChoice"));
        _platform->addItem(kPlatformStdMqtt);
        _platform->addItem(kPlatformTarvelin);
        auto* label = new QLabel(_body);
        l10n::liveText(label, &QLabel::setText, &T::cloudFormConnectPlatform);
        column->addWidget(label);
        column->addWidget(_platform);
        // activated reports only a choice by the user, not setCurrentIndex().
        connect(_platform, &QComboBox::activated, this,
                [this](int row) { _form.choosePlatform(_index, _platform->itemText(row)); });
    }
    if (_form.advanced() && link.platformConnect == kPlatformTarvelin) {
        _tarvelin = new TarvelinConnectionFields(_form, _index, _body);
        column->addWidget(_tarvelin);
    } else {
        _fields = new ConnectionFieldsSection(_form, _index, link, _body);
        // `_memory` lives outside the body, so expansion cards opened before a rebuild come back
        // open.
        _options = new AdvancedOptionsSection(_form, _index, _memory, _body);
        _topics = new TopicsSection(_form, _index, _memory, _body);
        column->addWidget(_fields);
        column->addWidget(_options);
        column->addWidget(_topics);
    }
    layout()->addWidget(_body);
}

// Sets up the fixed frame, with the form as a child that goes when the panel does. The change
// signal is connected before the load is launched, so no state change during the load is missed.
CloudConnectionSettings::CloudConnectionSettings(AppServices& services, bool advanced, ExpansionMemory& memory,
                                                 QWidget* parent)
    : QWidget(parent), _services(services),
      _form(new CloudConnectionForm(services.instrument(), services.network(), services.clock(), advanced, this)),
      _memory(memory)
{
    setObjectName(QStringLiteral("cloudConnectionSettings"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 0, 16, 12);

    _loadingView = new Spinner(28, palette().color(QPalette::Highlight), 3, &services.clock(), this);
    _loadingView->setObjectName(QStringLiteral("cloudLoading"));
    column->addWidget(_loadingView, 0, Qt::AlignCenter);

    _content = new QWidget(this);
    auto* content = new QVBoxLayout(_content);
    content->setContentsMargins(0, 0, 0, 0);
    auto* header = new QHBoxLayout();
    header->addStretch(1);
    _indicatorIcon = new QLabel(_content);
    _indicatorText = new QLabel(_content);
    _indicatorText->setObjectName(QStringLiteral("saveIndicator"));
    header->addWidget(_indicatorIcon);
    header->addWidget(_indicatorText);
    content->addLayout(header);
    _loadNote = new QLabel(_content);
    _loadNote->setObjectName(QStringLiteral("loadNote"));
    _loadNote->setWordWrap(true);
    _loadNote->setStyleSheet(colourStyle(kRed));
    l10n::liveText(_loadNote, &QLabel::setText, &T::cloudFormLoadFailed);
    content->addWidget(_loadNote);
    _cardColumn = new QVBoxLayout();
    _cardColumn->setSpacing(10);
    content->addLayout(_cardColumn);
    _save = new QPushButton(_content);
    _save->setObjectName(QStringLiteral("cloudSave"));
    _save->setIcon(glyphIcon(Glyph::save, kIconSize, palette().color(QPalette::ButtonText)));
    l10n::liveText(_save, &QPushButton::setText, &T::cloudFormSave);
    content->addWidget(_save);
    column->addWidget(_content);
    column->addStretch(1);
    connect(_save, &QPushButton::clicked, this, &CloudConnectionSettings::save);

    connect(_form, &CloudConnectionForm::changedState, this, &CloudConnectionSettings::_render);
    // The indicator and card texts are set by plain setText calls, so a new language reaches them
    // only through a full redraw.
    l10n::onLanguageChange(this, [this] { _render(); });
    _render();
    launch(_form->load(), QStringLiteral("CloudConnectionSettings.load"));
}

void CloudConnectionSettings::_render()
{
    const bool loading = _form->loading();
    _loadingView->setVisible(loading);
    _content->setVisible(!loading);
    if (loading)
        return;
    // Slot i holds link i + 1. Slot 1 (link 2) is filled in both modes, so it tells whether the
    // cards were made; slot 0 stays null outside advanced mode.
    if (!_cards[1]) {
        if (_form->advanced()) {
            _cards[0] = new CloudLinkCard(*_form, 1, _memory, _content);
            _cardColumn->addWidget(_cards[0]);
        }
        _cards[1] = new CloudLinkCard(*_form, 2, _memory, _content);
        _cardColumn->addWidget(_cards[1]);
    }
    for (CloudLinkCard* card : _cards) {
        if (card)
            card->refresh();
    }
    const T& t = T::of();
    switch (_form->indicator()) {
    case CloudIndicator::saving:
        _indicatorIcon->setPixmap(glyphIcon(Glyph::hourglass, kIconSize, kGrey).pixmap(kIconSize));
        _indicatorText->setText(t.cloudFormSaving());
        _indicatorText->setStyleSheet(colourStyle(kGrey));
        break;
    case CloudIndicator::failed:
        _indicatorIcon->setPixmap(glyphIcon(Glyph::error, kIconSize, kRed).pixmap(kIconSize));
        _indicatorText->setText(t.cloudFormFailed());
        _indicatorText->setStyleSheet(colourStyle(kRed));
        break;
    case CloudIndicator::changed:
        // This state has no icon, so the one left by the previous state must be removed.
        _indicatorIcon->clear();
        _indicatorText->setText(t.cloudFormChanged());
        _indicatorText->setStyleSheet(colourStyle(kOrange));
        break;
    case CloudIndicator::saved:
        _indicatorIcon->setPixmap(glyphIcon(Glyph::check, kIconSize, kGreen).pixmap(kIconSize));
        _indicatorText->setText(t.cloudFormSaved());
        _indicatorText->setStyleSheet(colourStyle(kGreen));
        break;
    }
    _loadNote->setVisible(_form->loadFailed());
    _save->setEnabled(_form->canSave());
}

void CloudConnectionSettings::save()
{
    launch(_saveConfig(), QStringLiteral("CloudConnectionSettings.save"));
}

// The panel may be closed while the save is pending. The clock is therefore fetched before the
// wait, and `guard` is tested before `this` is used again. `refusal` lives in the coroutine's
// frame, so the pointer handed to the form stays valid across the wait. Only a refusal gets a
// toast.
QCoro::Task<> CloudConnectionSettings::_saveConfig()
{
    const LifeGuard guard(this);
    Clock& clock = _services.clock();
    QString refusal;
    auto saving = _form->save(&refusal);
    const CloudSaveResult result = co_await std::move(saving);
    if (guard && result == CloudSaveResult::refused)
        showToast(this, refusal, clock, ToastKind::warning);
}

PopupWrap* showCloudConnectionSettingPopup(QWidget* anchor, WyDeviceBloc& device, AppServices& services)
{
    Q_UNUSED(device);
    const T& t = T::of();
    if (services.instrument().baseUrl().isEmpty()) {
        showToast(anchor, t.cloudFormNeedsWifi(), services.clock());
        return nullptr;
    }
    // An unset advanced mode counts as off. The panel is given the mode as it stands at opening.
    const bool advanced = services.config().state().advancedMode.value_or(false);
    // The memory belongs to the anchor's window rather than to the pop-up, so open sections are
    // remembered from one opening to the next.
    auto* panel = new CloudConnectionSettings(services, advanced, ExpansionMemory::of(anchor->window()));
    auto* popup = new PopupWrap(t.cloudFormTitle(), panel, PopupWrap::kPanelWidth);
    popup->setObjectName(QStringLiteral("cloudConnectionPopup"));
    l10n::liveText(popup->titleLabel(), &QLabel::setText, &T::cloudFormTitle);
    showPopup(anchor, popup);
    return popup;
}

}  // namespace client
