#pragma once

// "Parameter Settings": the centre panel in which the user edits the instrument's
// measurement and environment parameters on three tabs. It works on its own copy of
// the values (SettingParamsForm) and sends nothing before Confirm; a save that the
// instrument takes shows "successful" and closes the panel, a failure shows "failed"
// and leaves it open with its values.
//
//   showSettingParams(anchor, device, services);

#include "base/clock.h"
#include "base/l10n/language_follower.h"
#include "model/wy_device_attribute.h"
#include "ui/components/popup_wrap.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QCheckBox;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QTabBar;
class QToolButton;

namespace client {

class AppServices;
class CruiseStepper;
class FrequencyInputField;
class SettingParamsForm;
class WyDeviceBloc;

class SettingParams final : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal kWidth = PopupWrap::kPanelWidth;
    static constexpr int kPageHeight = 390;
    static constexpr int kPopoverWidth = 220;
    static constexpr int kIntervalInputWidth = 104;

    enum Tab { measurementTab, visionSensorTab, environmentTab };

    // `device` outlives the panel (the home screen lends it); `advanced` is the app's
    // advanced mode.
    SettingParams(WyDeviceAttribute attribute, WyDeviceBloc& device, bool advanced, Clock& clock,
                  QWidget* parent = nullptr);

    // Runs the save, as Confirm does.
    void save();

    [[nodiscard]] SettingParamsForm& form() const { return *_form; }
    [[nodiscard]] QTabBar* tabs() const { return _tabs; }
    [[nodiscard]] int currentPage() const;
    [[nodiscard]] QCheckBox* samplingSwitch() const { return _sampling; }
    [[nodiscard]] FrequencyInputField* frequency() const { return _frequency; }
    // Null outside advanced mode.
    [[nodiscard]] QCheckBox* observeSwitch() const { return _observe; }
    [[nodiscard]] QLineEdit* observeInterval() const { return _observeInterval; }
    [[nodiscard]] QList<QToolButton*> helpMarks() const;
    [[nodiscard]] QCheckBox* filterSwitch() const { return _filter; }
    [[nodiscard]] CruiseStepper* smallWindow() const { return _minor; }
    [[nodiscard]] CruiseStepper* largeWindow() const { return _major; }
    [[nodiscard]] QToolButton* directionToggle() const { return _directionToggle; }
    [[nodiscard]] QCheckBox* leftRightSwitch() const { return _sigmaX; }
    [[nodiscard]] QCheckBox* upDownSwitch() const { return _sigmaY; }
    [[nodiscard]] QLabel* leftRightNote() const { return _sigmaXNote; }
    [[nodiscard]] QLabel* upDownNote() const { return _sigmaYNote; }
    [[nodiscard]] CruiseStepper* threshold() const { return _threshold; }
    [[nodiscard]] CruiseStepper* envInterval() const { return _envInterval; }
    [[nodiscard]] QCheckBox* thermostatSwitch() const { return _thermostat; }
    [[nodiscard]] QLineEdit* targetTemp() const { return _targetTemp; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* _buildMeasurementPage();
    QWidget* _buildVisionPage();
    QWidget* _buildEnvironmentPage();
    QWidget* _buildObserveDispSettings(QWidget* parent);
    QWidget* _buildObserveLabel(l10n::Text text, l10n::Text help, QWidget* parent);
    void _showHelp(QToolButton* mark, l10n::Text help);
    void _render();
    [[nodiscard]] QCoro::Task<> _save();

    WyDeviceBloc& _device;
    Clock& _clock;
    SettingParamsForm* _form;
    QTabBar* _tabs = nullptr;
    QStackedWidget* _pages = nullptr;
    QCheckBox* _sampling = nullptr;
    FrequencyInputField* _frequency = nullptr;
    QCheckBox* _observe = nullptr;
    QLineEdit* _observeInterval = nullptr;
    QList<QToolButton*> _helpMarks;
    QCheckBox* _filter = nullptr;
    QWidget* _windows = nullptr;
    CruiseStepper* _minor = nullptr;
    CruiseStepper* _major = nullptr;
    QToolButton* _directionToggle = nullptr;
    QWidget* _directions = nullptr;
    QCheckBox* _sigmaX = nullptr;
    QCheckBox* _sigmaY = nullptr;
    QLabel* _sigmaXNote = nullptr;
    QLabel* _sigmaYNote = nullptr;
    CruiseStepper* _threshold = nullptr;
    CruiseStepper* _envInterval = nullptr;
    QCheckBox* _thermostat = nullptr;
    QLineEdit* _targetTemp = nullptr;
};

// Opens the panel over the window of `anchor` for the holder's attribute set; does
// nothing while the set is not loaded. Returns the pop-up, null when none opened.
PopupWrap* showSettingParams(QWidget* anchor, WyDeviceBloc& device, AppServices& services);

}  // namespace client
