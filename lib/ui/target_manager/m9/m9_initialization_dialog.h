#pragma once

// The M9 manager's initialization settings: the user sets the exposure threshold,
// picks the cruise path and point, the rotation direction and the gains, and starts
// one 720-view calculation of that point's targets on the selected camera. The
// instrument only answers whether it took the request; the results come later
// through the target list.
//
// The inputs live in the screen's InitializationState, so they outlast the dialog
// (path and point included); the dropdowns follow the holder while the start uses
// the targets of the opening. A start runs on when the dialog is closed meanwhile:
// its toast, and the picture after an accepted one, still come while the screen is
// shown. The Low, Middle and High boxes choose nothing yet: shown unticked and off.

#include "model/target.h"
#include "state/same_object.h"
#include "ui/device_home/device_scope.h"

#include <QFrame>
#include <QList>
#include <QPointer>
#include <QSizeF>

#include <qcoro/qcorotask.h>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace client {

class InitializationState;
class TargetBloc;
class WyDeviceBloc;

class M9InitializationDialog final : public QFrame {
    Q_OBJECT
public:
    static constexpr qint64 kPictureDelayMs = 1500;

    struct Inputs {
        QWidget* screen = nullptr;  // where the toasts go; owns `state`
        InitializationState* state = nullptr;
        QList<SameObject<Target>> targets;  // the holder's list at opening
    };

    // The screen's state for the dialog, with the M9 defaults, owned by `screen`.
    [[nodiscard]] static InitializationState* createState(QObject* screen);

    // The holders and the services outlive the dialog; the dialog closes with the screen.
    M9InitializationDialog(DeviceScope scope, Inputs inputs, QWidget* parent = nullptr);

    // Centred over the window of the screen; a tap beside it cancels.
    static M9InitializationDialog* open(DeviceScope scope, Inputs inputs);
    // The smaller of 0.92 × width and 800, of 0.86 × height and 1200.
    [[nodiscard]] static QSizeF dialogSize(QSizeF window);

    // What the user's choices do.
    void choosePath(qint64 id);
    void choosePoint(qint64 id);
    void chooseDirection(const QString& value);
    // The start button: one run at a time.
    void start();

    [[nodiscard]] QList<QCheckBox*> levelBoxes() const { return _levels; }
    [[nodiscard]] QLineEdit* exposureField() const { return _exposure; }
    [[nodiscard]] QComboBox* pathBox() const { return _pathBox; }
    [[nodiscard]] QComboBox* pointBox() const { return _pointBox; }
    [[nodiscard]] QComboBox* directionBox() const { return _directionBox; }
    [[nodiscard]] QLineEdit* gainXField() const { return _gainX; }
    [[nodiscard]] QLineEdit* gainYField() const { return _gainY; }
    [[nodiscard]] QToolButton* closeButton() const { return _closeButton; }
    [[nodiscard]] QPushButton* cancelButton() const { return _cancel; }
    [[nodiscard]] QPushButton* startButton() const { return _start; }

private:
    static QCoro::Task<> _startInitialization(QPointer<QWidget> screen, QPointer<M9InitializationDialog> dialog,
                                              AppServices& services, QPointer<InitializationState> state,
                                              QList<SameObject<Target>> targets, qint64 cameraId);

    QWidget* _buildHeader();
    QWidget* _buildBody();
    QWidget* _buildExposureCard(QWidget* body);
    QWidget* _buildCruiseCard(QWidget* body);
    QWidget* _buildMotorCard(QWidget* body);
    QWidget* _buildFooter();
    void _refreshCruiseBoxes();
    void _renderStart();
    void _close();

    AppServices& _services;
    QPointer<TargetBloc> _bloc;
    QPointer<WyDeviceBloc> _device;
    Inputs _inputs;
    QPointer<QWidget> _screen;
    QPointer<InitializationState> _state;

    QList<QCheckBox*> _levels;
    QLineEdit* _exposure = nullptr;
    QComboBox* _pathBox = nullptr;
    QComboBox* _pointBox = nullptr;
    QComboBox* _directionBox = nullptr;
    QLineEdit* _gainX = nullptr;
    QLineEdit* _gainY = nullptr;
    QToolButton* _closeButton = nullptr;
    QPushButton* _cancel = nullptr;
    QPushButton* _start = nullptr;
};

}  // namespace client
