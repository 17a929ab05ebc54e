/*
 * Checks and shows one number of seconds. The free functions hold the rules for the text:
 * measureInputError picks the message and parseMeasureInput gives the number to send. The widget
 * adds the moment of display through _checking, which an edit or validate() raises and reset()
 * lowers, and _showMessage turns flag and text into a visible or hidden label.
 */
#include "ui/device_home/measurement/measure_number_input.h"

#include "base/l10n/gen/app_l10n.h"
#include "base/l10n/language_follower.h"
#include "ui/components/max_value_input_filter.h"
#include "ui/device_home/schedule/schedule_rows.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace client {

std::optional<QString> measureInputError(const QString& text)
{
    const l10n::AppL10n& t = l10n::AppL10n::of();
    if (text.isEmpty())
        return t.measureEnterValidValue();
    bool ok = false;
    // Unreadable and out-of-range texts share one message: 0 and 3601 are refused, 1 and 3600
    // pass.
    const qlonglong value = text.toLongLong(&ok);
    if (!ok || value < 1 || value > kMeasureInputMax)
        return t.measureValueRange();
    return std::nullopt;
}

// Checks no range: "0" gives 0 and only a text that is no int, such as an empty one, gives the
// fallback. Callers that need the range must validate first.
int parseMeasureInput(const QString& text, int fallback)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? value : fallback;
}

MeasureNumberInput::MeasureNumberInput(l10n::Text label, const QString& text, QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto* name = new QLabel(this);
    l10n::liveText(name, &QLabel::setText, label);
    name->setTextFormat(Qt::PlainText);
    layout->addWidget(name);

    auto* row = new QHBoxLayout;
    _field = new QLineEdit(this);
    l10n::liveText(_field, &QLineEdit::setPlaceholderText, &l10n::AppL10n::measureInputHint);
    _field->setInputMethodHints(Qt::ImhDigitsOnly);
    installMaxValueInputFilter(_field, kMeasureInputMax);
    setUnfilteredText(_field, text);
    row->addWidget(_field, 1);
    auto* unit = new QLabel(this);
    l10n::liveText(unit, &QLabel::setText, &l10n::AppL10n::scheduleSeconds);
    unit->setTextFormat(Qt::PlainText);
    unit->setStyleSheet(QStringLiteral("color: %1;").arg(schedule_look::kSecondaryText.name()));
    row->addWidget(unit);
    layout->addLayout(row);

    _message = new QLabel(this);
    _message->setTextFormat(Qt::PlainText);
    _message->setStyleSheet(QStringLiteral("color: %1;").arg(schedule_look::kError.name()));
    _message->hide();
    layout->addWidget(_message);

    // textEdited fires for the user's typing only, not for setText, so a text set by code raises
    // no message.
    connect(_field, &QLineEdit::textEdited, this, [this] {
        _checking = true;
        _showMessage();
    });
}

QString MeasureNumberInput::text() const
{
    return _field->text();
}

QString MeasureNumberInput::message() const
{
    // isHidden looks at the label's own flag. isVisible would also be false while a parent is
    // hidden and would lose a message that is set.
    return _message->isHidden() ? QString() : _message->text();
}

bool MeasureNumberInput::validate()
{
    _checking = true;
    _showMessage();
    return !measureInputError(text());
}

void MeasureNumberInput::reset()
{
    _checking = false;
    _message->clear();
    _message->hide();
}

void MeasureNumberInput::_showMessage()
{
    const std::optional<QString> error = _checking ? measureInputError(text()) : std::nullopt;
    _message->setText(error.value_or(QString()));
    _message->setVisible(error.has_value());
}

}  // namespace client
