#pragma once

// The "Timed" panel: the open instrument's timed-measurement plan in the editor
// form, loaded from the instrument and the cloud copy at once (the instrument's
// answer wins, defaults when neither answers), a status strip with the schedule
// phase and the next start, warnings, and Save, Clear, Stop, Resume and Wake.
//
// Save goes to the instrument; only when the instrument cannot be reached or sends
// no readable reply is the plan written as the cloud copy instead. A reply that
// refuses the plan is a failure and writes nothing. Every answer that arrives after
// the panel closed changes nothing.

#include "instrument/rpc/measure_schedule_response.h"
#include "ui/device_home/schedule/schedule_status_rules.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class QFrame;
class QLabel;
class QPushButton;

namespace client {

class AppServices;
class ElidedLabel;
class MeasurementScheduleForm;
class WyDeviceBloc;

class MeasurementSchedulePanel final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 460;
    static constexpr int kLoadingHeight = 220;

    // Starts loading at once; `model` is the instrument's model text ("" while unknown).
    MeasurementSchedulePanel(AppServices& services, const QString& model, QWidget* parent = nullptr);

    [[nodiscard]] bool isLoading() const { return _loading; }
    [[nodiscard]] bool isBusy() const { return _busy; }
    [[nodiscard]] const std::optional<MeasureScheduleStatus>& status() const { return _status; }
    [[nodiscard]] const std::optional<MeasureSleepTelemetry>& sleepTelemetry() const { return _sleepTelemetry; }
    [[nodiscard]] SchedulePhase phase() const;

    [[nodiscard]] MeasurementScheduleForm* form() const { return _form; }
    [[nodiscard]] QWidget* loadingView() const { return _loadingView; }
    [[nodiscard]] QWidget* content() const { return _content; }
    [[nodiscard]] QLabel* statusDot() const { return _dot; }
    [[nodiscard]] QString statusText() const;
    // Empty while no next start is shown.
    [[nodiscard]] QString nextStartText() const;
    [[nodiscard]] QPushButton* resumeLink() const { return _resume; }
    // The warnings shown now, top to bottom.
    [[nodiscard]] QStringList warningTexts() const;
    [[nodiscard]] QPushButton* saveButton() const { return _save; }
    [[nodiscard]] QPushButton* clearLink() const { return _clear; }
    [[nodiscard]] QPushButton* stopButton() const { return _stop; }

private:
    struct LoadFlags {
        bool applied = false;
        bool deviceAnswered = false;
    };

    QWidget* _buildStatusStrip();
    QWidget* _buildActions();

    QCoro::Task<> _loadSchedule();
    QCoro::Task<> _loadCloudCopy(std::shared_ptr<LoadFlags> flags);
    QCoro::Task<> _loadDeviceCopy(std::shared_ptr<LoadFlags> flags);
    QCoro::Task<> _loadSleepTelemetry();
    QCoro::Task<> _saveSchedule();
    void _askClear();
    QCoro::Task<> _clearSchedule();
    QCoro::Task<> _stopMeasurement();
    QCoro::Task<> _wakeDevice();

    void _apply(const MeasureSchedule& plan, std::optional<MeasureScheduleStatus> status);
    void _setLoading(bool loading);
    void _finishLoading();
    void _setBusy(bool busy);
    void _toast(const QString& text);
    void _render();

    AppServices& _services;
    QString _model;
    bool _loading = true;
    bool _busy = false;
    std::optional<MeasureScheduleStatus> _status;
    std::optional<MeasureSleepTelemetry> _sleepTelemetry;

    QWidget* _loadingView = nullptr;
    QWidget* _content = nullptr;
    MeasurementScheduleForm* _form = nullptr;
    QLabel* _dot = nullptr;
    ElidedLabel* _statusText = nullptr;
    ElidedLabel* _nextStart = nullptr;
    QPushButton* _resume = nullptr;
    QLabel* _pausedWarning = nullptr;
    QLabel* _timeWarning = nullptr;
    QPushButton* _save = nullptr;
    QPushButton* _clear = nullptr;
    QPushButton* _stop = nullptr;
};

// Opens the panel for the instrument of `device` in a pop-up that an outside click
// closes, and returns at once.
MeasurementSchedulePanel* showMeasurementSchedulePanel(QWidget* anchor, AppServices& services, WyDeviceBloc& device);

}  // namespace client
