/*
 * Shows a form for adding an instrument by id, with an optional name and address, and hands the
 * result to the caller's save callback. Every text change runs _validate, which sets the two error
 * lines, and _refreshButton, which switches Add on or off. The button and the Enter key both lead
 * to save, which validates again, calls the callback, emits saved and leaves the page. The error
 * labels also serve as the state of the check: a visible one blocks saving.
 */
#include "ui/discovery/device_save.h"

#include "base/l10n/gen/app_l10n.h"
#include "base/l10n/language_follower.h"
#include "base/user_text.h"
#include "instrument/instrument_address.h"
#include "ui/components/app_bar.h"
#include "ui/components/glyph_icon.h"
#include "ui/components/toast.h"
#include "ui/shell/router.h"

#include <QLabel>
#include <QPointer>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace client {
namespace {

constexpr qint64 kMessageMs = 3000;
const QColor kIcon{0x75, 0x75, 0x75};
const QColor kError{0xF4, 0x43, 0x36};

// The hint is bound through liveText instead of being set once, so it follows a change of
// language.
QLineEdit* newField(QWidget* parent, const char* name, Glyph icon, l10n::Text hint)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(QLatin1String(name));
    l10n::liveText(field, &QLineEdit::setPlaceholderText, hint);
    field->setMinimumHeight(40);
    field->addAction(glyphIcon(icon, 20, kIcon), QLineEdit::LeadingPosition);
    return field;
}

QLabel* newLabel(QWidget* parent, l10n::Text text)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    l10n::liveText(label, &QLabel::setText, text);
    return label;
}

// Starts hidden, and hidden means "no problem" to idError, ipError and save; _validate is what
// shows it.
QLabel* newError(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(kError.name()));
    label->hide();
    return label;
}

}  // namespace

// Builds the page, then connects the fields, and only then sets the button's first state.
// _refreshButton reads both _add and _id, so it can't run before they are created.
DeviceSave::DeviceSave(SaveCallback onSave, Clock& clock, QWidget* parent)
    : QWidget(parent), _onSave(std::move(onSave)), _clock(clock)
{
    setObjectName(QStringLiteral("deviceSave"));
    using T = l10n::AppL10n;
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    _bar = new AppBar(QString(), this);
    l10n::liveText(_bar, &AppBar::setTitle, &T::discoveryAdd);
    outer->addWidget(_bar);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* form = new QWidget(scroll);
    form->setObjectName(QStringLiteral("deviceSaveForm"));
    form->setAutoFillBackground(true);
    form->setBackgroundRole(QPalette::Base);
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);

    layout->addWidget(newLabel(form, &T::discoveryIdLabel));
    _id = newField(form, "deviceSaveId", Glyph::contact, &T::discoveryIdHint);
    layout->addWidget(_id);
    _idError = newError(form, "deviceSaveIdError");
    layout->addWidget(_idError);
    layout->addWidget(newLabel(form, &T::discoveryNameLabel));
    _name = newField(form, "deviceSaveName", Glyph::pencil, &T::discoveryNameHint);
    layout->addWidget(_name);
    layout->addWidget(newLabel(form, &T::discoveryIpLabel));
    _ip = newField(form, "deviceSaveIp", Glyph::network, &T::discoveryIpHint);
    layout->addWidget(_ip);
    _ipError = newError(form, "deviceSaveIpError");
    layout->addWidget(_ipError);
    layout->addSpacing(12);
    _add = new QPushButton(form);
    l10n::liveText(_add, &QPushButton::setText, &T::discoveryAddButton);
    _add->setObjectName(QStringLiteral("deviceSaveAdd"));
    _add->setFixedHeight(55);
    _add->setDefault(true);
    _add->setStyleSheet(QStringLiteral("QPushButton#deviceSaveAdd { background: palette(highlight); color: white;"
                                       " border: none; border-radius: 8px; }"
                                       " QPushButton#deviceSaveAdd:disabled { background: palette(mid); }"));
    QFont big = _add->font();
    big.setPointSize(big.pointSize() + 3);
    _add->setFont(big);
    layout->addWidget(_add);
    layout->addStretch(1);
    scroll->setWidget(form);
    outer->addWidget(scroll, 1);

    // textEdited comes only from the user's typing. Until then a missing id isn't reported, so
    // someone who fills in the address first sees no error under the untouched id field.
    connect(_id, &QLineEdit::textEdited, this, [this] { _idEdited = true; });
    for (QLineEdit* field : {_id, _name, _ip}) {
        // textChanged also covers text set by code, so the errors and the button stay in step with
        // the fields either way.
        connect(field, &QLineEdit::textChanged, this, [this] {
            _validate();
            _refreshButton();
        });
    }
    connect(_add, &QPushButton::clicked, this, &DeviceSave::save);
    // Shown errors follow the language; hidden ones wait for an edit.
    l10n::followLanguage(this, [this] {
        if (!_idError->isHidden() || !_ipError->isHidden())
            _validate();
    });
    // A default button only answers Enter inside a dialog; this is a page.
    for (QLineEdit* field : {_id, _name, _ip}) {
        connect(field, &QLineEdit::returnPressed, this, [this] {
            if (_add->isEnabled())
                save();
        });
    }
    _refreshButton();
    _id->setFocus();
}

QString DeviceSave::idError() const
{
    // Goes by the label's own hidden flag, not by whether it is on screen, so the answer is right
    // even while the page isn't shown.
    return _idError->isHidden() ? QString() : _idError->text();
}

QString DeviceSave::ipError() const
{
    return _ipError->isHidden() ? QString() : _ipError->text();
}

// Sets both error lines from the present texts and can be run again at any time. An empty address
// is no problem, as the field is optional; a wrong port has its own message, and every other
// address problem shares one.
void DeviceSave::_validate()
{
    const auto& texts = l10n::AppL10n::of();
    // Trimmed, so an id of two blanks counts as missing once the field has been edited.
    const bool idMissing = _idEdited && _id->text().trimmed().isEmpty();
    _idError->setText(idMissing ? texts.discoveryIdError() : QString());
    _idError->setVisible(idMissing);
    const QString address = _ip->text().trimmed();
    const std::optional<AddressProblem> problem =
        address.isEmpty() ? std::nullopt : parseInstrumentAddress(address).problem;
    _ipError->setText(!problem                         ? QString()
                      : *problem == AddressProblem::port ? texts.discoveryPortError()
                                                         : texts.discoveryIpError());
    _ipError->setVisible(problem.has_value());
}

void DeviceSave::_refreshButton()
{
    // Untrimmed on purpose: an id of blanks leaves Add on, and the check then stops it.
    _add->setEnabled(!_saving && !_id->text().isEmpty());
}

// Checks the form, builds the item and passes it on, all in one synchronous call. On failure the
// page stays open with its texts, so the user can try again.
void DeviceSave::save()
{
    // The callback or a slot of saved could lead back here before the first call is done; the flag
    // stops a second save.
    if (_saving)
        return;
    // Treats the id as edited, so that a missing one is now reported even if the field was never
    // touched.
    _idEdited = true;
    _validate();
    if (!_idError->isHidden() || !_ipError->isHidden())
        return;
    _saving = true;
    _refreshButton();
    const QPointer<DeviceSave> self(this);
    try {
        DeviceSaveItem item;
        item.deviceId = _id->text().trimmed();
        const QString name = _name->text().trimmed();
        // Name, address and port are set only when something was entered; otherwise the item keeps
        // its defaults for them.
        if (!name.isEmpty())
            item.name = name;
        const QString address = _ip->text().trimmed();
        if (!address.isEmpty()) {
            // _validate has just found no problem in this same text. Should the address be absent
            // all the same, value() throws and the handler below shows it as a failure.
            const InstrumentAddress parsed = parseInstrumentAddress(address).address.value();
            item.ipAddress = parsed.host;
            item.port = parsed.port;
        }
        // The callback comes first: if it throws, saved isn't emitted, no success is shown and the
        // page isn't popped.
        _onSave(item);
        Q_EMIT saved(item);
        showToast(this, l10n::AppL10n::of().discoveryAddDone(), _clock, ToastKind::success, kMessageMs);
        // Without a router the page simply stays, and the button is switched on again below.
        if (shell::Router* router = shell::Router::of(this))
            router->popPage(this);
    } catch (const std::exception& e) {
        showToast(this, userText(e), _clock, ToastKind::failure, kMessageMs);
    }
    // The callback, a slot of saved or popPage may have destroyed the page, so no member may be
    // touched before this test.
    if (!self)
        return;
    _saving = false;
    _refreshButton();
}

}  // namespace client
