/*
 * Lets the user pick a span of days inside a pop-up and hands it on as a day range. The two dates
 * are the whole state of the calendar: clicks go through the pick method, which changes them, and
 * the cell painting reads them to draw the span. The opening function seeds the calendar and wraps
 * it in a pop-up, whose confirm handler reads both dates back, so nothing reaches the caller until
 * a complete span is confirmed.
 */
#include "ui/device_home/transfer/range_calendar.h"

#include "base/l10n/gen/app_l10n.h"
#include "ui/components/popup_wrap.h"
#include "ui/components/toast.h"
#include "ui/theme/theme_applier.h"

#include <QPainter>
#include <QPointer>

#include <algorithm>

namespace client {

RangeCalendar::RangeCalendar(QDate today, QDate initialFirst, QDate initialLast, QWidget* parent)
    : QCalendarWidget(parent), _first(initialFirst), _last(initialLast)
{
    setObjectName(QStringLiteral("rangeCalendar"));
    setFirstDayOfWeek(Qt::Sunday);
    setGridVisible(false);
    setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    setMinimumDate(today.addDays(-365));
    setMaximumDate(today);
    // The selected date takes the end of the span, or its start while the end is open. It is
    // separate from the span, which only pick changes.
    setSelectedDate(initialLast.isValid() ? initialLast : initialFirst);
    connect(this, &QCalendarWidget::clicked, this, &RangeCalendar::pick);
}

void RangeCalendar::pick(QDate day)
{
    // Days outside the allowed year are dropped here too, because pick is public and can be called
    // without a click.
    if (!day.isValid() || day < minimumDate() || day > maximumDate())
        return;
    // An invalid last day with a valid first one means the span is half open. Clicking the 10th
    // and then the 5th stores 5 to 10; clicking the 10th twice gives a span of one day.
    if (!_first.isValid() || _last.isValid()) {
        _first = day;
        _last = QDate();
    } else if (day < _first) {
        _last = _first;
        _first = day;
    } else {
        _last = day;
    }
    // One click can change the look of many cells, so the whole grid is repainted.
    updateCells();
}

void RangeCalendar::paintCell(QPainter* painter, const QRect& rect, QDate date) const
{
    const bool inSpan = _first.isValid() && (_last.isValid() ? date >= _first && date <= _last : date == _first);
    if (!inSpan) {
        QCalendarWidget::paintCell(painter, rect, date);
        return;
    }
    const QColor brand = app::activeTheme().primary;
    const bool end = date == _first || date == _last;
    // Pen, brush and render hint are put back afterwards, since the calendar goes on to use the
    // same painter.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillRect(rect, QColor(brand.red(), brand.green(), brand.blue(), 40));
    if (end) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(brand);
        const int side = std::min(rect.width(), rect.height()) - 4;
        painter->drawEllipse(QRect(0, 0, side, side).translated(rect.center() - QPoint(side / 2, side / 2)));
    }
    painter->setPen(end ? QColor(Qt::white) : palette().color(QPalette::WindowText));
    painter->drawText(rect, Qt::AlignCenter, QString::number(date.day()));
    painter->restore();
}

void openRangeCalendar(QWidget* anchor, Clock& clock, qreal width, const std::optional<DayRange>& current,
                       std::function<void(DayRange)> onPicked)
{
    const QDate today = clock.now().date();
    const QDate first = current ? current->firstDay() : today.addDays(-6);
    // Both ends count, so going back six days from today gives seven days.
    const QDate last = current ? current->lastDay() : today;
    auto* calendar = new RangeCalendar(today, first, last);
    if (const QWidget* window = anchor ? anchor->window() : nullptr) {
        const int chrome = PopupWrap::kTitleRowHeight + 72;
        calendar->setMinimumHeight(std::max(220, static_cast<int>(window->height() * 0.6) - chrome));
    }
    // The handler holds a guarded pointer, which turns null once the calendar is deleted.
    QPointer<RangeCalendar> guard(calendar);
    auto* popup = new PopupWrap(l10n::AppL10n::of().transferPickRange(), calendar, std::min<qreal>(width, 450),
                                [guard, &clock, onPicked = std::move(onPicked)] {
                                    if (!guard)
                                        return;
                                    if (!guard->first().isValid() || !guard->last().isValid()) {
                                        showToast(guard, l10n::AppL10n::of().transferBadRange(), clock);
                                        return;
                                    }
                                    // The range is copied out before closing, because the calendar
                                    // may not outlive the pop-up.
                                    const DayRange picked = DayRange::ofDays(guard->first(), guard->last());
                                    closePopup(guard);
                                    onPicked(picked);
                                });
    showPopup(anchor, popup);
}

}  // namespace client
