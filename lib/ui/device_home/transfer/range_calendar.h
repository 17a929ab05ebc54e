#pragma once

// A month calendar that picks a span of days: the first click starts a span, the
// second ends it (either order), a third starts again. Weeks start on Sunday.

#include "base/clock.h"
#include "ui/device_home/transfer/transfer_values.h"

#include <QCalendarWidget>

#include <functional>
#include <optional>

namespace client {

class RangeCalendar final : public QCalendarWidget {
    Q_OBJECT
public:
    // Days from `today` − 365 to `today`; `initial` preselected.
    RangeCalendar(QDate today, QDate initialFirst, QDate initialLast, QWidget* parent = nullptr);

    [[nodiscard]] QDate first() const { return _first; }
    // Null while only the first day is picked.
    [[nodiscard]] QDate last() const { return _last; }

    // As a click on `day` does.
    void pick(QDate day);

protected:
    void paintCell(QPainter* painter, const QRect& rect, QDate date) const override;

private:
    QDate _first;
    QDate _last;
};

// Opens the calendar over the window of `anchor`, `width` wide (at most 450) and 60 %
// of the window high, preselected with `current` or else the last seven days. Confirm
// with a whole span hands it to `onPicked` and closes; with one day it shows
// "Please select the correct time range" and stays.
void openRangeCalendar(QWidget* anchor, Clock& clock, qreal width, const std::optional<DayRange>& current,
                       std::function<void(DayRange)> onPicked);

}  // namespace client
