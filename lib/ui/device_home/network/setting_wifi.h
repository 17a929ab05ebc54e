#pragma once

// "Wi-Fi Config": the centre panel in which the user switches the instrument's Wi-Fi
// and edits its client ("wlan0") and access-point ("wlan1") interfaces. It shows a
// spinner until the state is read, sends only what changed on Confirm and closes
// after a write the instrument took. A stored password is never shown: its field
// stays empty with a hint, and is sent only when the user types a new one.
//
//   showSettingWifi(anchor, services);

#include "ui/components/popup_wrap.h"
#include "view_models/setting_wifi_form.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

class QCheckBox;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QToolButton;

namespace client {

class AppServices;
class Clock;
class WyApiClient;

class SettingWifi final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLoadingHeight = 160;

    // The widgets of one interface's section.
    struct Section {
        QCheckBox* enabled = nullptr;
        QLabel* status = nullptr;
        QLabel* ipAddress = nullptr;
        QLabel* macAddress = nullptr;
        QLineEdit* ssid = nullptr;
        QLineEdit* password = nullptr;
        QToolButton* eye = nullptr;
    };

    // Starts the load at once.
    SettingWifi(WyApiClient& api, Clock& clock, QWidget* parent = nullptr);

    // Runs the save, as Confirm does.
    void save();

    [[nodiscard]] SettingWifiForm& form() const { return *_form; }
    [[nodiscard]] QWidget* loadingView() const { return _loadingView; }
    [[nodiscard]] QWidget* content() const { return _content; }
    [[nodiscard]] QCheckBox* masterSwitch() const { return _master; }
    [[nodiscard]] const Section& section(WifiInterface which) const
    {
        return which == WifiInterface::client ? _client : _ap;
    }
    [[nodiscard]] QLabel* savingLine() const { return _savingLine; }

private:
    QWidget* _buildWifiSection(WifiInterface which, QWidget* parent);
    void _render();
    void _renderSection(WifiInterface which);
    [[nodiscard]] QCoro::Task<> _save();

    WyApiClient& _api;
    Clock& _clock;
    SettingWifiForm* _form;
    QStackedWidget* _stack = nullptr;
    QWidget* _loadingView = nullptr;
    QWidget* _content = nullptr;
    QCheckBox* _master = nullptr;
    Section _client;
    Section _ap;
    bool _clientVisible = false;
    bool _apVisible = false;
    QLabel* _savingLine = nullptr;
};

// Opens the panel over the window of `anchor`.
PopupWrap* showSettingWifi(QWidget* anchor, AppServices& services);

}  // namespace client
