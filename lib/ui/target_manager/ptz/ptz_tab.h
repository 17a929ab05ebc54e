#pragma once

// The "PTZ Control" tab of the motorised target managers (M7, M9): drives the
// pan/tilt head by hand. Quick operations (set the reference zero point, restart the
// motors), the speed and step fields, and a D-pad that turns motor 1 (tilt) or 2
// (pan) by one step, with a centre button that sends both motors to 0. The angle
// read-outs follow the instrument through the angle loop while the host's tab index
// is this tab. The families differ only in the host's `Rules`.
//
// The tab lives as long as its screen; a reply that comes after the screen closed is
// dropped, except the picture requests, which go out anyway (on the RPC client's
// timer, so never after the client is gone).

#include "ui/target_manager/ptz/ptz_rules.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QLineEdit;
class QPushButton;

namespace client {

class AppServices;
class MotorAngleLoop;
class PopupWrap;
enum class ToastKind;

class PtzTab final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPictureCamera = 0;
    static constexpr qint64 kMovePictureDelayMs = 1500;
    static constexpr int kDPadWidth = 280;
    static constexpr int kDPadHeight = 232;
    static constexpr int kDirectionSide = 72;
    static constexpr int kCentreSide = 60;

    // How a family drives its motors; the defaults are the M7's.
    struct Rules {
        // A direction whose motor the model lacks is refused; else every direction goes
        // out and the centre sends both motors home.
        bool checksMotors = true;
        // The centre's speed; none: the speed field's, checked like a move's.
        std::optional<double> returnSpeed;
        // The zero point asks which of the model's motors first; else it sets them all.
        bool asksZeroPointMotors = true;
        // A read-out that holds no number is a refused move ("Failed", with a debug
        // line naming it) rather than a failed one ("failed").
        bool missingAngleIsRefusal = false;
    };
    static constexpr double kM9ReturnSpeed = 5;
    [[nodiscard]] static Rules m9Rules();

    struct Host {
        // The screen's speed field, shown and edited here, read by its other parts too.
        QLineEdit* speedField = nullptr;
        std::function<QList<int>()> availableMotors;
        // Whether the screen's stored tab index is this tab: the loop reads only then.
        std::function<bool()> isCurrentTab;
        Rules rules;
    };

    // Starts the angle loop: its first turn runs at once.
    PtzTab(AppServices& services, Host host, QWidget* parent = nullptr);

    [[nodiscard]] QLineEdit* speedField() const { return _host.speedField; }
    [[nodiscard]] QLineEdit* stepField() const { return _step; }
    [[nodiscard]] QLineEdit* verticalField() const { return _vertical; }
    [[nodiscard]] QLineEdit* horizontalField() const { return _horizontal; }
    [[nodiscard]] QPushButton* directionButton(ptz::PtzDirection direction) const;
    [[nodiscard]] QPushButton* centreButton() const { return _centre; }
    [[nodiscard]] QPushButton* zeroPointButton() const { return _zeroPoint; }
    [[nodiscard]] QPushButton* restartButton() const { return _restart; }
    [[nodiscard]] QWidget* dPad() const { return _dPad; }
    [[nodiscard]] MotorAngleLoop& angleLoop() const { return *_loop; }

    // What the buttons do.
    void pressDirection(ptz::PtzDirection direction);
    void pressCentre();
    // Asks which motors first where the rules say so: the pop-up is returned for the
    // caller to follow, else null.
    PopupWrap* setZeroPoint();
    void restartMotors();
    // One extra turn of the angle loop.
    void updateMotorAngle();

private:
    static QCoro::Task<> _move(QPointer<PtzTab> self, AppServices& services, int motorId, QString current,
                               double delta, double speed, bool missingAngleIsRefusal);
    static QCoro::Task<> _returnToZero(QPointer<PtzTab> self, AppServices& services, QList<int> motors,
                                       double speed);
    static QCoro::Task<> _sendZeroPoint(QPointer<PtzTab> self, AppServices& services, QList<int> motorIds);
    static QCoro::Task<> _reboot(QPointer<PtzTab> self, AppServices& services);

    QWidget* _buildQuickOperation();
    QWidget* _buildParameters();
    QWidget* _buildDPad();
    PopupWrap* _askZeroPointMotors();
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
    MotorAngleLoop* _loop = nullptr;
    bool _restarting = false;
};

}  // namespace client
