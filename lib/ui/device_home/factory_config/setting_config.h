#pragma once

// "Factory Config": the centre panel in which a user in advanced mode sets the model
// recorded in the instrument's device profile. It reads the profile when it opens,
// writes only on Confirm, and closes after the write whether it worked or not.
// SettingConfigForm holds the logic.
//
//   showSettingConfig(anchor, device, services);

#include "ui/components/popup_wrap.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

class QComboBox;

namespace client {

class AppServices;
class Clock;
class SettingConfigForm;
class WyApiClient;
class WyDeviceBloc;

class SettingConfig final : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal kWidth = PopupWrap::kPanelWidth;
    static constexpr int kMenuWidth = 200;

    // `device`, `api` and `clock` outlive the panel. The read starts at once.
    SettingConfig(WyDeviceBloc& device, WyApiClient& api, Clock& clock, QWidget* parent = nullptr);

    // Runs the write, as Confirm does; nothing while busy or before a model is known.
    void confirm();

    [[nodiscard]] SettingConfigForm& form() const { return *_form; }
    [[nodiscard]] QComboBox* modelMenu() const { return _models; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void _render();
    [[nodiscard]] QCoro::Task<> _fetchInitialData();
    [[nodiscard]] QCoro::Task<> _confirm();

    Clock& _clock;
    SettingConfigForm* _form;
    QComboBox* _models = nullptr;
};

// Opens the panel over the window of `anchor`. Returns the pop-up.
PopupWrap* showSettingConfig(QWidget* anchor, WyDeviceBloc& device, AppServices& services);

}  // namespace client
