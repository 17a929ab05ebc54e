/*
 * Joins the choice of targets and the time range in one widget that owns both values. Every click
 * first changes the stored selection or range and then refreshes all the controls from it, so the
 * widgets never hold a state of their own that counts. The range stays empty until the calendar
 * confirms one.
 */
#include "ui/device_home/transfer/transfer_targets_block.h"

#include "base/l10n/gen/app_l10n.h"
#include "ui/components/flow_layout.h"
#include "ui/device_home/transfer/range_calendar.h"
#include "ui/device_home/transfer/transfer_widgets.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace client {

QWidget* sectionHeading(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

TransferTargetsBlock::TransferTargetsBlock(QStringList targetIds, Clock& clock, qreal calendarWidth, QWidget* parent)
    : QWidget(parent), _selection(std::move(targetIds)), _clock(clock), _calendarWidth(calendarWidth)
{
    const auto& t = l10n::AppL10n::of();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(sectionHeading(t.transferSelectTarget(), this));

    auto* tagBox = new QWidget(this);
    auto* flow = new FlowLayout(tagBox, 8);
    _all = new AllToggle(tagBox);
    flow->addWidget(_all);
    connect(_all, &QAbstractButton::clicked, this, [this] {
        _selection.toggleAll();
        _refresh();
    });
    // The tags are created selected because the selection also starts with every target in it.
    for (const QString& id : _selection.targetIds()) {
        auto* tag = new SelectableTag(id, true, tagBox);
        flow->addWidget(tag);
        _tags.append(tag);
        // The id is captured by value, as the handler runs long after the loop. The button has
        // already toggled when it reports the click, so checked is the new state.
        connect(tag, &QAbstractButton::clicked, this, [this, id](bool checked) {
            _selection.setSelected(id, checked);
            _refresh();
        });
    }
    layout->addWidget(tagBox);

    layout->addSpacing(6);
    layout->addWidget(sectionHeading(t.transferTimeRange(), this));
    _rangeField = new RangeField(this);
    layout->addWidget(_rangeField);
    connect(_rangeField, &QAbstractButton::clicked, this, [this] {
        // The calendar's answer arrives later, when this block may be gone; the guarded pointer
        // then drops it.
        QPointer<TransferTargetsBlock> self(this);
        openRangeCalendar(this, _clock, _calendarWidth, _range, [self](DayRange picked) {
            if (self)
                self->setRange(picked);
        });
    });
    // Must come last, since the refresh uses the toggle, the tags and the range field.
    _refresh();
}

void TransferTargetsBlock::setRange(const DayRange& range)
{
    _range = range;
    _refresh();
}

void TransferTargetsBlock::_refresh()
{
    _all->setState(_selection.allState());
    for (auto* tag : _tags)
        tag->setSelected(_selection.isSelected(tag->label()));
    _rangeField->setRange(_range);
}

}  // namespace client
