/*
 * Builds a calendar limited to the span of a shot list and hands the chosen day to a callback. The
 * list has to be ascending, because its first and last entries set the range. Confirm closes the
 * popup and then runs the callback; Cancel only closes.
 */
#include "ui/device_home/pictures/shot_date_picker.h"

#include "base/l10n/gen/app_l10n.h"
#include "ui/components/modal_overlay.h"
#include "ui/components/popup_wrap.h"

#include <QCalendarWidget>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextCharFormat>
#include <QVBoxLayout>

#include <algorithm>

namespace client {
namespace {

QDate dayOf(qint64 ms)
{
    // Local time, as in daysWithShots, so that the range and the inked days agree on where a day
    // begins.
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime).date();
}

}  // namespace

ShotDatePicker::ShotDatePicker(const ShotTimes& shots, QDate initial, OnPicked onPicked, QWidget* parent)
    : QWidget(parent)
{
    setAutoFillBackground(true);
    const auto& texts = l10n::AppL10n::of();
    auto* layout = new QVBoxLayout(this);
    auto* header = new QHBoxLayout;
    auto* cancel = new QPushButton(texts.cancel(), this);
    auto* title = new QLabel(texts.historySelectDate(), this);
    title->setTextFormat(Qt::PlainText);
    title->setAlignment(Qt::AlignCenter);
    _confirm = new QPushButton(texts.confirm(), this);
    header->addWidget(cancel);
    header->addWidget(title, 1);
    header->addWidget(_confirm);
    layout->addLayout(header);

    _calendar = new QCalendarWidget(this);
    _calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    const QDate first = shots.empty() ? fallbackFirst() : dayOf(shots.front());
    const QDate last = shots.empty() ? fallbackLast() : dayOf(shots.back());
    _calendar->setDateRange(first, last);
    // Grey by default; the days that hold a shot get the normal ink back.
    QTextCharFormat grey;
    grey.setForeground(QColor(0x9E, 0x9E, 0x9E));
    for (int weekday = Qt::Monday; weekday <= Qt::Sunday; ++weekday)
        _calendar->setWeekdayTextFormat(static_cast<Qt::DayOfWeek>(weekday), grey);
    QTextCharFormat ink;
    ink.setForeground(palette().color(QPalette::Text));
    // A date's format takes precedence over its weekday's, so these days lose the grey set above.
    for (const QDate day : daysWithShots(shots))
        _calendar->setDateTextFormat(day, ink);
    // With shots from 3 to 9 March, an initial day of 12 March becomes 9 March. An invalid date
    // compares below the valid ones and becomes the first day. The clamp needs first <= last,
    // which the ascending list gives.
    _calendar->setSelectedDate(std::clamp(initial, first, last));
    layout->addWidget(_calendar);

    connect(cancel, &QPushButton::clicked, this, [this] { closePopup(this); });
    connect(_confirm, &QPushButton::clicked, this, [this, onPicked = std::move(onPicked)] {
        // Read before closing, since the calendar may go away with the popup.
        const QDate day = _calendar->selectedDate();
        const OnPicked picked = onPicked;  // closing may take the lambda with it
        closePopup(this);
        if (day.isValid())
            picked(day);
    });
}

bool ShotDatePicker::isGreyed(QDate day) const
{
    // Only days with shots were given a date format with a foreground; other days return an empty
    // format and show the weekday grey.
    return !_calendar->dateTextFormat(day).hasProperty(QTextFormat::ForegroundBrush);
}

ShotDatePicker* showShotDatePicker(QWidget* anchor, const ShotTimes& shots, QDate initial,
                                   ShotDatePicker::OnPicked onPicked)
{
    auto* picker = new ShotDatePicker(shots, initial, std::move(onPicked));
    showBottomSheet(anchor, picker);
    return picker;
}

}  // namespace client
