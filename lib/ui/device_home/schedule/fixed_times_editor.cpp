/*
 * Shows a list of "HH:MM" start times as removable chips, or a dashed box while the list is empty.
 * The list is stored and the chips are built in setTimes; a chip's Delete and the picker only emit
 * timesChanged with an altered copy. The view therefore stays as it was until the owner passes the
 * new list back through setTimes. The dashed box and the add button both lead to openPicker.
 */
#include "ui/device_home/schedule/fixed_times_editor.h"

#include "base/l10n/gen/app_l10n.h"
#include "ui/components/flow_layout.h"
#include "ui/components/glyph_icon.h"
#include "ui/components/column_picker.h"
#include "ui/device_home/schedule/schedule_rows.h"
#include "view_models/schedule_form_values.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace client {
namespace {

// Row i holds the number i, so openPicker can read a row index as an hour or minute: a count of 24
// gives "00" to "23".
QStringList twoDigitRange(int count)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out.append(QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')));
    return out;
}

}  // namespace

DashedBox::DashedBox(const QString& text, const QColor& color, QWidget* parent)
    : QWidget(parent), _text(text), _color(color)
{
    setMinimumHeight(44);
    setCursor(Qt::PointingHandCursor);
}

void DashedBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(_color, 1, Qt::DashLine);
    p.setPen(pen);
    // A pen 1 wide is centred on its path, so the half-pixel inset keeps the whole stroke inside
    // the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    p.drawText(rect(), Qt::AlignCenter, _text);
}

void DashedBox::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    // The pointer may have left the box since the press; letting go outside it counts as no click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
}

FixedTimesEditor::FixedTimesEditor(QWidget* parent)
    : QWidget(parent),
      _empty(new DashedBox(l10n::AppL10n::of().schedulePleaseAddTime(), schedule_look::kInactiveText, this)),
      _chips(new QWidget(this)), _flow(new FlowLayout(_chips)), _add(new QToolButton)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->addWidget(_empty);
    layout->addWidget(_chips);
    _add->setText(QStringLiteral("+"));
    _add->setFixedSize(28, 28);
    _add->setStyleSheet(QStringLiteral("QToolButton { background: %1; color: white; border-radius: 14px; }")
                            .arg(schedule_look::brand().name()));
    connect(_empty, &DashedBox::clicked, this, &FixedTimesEditor::openPicker);
    connect(_add, &QToolButton::clicked, this, &FixedTimesEditor::openPicker);
    // Beyond setting the first visibility, this puts _add into the flow layout, which gives the
    // button its parent.
    setTimes({});
}

void FixedTimesEditor::setTimes(const QList<QString>& times)
{
    _times = times;
    // Empties the layout but keeps _add for reuse. A chip's own Delete click can lead here through
    // the owner, so the chips go by deleteLater: deleting one at once would destroy the button
    // while its signal is still running.
    while (QLayoutItem* item = _flow->takeAt(0)) {
        if (item->widget() && item->widget() != _add) {
            item->widget()->hide();
            item->widget()->deleteLater();
        }
        delete item;
    }
    for (int i = 0; i < times.size(); ++i) {
        auto* chip = new QFrame(_chips);
        chip->setObjectName(QStringLiteral("timeChip"));
        chip->setStyleSheet(QStringLiteral("#timeChip { background: %1; border-radius: 12px; } QLabel { color: white; }")
                                .arg(schedule_look::brand().name()));
        auto* row = new QHBoxLayout(chip);
        row->setContentsMargins(10, 2, 4, 2);
        auto* label = new QLabel(times.at(i), chip);
        label->setTextFormat(Qt::PlainText);
        row->addWidget(label);
        auto* remove = new QToolButton(chip);
        remove->setObjectName(QStringLiteral("timeChipDelete"));
        remove->setIcon(glyphIcon(Glyph::close, 12, Qt::white));
        remove->setToolTip(l10n::AppL10n::of().scheduleDelete());
        remove->setAutoRaise(true);
        row->addWidget(remove);
        connect(remove, &QToolButton::clicked, this, [this, i] {
            // Index i fits because each setTimes makes new chips for the new list. With 08:00,
            // 12:00 and 18:00, the Delete of chip 1 reports 08:00 and 18:00.
            QList<QString> next = _times;
            if (i < next.size())
                next.removeAt(i);
            Q_EMIT timesChanged(next);
        });
        _flow->addWidget(chip);
    }
    _flow->addWidget(_add);
    _add->setVisible(times.size() < kMaxFixedTimes);
    _empty->setVisible(times.isEmpty());
    _chips->setVisible(!times.isEmpty());
    _chips->updateGeometry();
}

QList<QToolButton*> FixedTimesEditor::chipDeleteButtons() const
{
    QList<QToolButton*> out;
    for (QToolButton* b : _chips->findChildren<QToolButton*>(QStringLiteral("timeChipDelete"))) {
        // Replaced chips are hidden at once but remain children until their deferred deletion, so
        // findChildren still returns their buttons.
        if (!b->parentWidget()->isHidden())
            out.append(b);
    }
    return out;
}

void FixedTimesEditor::openPicker()
{
    showColumnPicker(this, l10n::AppL10n::of().scheduleFixedTime(), {twoDigitRange(24), twoDigitRange(60)}, {0, 0},
                     [self = QPointer<FixedTimesEditor>(this)](const QList<int>& rows) {
                         // The QPointer reads null if the editor was destroyed while the picker
                         // was open.
                         if (!self)
                             return true;
                         if (rows.size() != 2 || rows.at(0) < 0 || rows.at(0) > 23 || rows.at(1) < 0 || rows.at(1) > 59)
                             return false;
                         // Rows 7 and 5 become "07:05".
                         const QString time = QStringLiteral("%1:%2")
                                                  .arg(rows.at(0), 2, 10, QLatin1Char('0'))
                                                  .arg(rows.at(1), 2, 10, QLatin1Char('0'));
                         Q_EMIT self->timesChanged(addFixedTime(self->_times, time));
                         return true;
                     });
}

}  // namespace client
