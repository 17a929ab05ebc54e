#pragma once

// The editor of the custom time windows: one card per window (its number, Delete,
// start and end, the "Next day" badge, weekday tags) and Add under them. It shows
// the list it is given and reports each change as a whole new list; the owner
// stores it and gives it back.

#include "model/schedule_time_rules.h"

#include <QList>
#include <QWidget>

class QAbstractButton;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace client {

class ScheduleTimeInput;

class CustomWindowsEditor final : public QWidget {
    Q_OBJECT
public:
    explicit CustomWindowsEditor(QWidget* parent = nullptr);

    void setWindows(const QList<WindowDraft>& windows);
    [[nodiscard]] const QList<WindowDraft>& windows() const { return _windows; }

    // Shows the time fields' messages (`show`) or clears them; true when every time
    // is valid.
    bool showErrors(bool show);

    [[nodiscard]] QPushButton* addButton() const { return _add; }
    [[nodiscard]] int cardCount() const { return static_cast<int>(_cards.size()); }
    [[nodiscard]] QToolButton* deleteButton(int window) const;
    [[nodiscard]] ScheduleTimeInput* startInput(int window) const;
    [[nodiscard]] ScheduleTimeInput* stopInput(int window) const;
    [[nodiscard]] QLabel* nextDayBadge(int window) const;
    // The tag of weekday 0 (Monday) … 6 (Sunday).
    [[nodiscard]] QAbstractButton* weekdayTag(int window, int weekday) const;

Q_SIGNALS:
    // A new list; `timeEdited` when the user typed in a time field.
    void windowsChanged(const QList<WindowDraft>& windows, bool timeEdited);

private:
    struct Card {
        QWidget* frame;
        QLabel* header;
        QToolButton* remove;
        ScheduleTimeInput* start;
        ScheduleTimeInput* stop;
        QLabel* nextDay;
        QList<QAbstractButton*> tags;
    };

    void _rebuild();
    void _update(int index);
    Card _makeCard(int index);
    void _replace(int index, const WindowDraft& window, bool timeEdited);
    void _toggleDay(int index, int weekday, bool selected);

    QList<WindowDraft> _windows;
    QList<Card> _cards;
    QVBoxLayout* _cardsLayout;
    QPushButton* _add;
};

}  // namespace client
