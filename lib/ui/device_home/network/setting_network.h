#pragma once

// "Ethernet Config": the centre panel in which the user reads and changes the open
// instrument's wired network, DHCP or a static IPv4 address. It loads when it opens,
// is usable at once, writes only on Confirm and closes after a write the instrument
// took; a failure leaves it open with what was entered.
//
//   showSettingNetwork(anchor, device, services);

#include "ui/components/popup_wrap.h"

#include <QWidget>

#include <array>

#include <qcoro/qcorotask.h>

class QLabel;
class QLineEdit;
class QPushButton;

namespace client {

class AppServices;
class Clock;
class SettingNetworkForm;
class WyApiClient;
class WyDeviceBloc;

class SettingNetwork final : public QWidget {
    Q_OBJECT
public:
    // Starts the load at once; `device` only gives the address shown before it ends.
    SettingNetwork(const WyDeviceBloc& device, WyApiClient& api, Clock& clock, QWidget* parent = nullptr);

    // Runs the save, as Confirm does.
    void save();

    [[nodiscard]] SettingNetworkForm& form() const { return *_form; }
    [[nodiscard]] QPushButton* dhcpTag() const { return _dhcp; }
    [[nodiscard]] QPushButton* staticTag() const { return _static; }
    // In the order IP, mask, gateway, primary and secondary DNS.
    [[nodiscard]] QLineEdit* input(int index) const { return _inputs[index]; }
    [[nodiscard]] QLabel* savingLine() const { return _savingLine; }

private:
    void _render();
    [[nodiscard]] QCoro::Task<> _save();

    WyApiClient& _api;
    Clock& _clock;
    SettingNetworkForm* _form;
    QPushButton* _dhcp = nullptr;
    QPushButton* _static = nullptr;
    std::array<QLineEdit*, 5> _inputs{};
    QLabel* _savingLine = nullptr;
};

// Opens the panel over the window of `anchor` for the holder's instrument.
PopupWrap* showSettingNetwork(QWidget* anchor, const WyDeviceBloc& device, AppServices& services);

}  // namespace client
