#pragma once

// The day picker of the history panel, in a bottom sheet: one calendar from the day
// of the first shot to the day of the last (a fixed year without shots), days
// without a shot in grey but still selectable, Cancel and Confirm.

#include "ui/device_home/pictures/shot_times.h"

#include <QDate>
#include <QWidget>

#include <functional>

class QCalendarWidget;
class QPushButton;

namespace client {

class ShotDatePicker final : public QWidget {
    Q_OBJECT
public:
    // The range offered when the camera has no shot.
    [[nodiscard]] static QDate fallbackFirst() { return {2025, 6, 1}; }
    [[nodiscard]] static QDate fallbackLast() { return {2026, 6, 1}; }

    using OnPicked = std::function<void(QDate day)>;

    ShotDatePicker(const ShotTimes& shots, QDate initial, OnPicked onPicked, QWidget* parent = nullptr);

    [[nodiscard]] QCalendarWidget* calendar() const { return _calendar; }
    [[nodiscard]] QPushButton* confirmButton() const { return _confirm; }
    // Whether the day is drawn as one without shots.
    [[nodiscard]] bool isGreyed(QDate day) const;

private:
    QCalendarWidget* _calendar;
    QPushButton* _confirm;
};

// Opens the picker over the window of `anchor`; `onPicked` runs on Confirm.
ShotDatePicker* showShotDatePicker(QWidget* anchor, const ShotTimes& shots, QDate initial,
                                   ShotDatePicker::OnPicked onPicked);

}  // namespace client
