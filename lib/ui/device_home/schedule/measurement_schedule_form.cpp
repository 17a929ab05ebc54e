/*
 * Builds the two schedule cards and keeps them in step with one ScheduleFormValues. A control's
 * signal copies _values, alters the copy and passes it to _change, which drops an equal copy and
 * otherwise stores it, redraws through _refresh and emits valuesChanged. _refresh writes the
 * values back into the controls, so the data runs in a circle that the equality test and the
 * signal blockers bring to a stop. Number inputs are registered in _fields by _number, and
 * _refresh and _showErrors walk that list.
 */
#include "ui/device_home/schedule/measurement_schedule_form.h"

#include "base/l10n/gen/app_l10n.h"
#include "base/l10n/language_follower.h"
#include "model/device_capabilities.h"
#include "ui/components/glyph_icon.h"
#include "ui/device_home/schedule/custom_windows_editor.h"
#include "ui/device_home/schedule/fixed_times_editor.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace client {
namespace {

using T = l10n::AppL10n;

// Inner margin of the two cards; their width thresholds count it in.
constexpr int kCardMargin = 12;
// Measured on the outer card, while the row itself lies inside the card's margins.
constexpr int kCatchUpSharedFromCardWidth = 360;

// Same order as presetLabels(): the index a ChoiceRow reports is used directly in this array, so a
// preset added or moved here needs the same change there.
constexpr WindowPreset kPresets[] = {WindowPreset::allDay, WindowPreset::daytime, WindowPreset::night,
                                     WindowPreset::custom};
// Paired by index with triggerLabels() in the same way.
constexpr MeasureScheduleTriggerType kTriggers[] = {MeasureScheduleTriggerType::continuous,
                                                    MeasureScheduleTriggerType::interval,
                                                    MeasureScheduleTriggerType::times};

QStringList presetLabels()
{
    const l10n::AppL10n& t = l10n::AppL10n::of();
    return {t.scheduleAllDay(), t.scheduleDaytime(), t.scheduleNight(), t.scheduleCustomize()};
}

QStringList triggerLabels()
{
    const l10n::AppL10n& t = l10n::AppL10n::of();
    return {t.scheduleContinuous(), t.scheduleIntervalShort(), t.scheduleFixedTimeShort()};
}

// Turns a value into its option index, or -1 when the list lacks it. Inside this template T is the
// element type and hides the AppL10n alias above.
template <typename T, std::size_t N>
int indexIn(const T (&list)[N], T value)
{
    for (std::size_t i = 0; i < N; ++i) {
        if (list[i] == value)
            return static_cast<int>(i);
    }
    return -1;
}

QLabel* plain(l10n::Text text, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    l10n::liveText(label, &QLabel::setText, text);
    return label;
}

// Returns the frame and hands its layout back through `body`, so that the caller can add rows
// under the header.
QFrame* card(Glyph icon, l10n::Text title, QWidget* headerRight, QVBoxLayout*& body, QWidget* parent)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("scheduleCard"));
    frame->setStyleSheet(QStringLiteral("#scheduleCard { background: palette(base); border-radius: 10px; }"));
    body = new QVBoxLayout(frame);
    body->setContentsMargins(kCardMargin, kCardMargin, kCardMargin, kCardMargin);
    auto* header = new QHBoxLayout;
    auto* badge = new QLabel(frame);
    badge->setPixmap(glyphPixmap(icon, 16, Qt::white));
    badge->setFixedSize(24, 24);
    badge->setAlignment(Qt::AlignCenter);
    badge->setStyleSheet(QStringLiteral("background: %1; color: white; border-radius: 12px;")
                             .arg(schedule_look::brand().name()));
    header->addWidget(badge);
    auto* name = plain(title, frame);
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    header->addWidget(name, 1);
    header->addWidget(headerRight);
    // headerRight may come without a parent, as both callers pass it; joining the frame's layout
    // here makes the frame its parent and owner.
    body->addLayout(header);
    return frame;
}

// For a field that no setting hides, so it is checked at each validation.
bool always(const ScheduleFormValues&)
{
    return true;
}

}  // namespace

// _rotatable is declared before _values and so is initialized first; the initial values depend on
// it.
MeasurementScheduleForm::MeasurementScheduleForm(const QString& model, QWidget* parent)
    : QWidget(parent), _rotatable(DeviceSpec::checkRotatable(model)), _values(ScheduleFormValues::initial(_rotatable))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    // Both cards must exist before _refresh first runs, because it writes to the controls of both
    // through plain pointers.
    layout->addWidget(_buildAutoMeasureCard());
    layout->addWidget(_buildSleepCard());
    // The choice rows show their options in the language of the moment.
    l10n::followLanguage(this, [this] { _refresh(); });
}

// Creates a number input and ties it to one string member of the form values through a member
// pointer, so one handler serves all the fields. `onScreen` must agree with the visibility
// _refresh gives the field, or a hidden field would be checked or a visible one skipped.
ScheduleNumberInput* MeasurementScheduleForm::_number(ScheduleNumberInput::Kind kind, l10n::Text label,
                                                      QString ScheduleFormValues::*value, NumberBounds bounds,
                                                      bool (*onScreen)(const ScheduleFormValues&), QWidget* parent)
{
    auto* input = new ScheduleNumberInput(kind, label, bounds.max, &l10n::AppL10n::scheduleSeconds, parent);
    connect(input, &ScheduleNumberInput::edited, this, [this, value](const QString& text) {
        // Text equal to the stored value is no edit, so it does not start the messages.
        if (_values.*value == text)
            return;
        // Set before _change, whose _refresh reads it: the very first edit is then already
        // checked. It stays set from here on, also when another plan is applied.
        _edited = true;
        ScheduleFormValues next = _values;
        next.*value = text;
        _change(next);
    });
    _fields.append(NumberField{input, value, bounds, onScreen});
    return input;
}

QWidget* MeasurementScheduleForm::_buildAutoMeasureCard()
{
    using Kind = ScheduleNumberInput::Kind;

    auto* enableBox = new QWidget;
    auto* enableRow = new QHBoxLayout(enableBox);
    enableRow->setContentsMargins(0, 0, 0, 0);
    enableRow->addWidget(plain(&T::scheduleEnable, enableBox));
    _enable = new QCheckBox(enableBox);
    enableRow->addWidget(_enable);

    QVBoxLayout* body = nullptr;
    QFrame* frame = card(Glyph::clock, &T::scheduleAutomaticMeasurement, enableBox, body, this);

    _windowRow = new ChoiceRow(&T::scheduleMeasurementTime, frame);
    body->addWidget(_windowRow);
    _windows = new CustomWindowsEditor(frame);
    body->addWidget(_windows);
    _triggerRow = new ChoiceRow(&T::scheduleTrigger, frame);
    body->addWidget(_triggerRow);
    _interval = _number(Kind::compact, &T::scheduleIntervalMinutes, &ScheduleFormValues::intervalMinutes,
                        kIntervalMinutesBounds, [](const ScheduleFormValues& v) { return v.showsInterval(); }, frame);
    body->addWidget(_interval);
    _times = new FixedTimesEditor(frame);
    body->addWidget(_times);
    _duration = _number(Kind::compact, &T::scheduleDurationSeconds, &ScheduleFormValues::durationSeconds,
                        kDurationBounds, [](const ScheduleFormValues& v) { return v.showsDuration(); }, frame);
    body->addWidget(_duration);

    auto* catchUpBox = new QWidget;
    auto* catchUpRow = new QHBoxLayout(catchUpBox);
    catchUpRow->setContentsMargins(0, 0, 8, 0);
    catchUpRow->addWidget(plain(&T::scheduleCatchUp, catchUpBox), 1);
    _catchUp = new QCheckBox(catchUpBox);
    catchUpRow->addWidget(_catchUp);
    _minRun = _number(Kind::compact, &T::scheduleMinRunSeconds, &ScheduleFormValues::minRunSeconds, kMinRunBounds,
                      always, nullptr);
    // The threshold for the inside of the card: 360 less two margins of 12 gives 336.
    _catchUpRow = new ResponsiveBox(kCatchUpSharedFromCardWidth - 2 * kCardMargin, catchUpBox, 8, _minRun, 12, frame);
    body->addWidget(_catchUpRow);

    _modeRow = new ChoiceRow(&T::scheduleMeasurementMode, frame);
    body->addWidget(_modeRow);
    _roundRobin = _number(Kind::compact, &T::schedulePollingInterval, &ScheduleFormValues::roundRobinInterval,
                          kRoundRobinBounds, [](const ScheduleFormValues& v) { return v.showsRoundRobin(); }, frame);
    body->addWidget(_roundRobin);

    connect(_enable, &QCheckBox::toggled, this, [this](bool on) {
        ScheduleFormValues next = _values;
        next.enabled = on;
        _change(next);
    });
    connect(_catchUp, &QCheckBox::toggled, this, [this](bool on) {
        ScheduleFormValues next = _values;
        next.catchUp = on;
        _change(next);
    });
    connect(_windowRow, &ChoiceRow::chosen, this, [this](int index) {
        ScheduleFormValues next = _values;
        next.windowPreset = kPresets[index];
        // Gives the custom editor one window to start from. Windows already entered are kept, so
        // changing to another preset and back loses nothing.
        if (next.windowPreset == WindowPreset::custom && next.customWindows.isEmpty())
            next.customWindows.append(defaultWindowDraft());
        _change(next);
    });
    connect(_windows, &CustomWindowsEditor::windowsChanged, this,
            [this](const QList<WindowDraft>& windows, bool timeEdited) {
                // Typing a time starts the messages; other changes to the windows do not.
                if (timeEdited)
                    _edited = true;
                ScheduleFormValues next = _values;
                next.customWindows = windows;
                _change(next);
            });
    connect(_triggerRow, &ChoiceRow::chosen, this, [this](int index) {
        ScheduleFormValues next = _values;
        next.triggerType = kTriggers[index];
        _change(next);
    });
    // Closes the editor's loop: the list goes into the values, and _refresh passes it back through
    // setTimes, which is when the chips change.
    connect(_times, &FixedTimesEditor::timesChanged, this, [this](const QList<QString>& times) {
        ScheduleFormValues next = _values;
        next.fixedTimes = times;
        _change(next);
    });
    connect(_modeRow, &ChoiceRow::chosen, this, [this](int index) {
        // A rotatable model has a single mode option, so a choice there must not overwrite
        // measureMode.
        if (_rotatable)
            return;
        ScheduleFormValues next = _values;
        // Index 1 is polling, matching the order of the options set in _refresh.
        next.measureMode = index == 1 ? MeasureScheduleMode::roundRobin : MeasureScheduleMode::sync;
        _change(next);
    });
    return frame;
}

QWidget* MeasurementScheduleForm::_buildSleepCard()
{
    using Kind = ScheduleNumberInput::Kind;
    _sleep = new QCheckBox;
    QVBoxLayout* body = nullptr;
    QFrame* frame = card(Glyph::hourglass, &T::scheduleLowPower, _sleep, body, this);

    _sleepBody = new QWidget(frame);
    auto* inner = new QVBoxLayout(_sleepBody);
    inner->setContentsMargins(0, 0, 0, 0);
    auto* hintRow = new QHBoxLayout;
    auto* hint = plain(&T::scheduleWakeHint, _sleepBody);
    hint->setWordWrap(true);
    hint->setStyleSheet(QStringLiteral("color: %1;").arg(schedule_look::kSecondaryText.name()));
    // Room for three lines of the hint: a line spacing of 16 gives 16 * 3 + 2 = 50 pixels.
    hint->setMaximumHeight(hint->fontMetrics().lineSpacing() * 3 + 2);
    hintRow->addWidget(hint, 1);
    _wake = new QPushButton(_sleepBody);
    l10n::liveText(_wake, &QPushButton::setText, &T::scheduleWakeDevice);
    _wake->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 4px; padding: 4px 10px; }"
                                        "QPushButton:disabled { background: %2; }")
                             .arg(schedule_look::kWarning.name(), schedule_look::kInactiveText.name()));
    hintRow->addWidget(_wake, 0, Qt::AlignTop);
    inner->addLayout(hintRow);
    // The same condition under which _refresh shows _sleepBody, the parent of these three inputs.
    auto sleeping = [](const ScheduleFormValues& v) { return v.sleepEnabled; };
    _wakeEarly = _number(Kind::labelled, &T::scheduleWakeEarly, &ScheduleFormValues::wakeEarlySeconds,
                         kWakeEarlyBounds, sleeping, _sleepBody);
    _minSleep = _number(Kind::labelled, &T::scheduleMinSleep, &ScheduleFormValues::minSleepSeconds, kMinSleepBounds,
                        sleeping, _sleepBody);
    _sleepDelay = _number(Kind::labelled, &T::scheduleSleepDelay, &ScheduleFormValues::sleepDelaySeconds,
                          kSleepDelayBounds, sleeping, _sleepBody);
    inner->addWidget(_wakeEarly);
    inner->addWidget(_minSleep);
    inner->addWidget(_sleepDelay);
    body->addWidget(_sleepBody);

    connect(_sleep, &QCheckBox::toggled, this, [this](bool on) {
        ScheduleFormValues next = _values;
        next.sleepEnabled = on;
        // Turning sleep on also turns catch-up on. This goes one way: turning sleep off leaves
        // catch-up as it is, and catch-up can still be switched off on its own afterwards.
        if (on)
            next.catchUp = true;
        _change(next);
    });
    connect(_wake, &QPushButton::clicked, this, &MeasurementScheduleForm::wakeRequested);
    return frame;
}

// Goes through _change, so a plan that gives the values already held causes neither a redraw nor a
// signal.
void MeasurementScheduleForm::applySchedule(const MeasureSchedule& plan)
{
    _change(formValuesFromSchedule(plan, _rotatable));
}

// Leaves _edited alone, so validating before the first edit shows messages without starting the
// check at each later change.
bool MeasurementScheduleForm::validate()
{
    return _showErrors();
}

std::optional<MeasureSchedule> MeasurementScheduleForm::buildSchedule() const
{
    // The qualifier is needed because the member of the same name hides the free function.
    return client::buildSchedule(_values, _rotatable);
}

void MeasurementScheduleForm::setBusy(bool busy)
{
    _wake->setEnabled(!busy);
}

// The one way new values enter the form after construction. Equal values end here, which stops a
// control that reports back what _refresh has just written. The order matters: _refresh reads
// _values, and listeners to valuesChanged should find both the values and the controls up to date.
void MeasurementScheduleForm::_change(const ScheduleFormValues& next)
{
    if (next == _values)
        return;
    _values = next;
    _refresh();
    Q_EMIT valuesChanged();
}

bool MeasurementScheduleForm::_showErrors()
{
    // Goes through all the fields without stopping at the first bad one, so that each message is
    // set or cleared in the same pass.
    bool valid = true;
    for (const NumberField& field : _fields) {
        const bool shown = field.onScreen(_values);
        // A hidden field counts as valid whatever its text: a bad interval no longer blocks the
        // form once the trigger hides that input, and its message is cleared below.
        const bool ok = !shown || isNumberWithin(_values.*field.value, field.bounds);
        valid = valid && ok;
        field.input->setError(ok ? QString() : l10n::AppL10n::of().scheduleEnterRange(field.bounds.min, field.bounds.max));
    }
    const bool custom = _values.windowPreset == WindowPreset::custom;
    // Called for the other presets too, with false, to clear old messages; the result then does
    // not count, since the windows are not in use.
    const bool windowsValid = _windows->showErrors(custom);
    return valid && (!custom || windowsValid);
}

// Redraws the controls from _values without changing them. It also runs on a language change,
// which is why the option labels are fetched anew each time.
void MeasurementScheduleForm::_refresh()
{
    const l10n::AppL10n& t = l10n::AppL10n::of();
    {
        // setChecked emits toggled when the state changes. Unblocked, showing values with sleep on
        // and catch-up off would run the sleep handler, which would turn catch-up on.
        const QSignalBlocker b1(_enable);
        const QSignalBlocker b2(_catchUp);
        const QSignalBlocker b3(_sleep);
        _enable->setChecked(_values.enabled);
        _catchUp->setChecked(_values.catchUp);
        _sleep->setChecked(_values.sleepEnabled);
    }
    _windowRow->setOptions(presetLabels(), indexIn(kPresets, _values.windowPreset), true);
    const bool custom = _values.windowPreset == WindowPreset::custom;
    _windows->setWindows(_values.customWindows);
    _windows->setVisible(custom);
    _triggerRow->setOptions(triggerLabels(), indexIn(kTriggers, _values.triggerType), true);
    _interval->setVisible(_values.showsInterval());
    _times->setVisible(_values.triggerType == MeasureScheduleTriggerType::times);
    // setTimes rebuilds all the chips, so it is skipped when the list is the same, as when the
    // user types in a number field.
    if (_times->times() != _values.fixedTimes)
        _times->setTimes(_values.fixedTimes);
    _duration->setVisible(_values.showsDuration());
    if (_rotatable)
        _modeRow->setOptions({t.scheduleCruise()}, 0, false);
    else
        _modeRow->setOptions({t.scheduleSynchronous(), t.schedulePolling()}, _values.showsRoundRobin() ? 1 : 0, true);
    _roundRobin->setVisible(_values.showsRoundRobin());
    _sleepBody->setVisible(_values.sleepEnabled);
    // Hidden inputs get their text as well, so it is there when they are shown again, but they
    // lose any message.
    for (const NumberField& field : _fields) {
        field.input->setText(_values.*field.value);
        if (!field.onScreen(_values))
            field.input->setError(QString());
    }
    if (!custom)
        _windows->showErrors(false);
    // Until the first edit no new messages appear here. Afterwards each redraw checks again, so
    // after a language change the messages are fetched in the new language too.
    if (_edited)
        _showErrors();
}

}  // namespace client
