/*
 * Provides two sheets: a form that adds or edits an alarm contact, and a severity picker that the
 * form opens for one of its fields. The form object keeps the chosen severities and decides
 * whether the input is accepted, while the text fields are read only on confirming. Each sheet
 * closes with a plain QVariant, JSON text from the editor and a string list from the picker, and
 * its static resultOf() turns that back into a typed value. An empty optional means that no usable
 * result came back, as after a cancel.
 */
#include "ui/pages/alarm/alarm_contact_editor.h"

#include "base/async.h"
#include "base/l10n/gen/app_l10n.h"
#include "model/monitoring_type.h"
#include "ui/components/glyph_icon.h"
#include "ui/components/modal_overlay.h"
#include "ui/components/screen_dialogs.h"
#include "ui/components/toast.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace client {

namespace {

constexpr double kSheetCap = 0.9;

// The panel of a sheet, at most `maxWidth` wide and centred in the window's width.
QWidget* centredPanel(QWidget* sheet, int maxWidth)
{
    auto* row = new QHBoxLayout(sheet);
    row->setContentsMargins(0, 0, 0, 0);
    auto* panel = new QFrame(sheet);
    panel->setObjectName(QStringLiteral("sheetPanel"));
    panel->setMaximumWidth(maxWidth);
    panel->setStyleSheet(QStringLiteral("#sheetPanel { background: palette(window); border-top-left-radius: 12px;"
                                        " border-top-right-radius: 12px; }"));
    // The panel takes the width up to its cap; the rest goes to both sides alike.
    row->addStretch(1);
    // The factor of 100 against 1 on each side leaves the stretches about a hundredth of the width
    // apiece until the panel reaches its cap.
    row->addWidget(panel, 100);
    row->addStretch(1);
    return panel;
}

QLabel* boldLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont bold = label->font();
    bold.setBold(true);
    // Scaled from the label's own font, so it follows the application's size: 10 points become
    // 11.5.
    bold.setPointSizeF(bold.pointSizeF() * 1.15);
    label->setFont(bold);
    return label;
}

}  // namespace

// Without an initial contact the form adds one, and with one it edits it. The form's editing()
// picks the title and the button text to match. The clock is kept by reference and must outlive
// the editor.
AlarmContactEditor::AlarmContactEditor(std::optional<AlarmContact> initialContact, Clock& clock, QWidget* parent)
    : QWidget(parent), _clock(clock), _form(std::move(initialContact))
{
    const auto& t = l10n::AppL10n::of();
    QWidget* panel = centredPanel(this, kMaxWidth);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(20, 16, 20, 20);
    column->setSpacing(10);

    auto* head = new QHBoxLayout;
    _title = boldLabel(_form.editing() ? t.editAlarmContact() : t.addAlarmContact(), panel);
    _close = new QToolButton(panel);
    _close->setIcon(glyphIcon(Glyph::close, 18, palette().color(QPalette::Text)));
    _close->setAutoRaise(true);
    head->addWidget(_title, 1);
    head->addWidget(_close);
    column->addLayout(head);

    _name = new QLineEdit(_form.initialName(), panel);
    _name->setPlaceholderText(t.enterContact());
    _phone = new QLineEdit(_form.initialPhone(), panel);
    _phone->setPlaceholderText(t.enterPhoneNumber());
    // The hint steers on-screen keyboards and does not check what is typed, so the text still has
    // to pass the form's confirm().
    _phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    _email = new QLineEdit(_form.initialEmail(), panel);
    _email->setPlaceholderText(t.enterEmail());
    _email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    _severity = new QPushButton(panel);
    _severity->setFlat(true);
    _severity->setCursor(Qt::PointingHandCursor);
    _severity->setStyleSheet(QStringLiteral("text-align: left; padding: 4px;"));
    column->addWidget(_buildRow(t.contactField(), _name, panel));
    column->addWidget(_buildRow(t.phoneNumberField(), _phone, panel));
    column->addWidget(_buildRow(t.emailField(), _email, panel));
    column->addWidget(_buildRow(t.severityField(), _severity, panel));

    _confirm = new QPushButton(_form.editing() ? t.save() : t.confirm(), panel);
    _confirm->setDefault(true);
    _confirm->setMinimumHeight(40);
    column->addSpacing(6);
    column->addWidget(_confirm);

    // Needs the severity button to exist. It shows the severities of an edited contact, or the
    // prompt when there are none.
    _showSeverities();
    connect(_close, &QToolButton::clicked, this, [this] { closeSheet(this); });
    connect(_severity, &QPushButton::clicked, this, [this] { launch(pickSeverities(), QStringLiteral("severities")); });
    connect(_confirm, &QPushButton::clicked, this, &AlarmContactEditor::_handleConfirm);
}

// The fixed label width lines the fields up across the rows. Adding the field to the row's layout
// also moves it from the panel to the row, which then owns it.
QWidget* AlarmContactEditor::_buildRow(const QString& label, QWidget* field, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    auto* title = new QLabel(label, row);
    title->setFixedWidth(kLabelWidth);
    line->addWidget(title);
    line->addWidget(field, 1);
    return row;
}

void AlarmContactEditor::_showSeverities()
{
    const auto& t = l10n::AppL10n::of();
    // An empty text stands for nothing chosen. The same test picks both wording and ink, so the
    // prompt appears in the placeholder colour and a real choice in the normal one.
    const QString text = _form.severityText(t);
    _severity->setText(text.isEmpty() ? t.pleaseSelect() : text);
    QPalette ink = _severity->palette();
    ink.setColor(QPalette::ButtonText, palette().color(text.isEmpty() ? QPalette::PlaceholderText : QPalette::Text));
    _severity->setPalette(ink);
}

QCoro::Task<> AlarmContactEditor::pickSeverities()
{
    // The editor may be gone by the time the picker closes, so the guard is asked before the form
    // is touched.
    const LifeGuard guard(this);
    auto* picker = new SeverityPicker(_form.selectedSeverities());
    const QVariant closedWith = co_await dialogsFor(this).openSheet(this, picker, kSheetCap);
    if (!guard)
        co_return;
    // A dismissed picker gives no value and leaves the form as it was. A picker confirmed with
    // nothing ticked gives an empty list, which does reach the form and replaces the earlier
    // choice there.
    if (const auto ticked = SeverityPicker::resultOf(closedWith)) {
        _form.confirmSeverities(*ticked);
        _showSeverities();
    }
}

void AlarmContactEditor::_handleConfirm()
{
    const auto result = _form.confirm(_name->text(), _phone->text(), _email->text(), _clock, l10n::AppL10n::of());
    // The form answers with either a message or a contact. After a message the sheet stays open
    // with the typed text in place, so the user can correct it.
    if (const auto* refusal = std::get_if<QString>(&result)) {
        showToast(this, *refusal, _clock);
        return;
    }
    const auto& contact = std::get<AlarmContact>(result);
    // Sent before the sheet closes, while the editor still exists for its listeners. The contact
    // refers into the local result, which lives to the end of this method.
    Q_EMIT confirmed(contact);
    closeSheet(this, QString::fromStdString(contact.toJson().dump()));
}

// Closing without a contact, text that is not JSON, JSON that is not an object such as "[]", and
// an object that fromJson() rejects all give an empty optional. The caller therefore cannot tell
// them apart.
std::optional<AlarmContact> AlarmContactEditor::resultOf(const QVariant& closedWith)
{
    if (closedWith.typeId() != QMetaType::QString)
        return std::nullopt;
    const auto value = json::tryParse(closedWith.toString().toUtf8());
    if (!value || !value->is_object())
        return std::nullopt;
    try {
        return AlarmContact::fromJson(*value);
    } catch (const JsonError&) {
        return std::nullopt;
    }
}

QCoro::Task<std::optional<AlarmContact>> AlarmContactEditor::show(QWidget* from, Clock& clock,
                                                                  std::optional<AlarmContact> initialContact)
{
    // Made without a parent and handed to the sheet. After the wait only the returned value is
    // used, never the editor or `from`, as either may be gone by then.
    auto* editor = new AlarmContactEditor(std::move(initialContact), clock);
    const QVariant closedWith = co_await dialogsFor(from).openSheet(from, editor, kSheetCap);
    co_return resultOf(closedWith);
}

SeverityPicker::SeverityPicker(const QList<cloud::AlarmSeverity>& selected, QWidget* parent) : QWidget(parent)
{
    const auto& t = l10n::AppL10n::of();
    QWidget* panel = centredPanel(this, AlarmContactEditor::kMaxWidth);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(20, 16, 20, 20);
    column->addWidget(boldLabel(t.selectAlarmSeverity(), panel));
    QList<std::pair<cloud::AlarmSeverity, QCheckBox*>> boxes;
    // A box exists just for the severities the form offers, so a selected one outside that list is
    // not shown and will not be in the result.
    for (const auto severity : AlarmContactForm::offeredSeverities()) {
        auto* box = new QCheckBox(alarmSeverityLabel(t, cloud::toShortString(severity)), panel);
        box->setChecked(selected.contains(severity));
        column->addWidget(box);
        boxes.append({severity, box});
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(t.cancel(), panel);
    auto* confirm = new QPushButton(t.confirm(), panel);
    confirm->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    column->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, [this] { closeSheet(this); });
    // The list of boxes is captured by value because the local one ends with the constructor. The
    // boxes themselves belong to the panel and live as long as the picker.
    connect(confirm, &QPushButton::clicked, this, [this, boxes] {
        QStringList ticked;
        for (const auto& [severity, box] : boxes) {
            if (box->isChecked())
                ticked << cloud::toShortString(severity);
        }
        // The names come in the order of the boxes, whatever order they were ticked in. With none
        // ticked an empty list is still sent, which differs from the cancel button's closing
        // without a value.
        closeSheet(this, ticked);
    });
}

// The type decides between cancelled and confirmed: anything but a string list gives no value,
// while an empty list gives an empty selection. Names are matched against the offered severities,
// and one that matches none of them is left out.
std::optional<QList<cloud::AlarmSeverity>> SeverityPicker::resultOf(const QVariant& closedWith)
{
    if (closedWith.typeId() != QMetaType::QStringList)
        return std::nullopt;
    QList<cloud::AlarmSeverity> ticked;
    for (const QString& name : closedWith.toStringList()) {
        for (const auto severity : AlarmContactForm::offeredSeverities()) {
            if (cloud::toShortString(severity) == name)
                ticked.append(severity);
        }
    }
    return ticked;
}

}  // namespace client
