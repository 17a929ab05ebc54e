#pragma once

// "Time & Region": the centre panel for the instrument's clock. It shows the
// instrument's time and zone offset, re-reads them, changes the zone (after a
// question that warns of the restart it needs), sets or clears the NTP server and
// sets the clock from this computer's. Every action has its own control and runs
// alone: while one runs, every control is inactive. SettingTimeForm holds the logic.
//
//   showSettingTime(anchor, device, services);

#include "ui/components/popup_wrap.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace client {

class AppServices;
class Clock;
class SettingTimeForm;
class WyApiClient;
class WyDeviceBloc;
enum class TimeActionResult;

class SettingTime final : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal kWidth = PopupWrap::kPanelWidth;
    static constexpr int kZoneMenuWidth = 180;

    // `device`, `api` and `clock` outlive the panel. The load starts at once.
    SettingTime(WyDeviceBloc& device, WyApiClient& api, Clock& clock, QWidget* parent = nullptr);

    [[nodiscard]] SettingTimeForm& form() const { return *_form; }
    [[nodiscard]] QLabel* deviceTime() const { return _time; }
    [[nodiscard]] QLabel* timezoneOffset() const { return _offset; }
    [[nodiscard]] QToolButton* refreshButton() const { return _refresh; }
    [[nodiscard]] QComboBox* timezoneMenu() const { return _zones; }
    [[nodiscard]] QLineEdit* ntpInput() const { return _ntp; }
    [[nodiscard]] QPushButton* saveButton() const { return _save; }
    [[nodiscard]] QPushButton* syncButton() const { return _sync; }

private:
    void _render();
    void _showCurrentTimezone();
    void _toast(TimeActionResult result);
    // Reading the clock says nothing when it works; the changes say "successful".
    void _run(QCoro::Task<TimeActionResult> action, const char* what, bool announceSuccess = true);
    [[nodiscard]] QCoro::Task<> _onTimezoneSelected(std::optional<QString> name);
    [[nodiscard]] QCoro::Task<> _syncLocalTime();

    Clock& _clock;
    SettingTimeForm* _form;
    QLabel* _time = nullptr;
    QLabel* _offset = nullptr;
    QToolButton* _refresh = nullptr;
    QComboBox* _zones = nullptr;
    QLineEdit* _ntp = nullptr;
    QPushButton* _save = nullptr;
    QPushButton* _sync = nullptr;
};

// Opens the panel over the window of `anchor`. Returns the pop-up.
PopupWrap* showSettingTime(QWidget* anchor, WyDeviceBloc& device, AppServices& services);

}  // namespace client
