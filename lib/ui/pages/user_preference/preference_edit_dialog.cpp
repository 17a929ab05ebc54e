/*
 * Builds the form for one preference and turns its input into the value the overlay closes with.
 * Save runs checkPreferenceEdit on the two fields: a failure fills the error box and leaves the
 * dialog open, while a pass closes the sheet with a two-string list. The code that opened the
 * overlay hands that list to resultOf, which rebuilds the typed result, so the order and number of
 * strings must match in both places.
 */
#include "ui/pages/user_preference/preference_edit_dialog.h"

#include "base/l10n/gen/app_l10n.h"
#include "ui/components/glyph_icon.h"
#include "ui/components/modal_overlay.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace client {

// The listed keys are dropped when editing, because the edited key is itself among them and
// checkPreferenceEdit would refuse it as already existing.
PreferenceEditDialog::PreferenceEditDialog(std::optional<std::pair<QString, Json>> entry, QStringList listedKeys,
                                           QWidget* parent)
    : QFrame(parent), _listedKeys(entry ? QStringList() : std::move(listedKeys))
{
    const auto& t = l10n::AppL10n::of();
    setObjectName(QStringLiteral("preferenceEditDialog"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 18, 20, 18);
    layout->setSpacing(8);

    auto* head = new QHBoxLayout;
    head->addWidget(glyphLabel(entry ? Glyph::pencil : Glyph::plus, 22, palette().color(QPalette::Highlight), this));
    auto* title = new QLabel(entry ? t.preferenceEditTitle() : t.preferenceAddTitle(), this);
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.15);
    title->setFont(bold);
    head->addWidget(title, 1);
    layout->addLayout(head);

    layout->addWidget(new QLabel(t.preferenceKeyLabel(), this));
    _key = new QLineEdit(entry ? entry->first : QString(), this);
    _key->setObjectName(QStringLiteral("preferenceKey"));
    _key->setPlaceholderText(t.preferenceKeyHint());
    _key->setReadOnly(entry.has_value());
    layout->addWidget(_key);
    layout->addWidget(new QLabel(t.preferenceValueLabel(), this));
    _value = new QPlainTextEdit(entry ? formatPreferenceJson(entry->second) : QStringLiteral("{}"), this);
    _value->setObjectName(QStringLiteral("preferenceValue"));
    _value->setPlaceholderText(t.preferenceValueHint());
    QFont mono(QStringLiteral("monospace"));
    mono.setStyleHint(QFont::Monospace);
    _value->setFont(mono);
    _value->setMinimumHeight(160);
    layout->addWidget(_value, 1);
    _error = new QLabel(this);
    _error->setObjectName(QStringLiteral("preferenceError"));
    _error->setTextFormat(Qt::PlainText);
    _error->setWordWrap(true);
    _error->setStyleSheet(QStringLiteral("QLabel { color: #F53F3F; background: rgba(245, 63, 63, 24);"
                                         " border-radius: 6px; padding: 6px; }"));
    _error->hide();
    layout->addWidget(_error);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    _cancel = new QPushButton(t.cancel(), this);
    _saveButton = new QPushButton(t.save(), this);
    _saveButton->setDefault(true);
    buttons->addWidget(_cancel);
    buttons->addWidget(_saveButton);
    layout->addLayout(buttons);

    connect(_cancel, &QPushButton::clicked, this, [this] { closeSheet(this); });
    connect(_saveButton, &QPushButton::clicked, this, &PreferenceEditDialog::_trySave);
}

QString PreferenceEditDialog::errorText() const
{
    // isHidden reports only the label's own hide(), not whether its parent is on screen, so the
    // text is also returned for a dialog that has not been shown yet.
    return _error->isHidden() ? QString() : _error->text();
}

std::optional<PreferenceEditResult> PreferenceEditDialog::resultOf(const QVariant& closedWith)
{
    const QStringList pair = closedWith.toStringList();
    // A sheet closed without a value gives an empty list here, which is how a cancel becomes "no
    // result".
    if (pair.size() != 2)
        return std::nullopt;
    // The value travelled as text inside the QVariant, so it is parsed again.
    const auto value = json::tryParse(pair[1].toUtf8());
    if (!value || !value->is_object())
        return std::nullopt;
    return PreferenceEditResult{pair[0], *value};
}

void PreferenceEditDialog::_trySave()
{
    auto checked = checkPreferenceEdit(_key->text(), _value->toPlainText(), _listedKeys, l10n::AppL10n::of());
    if (const auto* error = std::get_if<QString>(&checked)) {
        _error->setText(*error);
        _error->show();
        return;
    }
    const auto& result = std::get<PreferenceEditResult>(checked);
    // The key goes first and the compact JSON second, as resultOf reads them. The key is the
    // trimmed one from the check, not the field's raw text.
    closeSheet(this, QStringList{result.key, QString::fromStdString(result.value.dump())});
}

}  // namespace client
