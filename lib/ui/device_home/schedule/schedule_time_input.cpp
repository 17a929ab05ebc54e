/*
 * Lays out a labelled time field with a hidden message line and keeps the last accepted value
 * beside the text shown. Typing updates that value and is then announced; setValue compares
 * against it before touching the field.
 */
#include "ui/device_home/schedule/schedule_time_input.h"

#include "base/l10n/gen/app_l10n.h"
#include "ui/device_home/schedule/schedule_rows.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace client {

ScheduleTimeInput::ScheduleTimeInput(const QString& label, const QString& value, QWidget* parent)
    : QWidget(parent), _value(value), _edit(new QLineEdit(value, this)), _error(new QLabel(this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 2, 0, 2);
    column->setSpacing(2);
    auto* row = new QHBoxLayout;
    auto* name = new QLabel(label, this);
    name->setTextFormat(Qt::PlainText);
    name->setFixedWidth(88);
    row->addWidget(name);
    _edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    _edit->setPlaceholderText(l10n::AppL10n::of().scheduleTimeHint());
    _edit->setInputMethodHints(Qt::ImhPreferNumbers | Qt::ImhTime);
    row->addWidget(_edit, 1);
    column->addLayout(row);
    _error->setTextFormat(Qt::PlainText);
    _error->setStyleSheet(QStringLiteral("color: %1;").arg(schedule_look::kError.name()));
    _error->hide();
    column->addWidget(_error);
    // textEdited fires for typing but not for setText, so setValue causes no edited signal. The
    // value is stored before emitting, so a listener that passes the same text back to setValue
    // returns at once.
    connect(_edit, &QLineEdit::textEdited, this, [this](const QString& text) {
        _value = text;
        Q_EMIT edited(text);
    });
}

QString ScheduleTimeInput::text() const
{
    return _edit->text();
}

void ScheduleTimeInput::setValue(const QString& value)
{
    if (value == _value)
        return;
    _value = value;
    // Equal text is left alone because setText would move the cursor and drop the undo history.
    if (_edit->text() != value) {
        _edit->setText(value);
        _edit->setCursorPosition(static_cast<int>(value.size()));
    }
}

void ScheduleTimeInput::setError(const QString& message)
{
    _error->setText(message);
    _error->setVisible(!message.isEmpty());
}

QString ScheduleTimeInput::error() const
{
    return _error->text();
}

}  // namespace client
