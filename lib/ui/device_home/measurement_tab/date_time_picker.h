#pragma once

// A centre pop-up that picks a day (1 January 2020 up to `latest`'s day) and an hour
// and minute; Confirm hands the local date-time with seconds zero to `onPicked`,
// Cancel or the close icon picks nothing. An initial day past `latest` shows as
// `latest`'s day.

#include <QDateTime>

#include <functional>

class QCalendarWidget;
class QTimeEdit;

namespace client {

class PopupWrap;

struct DateTimePicker {
    PopupWrap* popup;
    QCalendarWidget* calendar;
    QTimeEdit* time;
};

DateTimePicker pickDateTime(QWidget* anchor, const QString& title, const QDateTime& initial,
                            const QDateTime& latest, std::function<void(const QDateTime&)> onPicked);

}  // namespace client
