#pragma once

// The body of the measurement schedule panel: the "Automatic measurement" and "Low
// power" cards over one set of form values. The panel loads a plan into it
// (applySchedule), validates it on Save (validate) and sends what buildSchedule
// gives; the form never talks to the instrument itself.
//
// Messages: none before the user first edits a number or time field, except those
// validate() shows; after that first edit every field on screen is checked again at
// each change. Hidden fields keep their text and are neither checked nor read
// strictly.

#include "instrument/rpc/measure_schedule.h"
#include "ui/device_home/schedule/schedule_rows.h"
#include "view_models/schedule_form_values.h"

#include <QWidget>

#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;

namespace client {

class ChoiceRow;
class CustomWindowsEditor;
class FixedTimesEditor;
class ResponsiveBox;

class MeasurementScheduleForm final : public QWidget {
    Q_OBJECT
public:
    // `model` is the instrument's model text ("" while unknown).
    explicit MeasurementScheduleForm(const QString& model, QWidget* parent = nullptr);

    [[nodiscard]] bool rotatable() const { return _rotatable; }
    [[nodiscard]] const ScheduleFormValues& values() const { return _values; }

    // Replaces every form value by those that show `plan`.
    void applySchedule(const MeasureSchedule& plan);
    // Checks every field on screen and shows its message; true when all are valid.
    bool validate();
    // The plan the form describes; none while a field on screen holds no integer.
    [[nodiscard]] std::optional<MeasureSchedule> buildSchedule() const;
    // While busy the "Wake device" button is inactive.
    void setBusy(bool busy);

    // The controls, for the panel and for driving the form.
    [[nodiscard]] QCheckBox* enableSwitch() const { return _enable; }
    [[nodiscard]] QCheckBox* sleepSwitch() const { return _sleep; }
    [[nodiscard]] QCheckBox* catchUpSwitch() const { return _catchUp; }
    [[nodiscard]] ChoiceRow* windowRow() const { return _windowRow; }
    [[nodiscard]] ChoiceRow* triggerRow() const { return _triggerRow; }
    [[nodiscard]] ChoiceRow* modeRow() const { return _modeRow; }
    [[nodiscard]] CustomWindowsEditor* customWindows() const { return _windows; }
    [[nodiscard]] FixedTimesEditor* fixedTimes() const { return _times; }
    [[nodiscard]] ResponsiveBox* catchUpRow() const { return _catchUpRow; }
    [[nodiscard]] QPushButton* wakeButton() const { return _wake; }
    [[nodiscard]] ScheduleNumberInput* intervalInput() const { return _interval; }
    [[nodiscard]] ScheduleNumberInput* durationInput() const { return _duration; }
    [[nodiscard]] ScheduleNumberInput* minRunInput() const { return _minRun; }
    [[nodiscard]] ScheduleNumberInput* roundRobinInput() const { return _roundRobin; }
    [[nodiscard]] ScheduleNumberInput* wakeEarlyInput() const { return _wakeEarly; }
    [[nodiscard]] ScheduleNumberInput* minSleepInput() const { return _minSleep; }
    [[nodiscard]] ScheduleNumberInput* sleepDelayInput() const { return _sleepDelay; }

Q_SIGNALS:
    // Any form value changed (the panel redraws its status from values()).
    void valuesChanged();
    void wakeRequested();

private:
    struct NumberField {
        ScheduleNumberInput* input;
        QString ScheduleFormValues::*value;
        NumberBounds bounds;
        bool (*onScreen)(const ScheduleFormValues&);
    };

    QWidget* _buildAutoMeasureCard();
    QWidget* _buildSleepCard();
    ScheduleNumberInput* _number(ScheduleNumberInput::Kind kind, l10n::Text label, QString ScheduleFormValues::*value,
                                 NumberBounds bounds, bool (*onScreen)(const ScheduleFormValues&), QWidget* parent);
    void _change(const ScheduleFormValues& next);
    void _refresh();
    bool _showErrors();

    bool _rotatable;
    ScheduleFormValues _values;
    bool _edited = false;
    QList<NumberField> _fields;

    QCheckBox* _enable = nullptr;
    QCheckBox* _sleep = nullptr;
    QCheckBox* _catchUp = nullptr;
    ChoiceRow* _windowRow = nullptr;
    ChoiceRow* _triggerRow = nullptr;
    ChoiceRow* _modeRow = nullptr;
    CustomWindowsEditor* _windows = nullptr;
    FixedTimesEditor* _times = nullptr;
    ResponsiveBox* _catchUpRow = nullptr;
    QWidget* _sleepBody = nullptr;
    QPushButton* _wake = nullptr;
    ScheduleNumberInput* _interval = nullptr;
    ScheduleNumberInput* _duration = nullptr;
    ScheduleNumberInput* _minRun = nullptr;
    ScheduleNumberInput* _roundRobin = nullptr;
    ScheduleNumberInput* _wakeEarly = nullptr;
    ScheduleNumberInput* _minSleep = nullptr;
    ScheduleNumberInput* _sleepDelay = nullptr;
};

}  // namespace client
