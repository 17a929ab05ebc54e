#pragma once

// The M7 manager's initialization settings: the user picks the cruise path and
// point, the rotation direction and the gains, and starts one 720-view calculation
// of that point's camera-0 targets. The instrument only answers whether it took the
// request; the results come later through the target list.
//
// The inputs live in the screen's InitializationState, so they outlast the dialog;
// the dropdowns follow the holder while the start uses the targets of the opening.
// A start runs on when the dialog is closed meanwhile: its toast, and the picture
// after an accepted one, still come while the screen is shown.

#include "model/target.h"
#include "state/same_object.h"

#include <QFrame>
#include <QList>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace client {

class AppServices;
class InitializationState;
class TargetBloc;

class M7InitializationDialog final : public QFrame {
    Q_OBJECT
public:

    struct Inputs {
        QWidget* screen = nullptr;           // where the toasts go; owns `state`
        InitializationState* state = nullptr;
        QList<SameObject<Target>> targets;  // the holder's list at opening
        std::function<void()> onAccepted;   // called while the screen is shown
    };

    // The holder and the services outlive the dialog; the dialog closes with the screen.
    M7InitializationDialog(AppServices& services, TargetBloc& bloc, Inputs inputs, QWidget* parent = nullptr);

    // Centred over the window of the screen: 0.95 of it, at most 480 × 720; a tap
    // beside it cancels.
    static M7InitializationDialog* open(AppServices& services, TargetBloc& bloc, Inputs inputs);

    // What the user's choices do.
    void choosePath(qint64 id);
    void choosePoint(qint64 id);
    void chooseDirection(const QString& value);
    // The start button: one run at a time.
    void start();

    [[nodiscard]] QComboBox* pathBox() const { return _pathBox; }
    [[nodiscard]] QComboBox* pointBox() const { return _pointBox; }
    [[nodiscard]] QComboBox* directionBox() const { return _directionBox; }
    [[nodiscard]] QLineEdit* gainXField() const { return _gainX; }
    [[nodiscard]] QLineEdit* gainYField() const { return _gainY; }
    [[nodiscard]] QToolButton* closeButton() const { return _closeButton; }
    [[nodiscard]] QPushButton* cancelButton() const { return _cancel; }
    [[nodiscard]] QPushButton* startButton() const { return _start; }

private:
    static QCoro::Task<> _startInitialization(QPointer<QWidget> screen, QPointer<M7InitializationDialog> dialog,
                                              AppServices& services, QPointer<InitializationState> state,
                                              QList<SameObject<Target>> targets, std::function<void()> onAccepted);

    QWidget* _buildHeader();
    QWidget* _buildBody();
    QWidget* _buildFooter();
    void _refreshCruiseBoxes();
    void _renderStart();
    void _close();

    AppServices& _services;
    QPointer<TargetBloc> _bloc;
    Inputs _inputs;
    QPointer<QWidget> _screen;
    QPointer<InitializationState> _state;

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
