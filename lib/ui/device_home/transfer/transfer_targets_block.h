#pragma once

// The part both dialogs open with: "Select Target" (the All toggle and one tag per
// target of the list the dialog opened with) and "Time range" with its calendar.

#include "base/clock.h"
#include "ui/device_home/transfer/transfer_values.h"

#include <QList>
#include <QWidget>

#include <optional>

namespace client {

class AllToggle;
class RangeField;
class SelectableTag;

class TransferTargetsBlock final : public QWidget {
    Q_OBJECT
public:
    // `calendarWidth`: the width of the dialog's pop-up, which the calendar takes.
    TransferTargetsBlock(QStringList targetIds, Clock& clock, qreal calendarWidth, QWidget* parent = nullptr);

    [[nodiscard]] const TargetSelection& selection() const { return _selection; }
    [[nodiscard]] const std::optional<DayRange>& range() const { return _range; }

    [[nodiscard]] AllToggle* allToggle() const { return _all; }
    [[nodiscard]] const QList<SelectableTag*>& tags() const { return _tags; }
    [[nodiscard]] RangeField* rangeField() const { return _rangeField; }

    // What the calendar's confirmation does.
    void setRange(const DayRange& range);

private:
    void _refresh();

    TargetSelection _selection;
    std::optional<DayRange> _range;
    Clock& _clock;
    qreal _calendarWidth;
    AllToggle* _all;
    QList<SelectableTag*> _tags;
    RangeField* _rangeField;
};

// A bold section heading.
[[nodiscard]] QWidget* sectionHeading(const QString& text, QWidget* parent);

}  // namespace client
