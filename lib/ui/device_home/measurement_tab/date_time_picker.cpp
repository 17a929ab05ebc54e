/*
 * Stacks a calendar over an hour-and-minute field, shows both in a pop-up and returns at once with
 * pointers to the widgets; the choice arrives later through `onPicked`. That function is called
 * unchecked, so it must not be empty.
 */
#include "ui/device_home/measurement_tab/date_time_picker.h"

#include "ui/components/popup_wrap.h"

#include <QCalendarWidget>
#include <QPointer>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace client {

DateTimePicker pickDateTime(QWidget* anchor, const QString& title, const QDateTime& initial,
                            const QDateTime& latest, std::function<void(const QDateTime&)> onPicked)
{
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    auto* calendar = new QCalendarWidget(body);
    calendar->setDateRange(QDate(2020, 1, 1), latest.date());
    calendar->setSelectedDate(std::min(initial.date(), latest.date()));
    auto* time = new QTimeEdit(QTime(initial.time().hour(), initial.time().minute()), body);
    time->setDisplayFormat(QStringLiteral("HH:mm"));
    column->addWidget(calendar);
    column->addWidget(time);
    // The action keeps bare pointers to the calendar and the time field. Both are children of
    // `body` and die with it, so this one guard covers all three.
    QPointer<QWidget> guard(body);
    auto* popup = new PopupWrap(title, body, 360, [guard, calendar, time, onPicked = std::move(onPicked)] {
        if (!guard)
            return;
        const QTime at = time->time();
        const QDateTime result(calendar->selectedDate(), QTime(at.hour(), at.minute()));
        // Closing deletes this action with its captures: keep what runs after it.
        const auto picked = onPicked;
        closePopup(guard);
        picked(result);
    });
    showPopup(anchor, popup);
    return {popup, calendar, time};
}

}  // namespace client
