#pragma once

// The calibration tab of every family's target manager: enters and leaves the
// instrument holder's factory calibration mode, picks the camera and the board,
// takes the distance and the focal length and starts a calibration of the selected
// camera; the instrument's results arrive on the live stream and are listed.
//
// The tab keeps no calibration of its own: it shows the holder's current one and
// sends it events. Its two number fields are filled from the holder's calibration
// when the tab opens and again, after the redraw, whenever the camera, the distance
// or the focal length of that calibration changes; other changes keep what the
// user typed. The result history lives as long as the tab.
//
// The tab counts as shown while it exists: a host destroys it when another tab is
// chosen. Whatever an action awaits (the attribute request, the stop requests, the
// waits for an idle instrument, a dialog) is dropped once the tab is gone, and one
// busy flag keeps a second action from starting meanwhile.
//
//   auto* tab = new FactoryTab(services, deviceBloc, webSocketBloc.messageStream(), parent);

#include "instrument/live/web_socket_message.h"
#include "model/factory_calibration.h"
#include "state/wy_device_state.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QVBoxLayout;

namespace client {

class AppServices;
class Clock;
class ModalOverlay;
class WebSocketMessageStream;
class WyApiClient;
class WyDeviceBloc;

class FactoryTab final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kIdleChecks = 3;
    static constexpr qint64 kIdleWaitMs = 1500;
    static constexpr qint64 kProgressBarMs = 3000;
    static constexpr qint64 kFailureBarMs = 4000;
    static constexpr qint64 kPictureDelayMs = 1500;

    // One calibration result received while the tab exists.
    struct HistoryEntry {
        qint64 ts = 0;  // ms since the epoch, the instrument's
        bool success = false;
    };

    // The boards offered, in order; the first stands for an unknown one.
    [[nodiscard]] static const QStringList& boards();

    // The holder and the stream belong to the instrument's home screen and the
    // services to the run; the tab listens to the stream until it is destroyed.
    FactoryTab(AppServices& services, WyDeviceBloc& device, WebSocketMessageStream& messages,
               QWidget* parent = nullptr);
    ~FactoryTab() override;

    [[nodiscard]] bool busy() const { return _busy; }
    [[nodiscard]] const QList<HistoryEntry>& history() const { return _history; }
    [[nodiscard]] bool historyShown() const { return _historyShown; }

    [[nodiscard]] QPushButton* modeButton() const { return _modeButton; }
    [[nodiscard]] QLabel* warningLabel() const { return _warning; }
    [[nodiscard]] QLabel* statusLabel() const { return _status; }
    [[nodiscard]] QLabel* timeLabel() const { return _time; }
    [[nodiscard]] QPushButton* historyLink() const { return _historyLink; }
    // The history as shown: one "<time> ✓" or "<time> x" line per result.
    [[nodiscard]] QStringList historyLines() const;
    // Hidden unless the model has several cameras.
    [[nodiscard]] QWidget* cameraRow() const { return _cameraRow; }
    [[nodiscard]] QList<QRadioButton*> cameraButtons() const;
    [[nodiscard]] QComboBox* boardBox() const { return _board; }
    [[nodiscard]] QLineEdit* distanceField() const { return _distance; }
    [[nodiscard]] QLineEdit* focalLengthField() const { return _focalLength; }
    // Hidden outside calibration mode.
    [[nodiscard]] QPushButton* startButton() const { return _start; }

    // What the two buttons do.
    void toggleMode();
    void askStart();

protected:
    void changeEvent(QEvent* event) override;

private:
    static QCoro::Task<> _enterMode(QPointer<FactoryTab> tab, WyApiClient& api);
    // Steps up to the busy question; factory_tab_start.cpp.
    static QCoro::Task<> _runStart(QPointer<FactoryTab> tab);

    QWidget* _buildContent();
    void _retranslate();
    // Shows `state`; schedules the refill of the two texts when their values changed.
    void _render(const WyDeviceState& state);
    void _renderCameras(int count, qint64 selected);
    void _renderHistory();
    void _fillTexts(const FactoryCalibration& calibration);
    void _onMessage(const WebSocketMessage& message);

    // factory_tab_start.cpp
    void _askBusy();
    // The checks of the two texts, then the start event, the bar and the picture.
    void _checkAndSend();
    void _failed(const QString& error);
    void _setBusy(bool busy);

    [[nodiscard]] std::optional<WyDeviceStatus> _deviceStatus() const;
    [[nodiscard]] QString _model() const;

    WyApiClient& _api;
    Clock& _clock;
    QPointer<WyDeviceBloc> _device;
    bool _busy = false;
    std::optional<FactoryCalibration> _remembered;
    QList<HistoryEntry> _history;
    bool _historyShown = false;
    int _cameraCount = 0;
    // What the mode button and the status icon were last drawn for.
    std::optional<bool> _shownMode;
    std::optional<bool> _shownCalibrated;

    QScrollArea* _scroll = nullptr;
    QPushButton* _modeButton = nullptr;
    QLabel* _warning = nullptr;
    QLabel* _statusIcon = nullptr;
    QLabel* _status = nullptr;
    QLabel* _time = nullptr;
    QPushButton* _historyLink = nullptr;
    QWidget* _historyBox = nullptr;
    QVBoxLayout* _historyLayout = nullptr;
    QWidget* _cameraRow = nullptr;
    QLabel* _cameraLabel = nullptr;
    QButtonGroup* _cameras = nullptr;
    QLabel* _boardLabel = nullptr;
    QComboBox* _board = nullptr;
    QLabel* _distanceLabel = nullptr;
    QLineEdit* _distance = nullptr;
    QLabel* _distanceUnit = nullptr;
    QLabel* _focalLengthLabel = nullptr;
    QLineEdit* _focalLength = nullptr;
    QLabel* _focalLengthUnit = nullptr;
    QPushButton* _start = nullptr;
    // The dialog open over the window, closed with the tab.
    QPointer<ModalOverlay> _dialog;
};

}  // namespace client
