/*
 * Row widgets for the schedule form: a box that switches between stacked and side by side, a row
 * that opens a picker, and a number field with an error line. They hold no plan themselves. The
 * owner pushes values in through setters, and the user's input comes back as the signals chosen
 * and edited. Setting a value from code doesn't emit them, so the owner can refresh the rows
 * without setting off its own handlers.
 */
#include "ui/device_home/schedule/schedule_rows.h"

#include "ui/components/glyph_icon.h"
#include "ui/components/max_value_input_filter.h"
#include "ui/components/column_picker.h"
#include "ui/theme/theme_applier.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QVBoxLayout>

namespace client {

// Read from the active theme at each call. A style sheet built with it keeps the old colour until
// it is built again.
QColor schedule_look::brand()
{
    return app::activeTheme().primary;
}

namespace {

QString colorCss(const QColor& color)
{
    return color.name(QColor::HexRgb);
}

// Plain text format makes the label show characters such as < as they are; QLabel's default would
// guess whether the text is markup.
QLabel* plainLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QLabel* liveLabel(l10n::Text text, QWidget* parent)
{
    auto* label = plainLabel(QString(), parent);
    l10n::liveText(label, &QLabel::setText, text);
    return label;
}

}  // namespace

ResponsiveBox::ResponsiveBox(int threshold, QWidget* first, int firstStretch, QWidget* second, int secondStretch,
                             QWidget* parent)
    : QWidget(parent), _threshold(threshold), _layout(new QBoxLayout(QBoxLayout::TopToBottom, this))
{
    _layout->setContentsMargins(0, 0, 0, 0);
    _layout->addWidget(first, firstStretch);
    _layout->addWidget(second, secondStretch);
}

// The threshold belongs to the wide form: with 400, a width of 400 is side by side and 399 is
// stacked. The direction is set only on a change, so ordinary resizing doesn't invalidate the
// layout again.
void ResponsiveBox::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const auto direction = width() >= _threshold ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (_layout->direction() != direction)
        _layout->setDirection(direction);
}

ChoiceRow::ChoiceRow(l10n::Text label, QWidget* parent)
    : QWidget(parent), _label(label), _value(plainLabel(QString(), this)), _arrow(new QLabel(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 6, 0, 6);
    layout->addWidget(liveLabel(label, this), 1);
    _value->setMaximumWidth(150);
    _value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(_value);
    _arrow->setPixmap(glyphPixmap(Glyph::chevronRight, 16, schedule_look::kSecondaryText));
    layout->addWidget(_arrow);
    setCursor(Qt::PointingHandCursor);
}

// Replaces options, choice and active state together. A current outside the list, such as -1 or
// any index into an empty list, shows no text.
void ChoiceRow::setOptions(const QStringList& options, int current, bool active)
{
    _options = options;
    _current = current;
    _active = active;
    const QString text = current >= 0 && current < options.size() ? options.at(current) : QString();
    // Cut to 150 pixels, the label's maximum width. The full text goes into the tooltip, from
    // which valueText() reads it back, so the tooltip must stay unshortened.
    _value->setText(QFontMetrics(_value->font()).elidedText(text, Qt::ElideRight, 150));
    _value->setToolTip(text);
    _value->setStyleSheet(QStringLiteral("color: %1;")
                              .arg(colorCss(active ? schedule_look::brand() : schedule_look::kInactiveText)));
    _arrow->setVisible(active);
    setCursor(active ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

QString ChoiceRow::valueText() const
{
    return _value->toolTip();
}

void ChoiceRow::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    // Acts on release inside the row, so dragging off before letting go cancels the click.
    if (!_active || event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
        return;
    const int count = static_cast<int>(_options.size());
    const QPointer<ChoiceRow> self(this);
    // With no current choice the picker opens on row 0. The choice is only announced, not stored:
    // the row shows it once the owner calls setOptions(). The guarded pointer covers a row deleted
    // while the picker is open, and the range test uses the count from when it opened.
    showColumnPicker(this, (l10n::AppL10n::of().*_label)(), {_options}, {_current >= 0 ? _current : 0}, [self, count](const QList<int>& rows) {
        if (self && !rows.isEmpty() && rows.first() >= 0 && rows.first() < count)
            Q_EMIT self->chosen(rows.first());
        return true;
    });
}

// Compact gives the label the spare width beside a 72 pixel field and ignores unit. Labelled fixes
// the label, lets the field grow and adds the unit if one is given.
ScheduleNumberInput::ScheduleNumberInput(Kind kind, l10n::Text label, int max, l10n::Text unit, QWidget* parent)
    : QWidget(parent), _kind(kind), _label(liveLabel(label, this)), _edit(new QLineEdit(this)),
      _error(plainLabel(QString(), this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(2);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    installMaxValueInputFilter(_edit, max);
    _edit->setInputMethodHints(Qt::ImhDigitsOnly);
    if (kind == Kind::compact) {
        row->addWidget(_label, 1);
        _edit->setFixedSize(72, 32);
        _edit->setAlignment(Qt::AlignCenter);
        _edit->setStyleSheet(QStringLiteral("QLineEdit { background: %1; border: 1px solid transparent; border-radius: 4px; }"
                                            "QLineEdit:focus { border-color: %2; }")
                                 .arg(colorCss(schedule_look::kFieldFill), colorCss(schedule_look::brand())));
        row->addWidget(_edit);
        _error->setAlignment(Qt::AlignRight);
    } else {
        _label->setFixedWidth(150);
        row->addWidget(_label);
        _edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row->addWidget(_edit, 1);
        if (unit)
            row->addWidget(liveLabel(unit, this));
    }
    column->addLayout(row);
    _error->setStyleSheet(QStringLiteral("color: %1;").arg(colorCss(schedule_look::kError)));
    _error->hide();
    column->addWidget(_error);
    // textEdited fires for the user's typing but not for text set by code, so setText() doesn't
    // echo back as edited.
    connect(_edit, &QLineEdit::textEdited, this, &ScheduleNumberInput::edited);
}

QString ScheduleNumberInput::text() const
{
    return _edit->text();
}

void ScheduleNumberInput::setText(const QString& text)
{
    // Leaves an equal text alone, since setting it again would move the cursor while the user
    // types.
    if (_edit->text() != text)
        setUnfilteredText(_edit, text);
}

void ScheduleNumberInput::setError(const QString& message)
{
    _error->setText(message);
    // An empty message hides the line, so a field without an error takes no height for it.
    _error->setVisible(!message.isEmpty());
}

QString ScheduleNumberInput::error() const
{
    return _error->text();
}

void ScheduleNumberInput::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // At 340 pixels the label gets 150, at 339 it gets 128, which leaves the field more room in a
    // narrow form. The compact label has no fixed width to adjust.
    if (_kind == Kind::labelled)
        _label->setFixedWidth(width() >= 340 ? 150 : 128);
}

}  // namespace client
