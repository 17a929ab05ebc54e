#pragma once

// The "PTZ Control" tab of the M7 target manager: drives the pan/tilt head by hand.
// Quick operations (set the reference zero point, restart the motors), the speed and
// step fields, and a D-pad that turns motor 1 (tilt) or 2 (pan) by one step, with a
// centre button that sends both motors to 0. The angle read-outs follow the
// instrument through the angle loop while the host's tab index is this tab.
//
// The tab lives as long as its screen; a reply that comes after the screen closed is
// dropped, except the picture requests, which go out anyway.

#include "ui/target_manager/m7/m7_ptz_rules.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>

class QLineEdit;
class QPushButton;

namespace client {

class AppServices;
class M7AngleLoop;
class PopupWrap;
enum class ToastKind;

class M7PtzTab final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPictureCamera = 0;
    static constexpr qint64 kMovePictureDelayMs = 1500;
    static constexpr int kDPadWidth = 280;
    static constexpr int kDPadHeight = 232;
    static constexpr int kDirectionSide = 72;
    static constexpr int kCentreSide = 60;

    struct Host {
        // The screen's speed field, shown and edited here, read by its other parts too.
        QLineEdit* speedField = nullptr;
        std::function<QList<int>()> availableMotors;
        // Whether the screen's stored tab index is this tab: the loop reads only then.
        std::function<bool()> isCurrentTab;
    };

    // Starts the angle loop: its first turn runs at once.
    M7PtzTab(AppServices& services, Host host, QWidget* parent = nullptr);

    [[nodiscard]] QLineEdit* speedField() const { return _host.speedField; }
    [[nodiscard]] QLineEdit* stepField() const { return _step; }
    [[nodiscard]] QLineEdit* verticalField() const { return _vertical; }
    [[nodiscard]] QLineEdit* horizontalField() const { return _horizontal; }
    [[nodiscard]] QPushButton* directionButton(m7::PtzDirection direction) const;
    [[nodiscard]] QPushButton* centreButton() const { return _centre; }
    [[nodiscard]] QPushButton* zeroPointButton() const { return _zeroPoint; }
    [[nodiscard]] QPushButton* restartButton() const { return _restart; }
    [[nodiscard]] QWidget* dPad() const { return _dPad; }
    [[nodiscard]] M7AngleLoop& angleLoop() const { return *_loop; }

    // What the buttons do.
    void pressDirection(m7::PtzDirection direction);
    void pressCentre();
    // Asks which motors first; the pop-up is returned for the caller to follow.
    PopupWrap* setZeroPoint();
    void restartMotors();
    // One extra turn of the angle loop.
    void updateMotorAngle();

private:
    static QCoro::Task<> _move(QPointer<M7PtzTab> self, AppServices& services, int motorId, QString current,
                               double delta, double speed);
    static QCoro::Task<> _returnToZero(QPointer<M7PtzTab> self, AppServices& services, QList<int> motors,
                                       double speed);
    static QCoro::Task<> _sendZeroPoint(QPointer<M7PtzTab> self, AppServices& services, QList<int> motorIds);
    static QCoro::Task<> _reboot(QPointer<M7PtzTab> self, AppServices& services);

    QWidget* _buildQuickOperation();
    QWidget* _buildParameters();
    QWidget* _buildDPad();
    [[nodiscard]] QLineEdit* _angleField(int motorId) const;
    void _toast(const QString& text, ToastKind kind);

    AppServices& _services;
    Host _host;
    QLineEdit* _step = nullptr;
    QLineEdit* _vertical = nullptr;
    QLineEdit* _horizontal = nullptr;
    QPushButton* _up = nullptr;
    QPushButton* _down = nullptr;
    QPushButton* _left = nullptr;
    QPushButton* _right = nullptr;
    QPushButton* _centre = nullptr;
    QPushButton* _zeroPoint = nullptr;
    QPushButton* _restart = nullptr;
    QWidget* _dPad = nullptr;
    M7AngleLoop* _loop = nullptr;
    bool _restarting = false;
};

}  // namespace client
