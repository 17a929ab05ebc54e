/*
 * Shows one card for each time window and reports every edit as a complete new list. Handlers copy
 * _windows, change the copy and emit windowsChanged; _windows itself changes only in setWindows,
 * so an edit takes hold only when the receiver hands the list back. setWindows then rebuilds the
 * cards if their number differs and refreshes each one. Card i stands for window i throughout, and
 * the flag sent with the signal tells typed time text from other edits.
 */
#include "ui/device_home/schedule/custom_windows_editor.h"

#include "base/l10n/gen/app_l10n.h"
#include "base/l10n/uikit_resources.h"
#include "ui/components/glyph_icon.h"
#include "ui/device_home/schedule/schedule_rows.h"
#include "ui/device_home/schedule/schedule_time_input.h"
#include "view_models/schedule_form_values.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace client {
namespace {

constexpr int kCardMargin = 10;
constexpr int kTimesSideBySideFromCardWidth = 500;

}  // namespace

CustomWindowsEditor::CustomWindowsEditor(QWidget* parent)
    : QWidget(parent), _cardsLayout(new QVBoxLayout), _add(new QPushButton(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _cardsLayout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(_cardsLayout);
    _add->setText(QStringLiteral("+ ") + l10n::AppL10n::of().scheduleAdd());
    _add->setFlat(true);
    _add->setStyleSheet(QStringLiteral("color: %1;").arg(schedule_look::brand().name()));
    layout->addWidget(_add, 0, Qt::AlignLeft);
    connect(_add, &QPushButton::clicked, this, [this] {
        // The same limit that disables the button in setWindows, so no list longer than
        // kMaxCustomWindows is emitted from here.
        if (_windows.size() >= kMaxCustomWindows)
            return;
        QList<WindowDraft> next = _windows;
        next.append(defaultWindowDraft());
        Q_EMIT windowsChanged(next, false);
    });
}

void CustomWindowsEditor::setWindows(const QList<WindowDraft>& windows)
{
    const bool sameCount = windows.size() == _windows.size();
    // Stored before _rebuild, since _makeCard reads the start and stop texts from _windows.
    _windows = windows;
    // With an equal count the cards are kept and only refilled, so typing a time does not destroy
    // the input being typed in.
    if (!sameCount || _cards.size() != _windows.size())
        _rebuild();
    for (int i = 0; i < _cards.size(); ++i)
        _update(i);
    _add->setEnabled(_windows.size() < kMaxCustomWindows);
}

bool CustomWindowsEditor::showErrors(bool show)
{
    const QString message = l10n::AppL10n::of().scheduleTimeFormatError();
    // The result covers all windows whether or not errors are shown, and the loop does not stop at
    // the first bad time, so each input gets its message set or cleared. An empty list counts as
    // valid.
    bool valid = true;
    for (int i = 0; i < _cards.size(); ++i) {
        // Checks the stored drafts, not the text in the inputs, so an edit counts only after it
        // has come back through setWindows.
        const bool startValid = isValidTime(_windows.at(i).start);
        const bool stopValid = isValidTime(_windows.at(i).stop);
        valid = valid && startValid && stopValid;
        _cards.at(i).start->setError(show && !startValid ? message : QString());
        _cards.at(i).stop->setError(show && !stopValid ? message : QString());
    }
    return valid;
}

QToolButton* CustomWindowsEditor::deleteButton(int window) const
{
    return _cards.at(window).remove;
}

ScheduleTimeInput* CustomWindowsEditor::startInput(int window) const
{
    return _cards.at(window).start;
}

ScheduleTimeInput* CustomWindowsEditor::stopInput(int window) const
{
    return _cards.at(window).stop;
}

QLabel* CustomWindowsEditor::nextDayBadge(int window) const
{
    return _cards.at(window).nextDay;
}

// weekday runs from 0 to 6 in the order of weekdayKeys(), and window has to be the index of an
// existing card.
QAbstractButton* CustomWindowsEditor::weekdayTag(int window, int weekday) const
{
    return _cards.at(window).tags.at(weekday);
}

void CustomWindowsEditor::_rebuild()
{
    for (const Card& card : _cards) {
        // A rebuild can start inside a click on a button of one of these cards: delete emits, and
        // the receiver may call setWindows at once. deleteLater lets that button outlive its own
        // signal, and hiding keeps the old card off the screen until then.
        card.frame->hide();
        card.frame->deleteLater();
    }
    _cards.clear();
    for (int i = 0; i < _windows.size(); ++i) {
        Card card = _makeCard(i);
        _cardsLayout->addWidget(card.frame);
        _cards.append(card);
    }
}

CustomWindowsEditor::Card CustomWindowsEditor::_makeCard(int index)
{
    const l10n::AppL10n& t = l10n::AppL10n::of();
    Card card{};
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("windowCard"));
    frame->setStyleSheet(QStringLiteral("#windowCard { background: %1; border-radius: 8px; }")
                             .arg(schedule_look::kFieldFill.name()));
    card.frame = frame;
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(kCardMargin, kCardMargin, kCardMargin, kCardMargin);

    auto* headerRow = new QHBoxLayout;
    card.header = new QLabel(frame);
    card.header->setTextFormat(Qt::PlainText);
    headerRow->addWidget(card.header, 1);
    card.remove = new QToolButton(frame);
    card.remove->setIcon(glyphIcon(Glyph::close, 16, schedule_look::kError));
    card.remove->setToolTip(t.scheduleDelete());
    card.remove->setAutoRaise(true);
    headerRow->addWidget(card.remove);
    layout->addLayout(headerRow);

    card.start = new ScheduleTimeInput(t.scheduleStartTime(), _windows.at(index).start, frame);
    card.stop = new ScheduleTimeInput(t.scheduleEndTime(), _windows.at(index).stop, frame);
    // The box lies inside the card's margins, so a card width of 500 means 500 - 2 × 10 = 480 for
    // the box.
    layout->addWidget(new ResponsiveBox(kTimesSideBySideFromCardWidth - 2 * kCardMargin, card.start, 1, card.stop, 1, frame));
    card.nextDay = new QLabel(t.scheduleNextDay(), frame);
    card.nextDay->setStyleSheet(QStringLiteral("color: white; background: %1; border-radius: 9px; padding: 1px 8px;")
                                    .arg(schedule_look::kWarning.name()));
    layout->addWidget(card.nextDay, 0, Qt::AlignLeft);

    auto* tags = new QHBoxLayout;
    for (int day = 0; day < 7; ++day) {
        // The name lookup counts weekdays from 1, while the tags and weekdayKeys() count from 0.
        auto* tag = new QPushButton(l10n::IntlResourceDelegate::weekdayShort(day + 1), frame);
        tag->setCheckable(true);
        tag->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid %1; border-radius: 4px; padding: 2px 6px; }"
                                          "QPushButton:checked { background: %1; color: white; }")
                               .arg(schedule_look::brand().name()));
        // Listens to clicked and not to toggled, because setChecked in _update emits toggled and
        // would send a refill back as an edit.
        connect(tag, &QPushButton::clicked, this, [this, frame, day](bool checked) {
            for (int i = 0; i < _cards.size(); ++i) {
                if (_cards.at(i).frame == frame)
                    _toggleDay(i, day, checked);
            }
        });
        card.tags.append(tag);
        tags->addWidget(tag);
    }
    tags->addStretch(1);
    layout->addLayout(tags);

    // Cards are found by frame: their index moves when an earlier one is deleted.
    auto indexOf = [this, frame] {
        for (int i = 0; i < _cards.size(); ++i) {
            if (_cards.at(i).frame == frame)
                return i;
        }
        // Reached for a card that _rebuild has already dropped but that still waits for its
        // deletion; the handlers then do nothing.
        return -1;
    };
    connect(card.remove, &QToolButton::clicked, this, [this, indexOf] {
        const int i = indexOf();
        // One window has to remain, the rule that also disables the button in _update.
        if (i < 0 || _windows.size() <= 1)
            return;
        // Deleting card 1 of 0 to 2 emits a list of two windows; the card itself goes when
        // setWindows sees the new count.
        QList<WindowDraft> next = _windows;
        next.removeAt(i);
        Q_EMIT windowsChanged(next, false);
    });
    connect(card.start, &ScheduleTimeInput::edited, this, [this, indexOf](const QString& text) {
        const int i = indexOf();
        if (i < 0)
            return;
        // The text goes on as typed, even when half finished; showErrors is where it is judged.
        WindowDraft w = _windows.at(i);
        w.start = text;
        _replace(i, w, true);
    });
    connect(card.stop, &ScheduleTimeInput::edited, this, [this, indexOf](const QString& text) {
        const int i = indexOf();
        if (i < 0)
            return;
        WindowDraft w = _windows.at(i);
        w.stop = text;
        _replace(i, w, true);
    });
    return card;
}

// Needs _cards and _windows to be of equal length, which setWindows ensures before it calls this.
void CustomWindowsEditor::_update(int index)
{
    const Card& card = _cards.at(index);
    const WindowDraft& window = _windows.at(index);
    card.header->setText(l10n::AppL10n::of().scheduleAllowedTime(index + 1));
    card.remove->setEnabled(_windows.size() > 1);
    card.start->setValue(window.start);
    card.stop->setValue(window.stop);
    card.nextDay->setVisible(isCrossMidnight(window));
    const QList<QString> days = window.normalizedDays();
    for (int day = 0; day < 7; ++day)
        card.tags.at(day)->setChecked(days.contains(weekdayKeys().at(day)));
}

void CustomWindowsEditor::_replace(int index, const WindowDraft& window, bool timeEdited)
{
    // Writing to the copy detaches it, so _windows keeps the old value until the receiver answers.
    QList<WindowDraft> next = _windows;
    next[index] = window;
    Q_EMIT windowsChanged(next, timeEdited);
}

void CustomWindowsEditor::_toggleDay(int index, int weekday, bool selected)
{
    const QString key = weekdayKeys().at(weekday);
    QList<QString> days = _windows.at(index).normalizedDays();
    // The click has already unchecked the tag, though the window must keep a day. Nothing is
    // emitted, so no refill would follow; _update checks the tag again from the unchanged draft.
    if (!selected && days.size() == 1 && days.contains(key)) {
        _update(index);  // the last day stays
        return;
    }
    if (selected && !days.contains(key))
        days.append(key);
    if (!selected)
        days.removeAll(key);
    // Puts the days in the order of weekdayKeys() whatever the order of clicks: day 4 chosen first
    // and day 0 second gives 0, 4. Repeated keys and keys missing from weekdayKeys() drop out
    // here.
    QList<QString> ordered;
    for (const QString& k : weekdayKeys()) {
        if (days.contains(k))
            ordered.append(k);
    }
    WindowDraft w = _windows.at(index);
    w.days = ordered;
    _replace(index, w, false);
}

}  // namespace client
