#pragma once

// The "Measurement" pop-up: start a run on the open instrument, or stop it. Rotatable
// models get the three cruise settings, saved as they change, and always measure in
// "Cruise" mode; other models choose "Sync" with a duration or "RoundRobin" with a
// poll interval, changeable only while the instrument is idle. The action button
// follows the instrument's status: Start while idle, else Stop (inactive while it
// initialises). Redrawn at every state of the holder; the pop-up stays open after
// its actions, and closes itself when the holder goes.

#include "state/wy_device_state.h"
#include "ui/device_home/measurement/cruise_setting_saver.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <array>

class QButtonGroup;
class QLabel;
class QPushButton;
class QRadioButton;

namespace client {

class AppServices;
class CruiseStepper;
class MeasureNumberInput;
class WyDeviceBloc;

// The wire texts of the measure modes.
inline constexpr const char* kMeasureModeSync = "Sync";
inline constexpr const char* kMeasureModeRoundRobin = "RoundRobin";
inline constexpr const char* kMeasureModeCruise = "Cruise";

class MeasurementStartPanel final : public QWidget {
    Q_OBJECT
public:
    // `measureMode` is kMeasureModeSync or kMeasureModeRoundRobin; the numbers are the
    // inputs' first texts and what an unreadable input sends. The holder and the
    // services outlive the panel, or the holder closes it when it goes.
    MeasurementStartPanel(WyDeviceBloc& bloc, AppServices& services, QString measureMode = kMeasureModeSync,
                          int syncMeasureDuration = 10, int roundRobinInterval = 10, QWidget* parent = nullptr);
    ~MeasurementStartPanel() override;

    [[nodiscard]] const QString& measureMode() const { return _measureMode; }
    [[nodiscard]] bool busy() const { return _busy; }

    // The controls, for driving the panel.
    [[nodiscard]] CruiseStepper* stepper(CruiseSetting setting) const
    {
        return _steppers.at(static_cast<std::size_t>(setting));
    }
    [[nodiscard]] QWidget* cruiseRow() const { return _cruiseRow; }
    [[nodiscard]] QRadioButton* syncOption() const { return _syncOption; }
    [[nodiscard]] QRadioButton* roundRobinOption() const { return _roundRobinOption; }
    [[nodiscard]] MeasureNumberInput* durationInput() const { return _duration; }
    [[nodiscard]] MeasureNumberInput* intervalInput() const { return _interval; }
    [[nodiscard]] QPushButton* actionButton() const { return _action; }

private:
    void _refresh();
    void _updateMeasureMode(const QString& value);
    void _onAction();
    QCoro::Task<> _startMeasurement();
    QCoro::Task<> _stop();
    void _setBusy(bool busy);
    void _loadSteppers(const std::optional<WyDeviceAttribute>& attribute);
    [[nodiscard]] bool _rotatable() const;
    [[nodiscard]] std::optional<WyDeviceStatus> _status() const;

    QPointer<WyDeviceBloc> _bloc;
    AppServices& _services;
    QPointer<CruiseSettingSaver> _saver;
    QString _measureMode;
    int _initialSyncDuration;
    int _initialRoundRobinInterval;
    bool _busy = false;
    // Until the user changes one, the steppers show the first attribute set known.
    bool _steppersFromAttributes = false;
    bool _steppersTouched = false;

    QWidget* _steppersBox = nullptr;
    std::array<CruiseStepper*, 3> _steppers{};
    QWidget* _cruiseRow = nullptr;
    QWidget* _modeBox = nullptr;
    QButtonGroup* _modes = nullptr;
    QRadioButton* _syncOption = nullptr;
    QRadioButton* _roundRobinOption = nullptr;
    MeasureNumberInput* _duration = nullptr;
    MeasureNumberInput* _interval = nullptr;
    QPushButton* _action = nullptr;
};

// Opens the panel in its pop-up over the window of `anchor`, with the caller's holder
// (the same instance: no new one is made). Returns at once.
MeasurementStartPanel* startMeasure(QWidget* anchor, WyDeviceBloc& bloc, AppServices& services);

}  // namespace client
