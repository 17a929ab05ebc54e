#pragma once

// What the pan/tilt managers' initialization dialogs share: a header, a body of
// setting cards (cruise path and point, then rotation direction and gains), and a
// footer with cancel and start. A kind may put its own card before the cruise one,
// chooses the camera a start initialises and what follows an accepted start.
//
// The inputs live in the screen's InitializationState, so they outlast the dialog;
// the dropdowns follow the holder while the start uses the targets of the opening.
// A start runs on when the dialog is closed meanwhile: its toast, and what follows
// an accepted one, still come while the screen is shown.

#include "model/target.h"
#include "state/same_object.h"

#include <QFrame>
#include <QList>
#include <QPointer>
#include <QString>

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

class InitializationDialog : public QFrame {
    Q_OBJECT
public:
    struct Inputs {
        QWidget* screen = nullptr;  // where the toasts go; owns `state`
        InitializationState* state = nullptr;
        QList<SameObject<Target>> targets;  // the holder's list at opening
    };

    // Where the kinds differ in look.
    struct Look {
        QString kind;  // names the dialog (kind + "InitializationDialog") and its parts (kind + "i…")
        QString gainXLabel;
        QString gainYLabel;
        bool namedTitle = false;  // whether the title carries a name of its own
    };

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

protected:
    // The holder and the services outlive the dialog; the dialog closes with the screen.
    InitializationDialog(AppServices& services, TargetBloc& bloc, Inputs inputs, Look look, QWidget* parent);

    // Builds the parts; the kind's constructor calls it once its own members are set.
    // `leadingCard` makes the card that comes before the cruise one, from the body.
    void build(const std::function<QWidget*(QWidget* body)>& leadingCard = {});

    // The camera whose targets a start initialises, read when it is pressed.
    [[nodiscard]] virtual qint64 initCamera() const = 0;
    // What runs, while the screen is shown, after the instrument took the request.
    [[nodiscard]] virtual std::function<void()> afterAccepted(qint64 camera) = 0;

    [[nodiscard]] AppServices& services() const { return _services; }
    [[nodiscard]] InitializationState* state() const;

private:
    static QCoro::Task<> _startInitialization(QPointer<QWidget> screen, QPointer<InitializationDialog> dialog,
                                              AppServices& services, QPointer<InitializationState> state,
                                              QList<SameObject<Target>> targets, qint64 camera,
                                              std::function<void()> onAccepted);

    [[nodiscard]] QString _name(const char* part) const;
    QWidget* _buildHeader();
    QWidget* _buildBody(const std::function<QWidget*(QWidget* body)>& leadingCard);
    QWidget* _buildCruiseCard(QWidget* body);
    QWidget* _buildMotorCard(QWidget* body);
    QWidget* _buildFooter();
    void _refreshCruiseBoxes();
    void _renderStart();
    void _close();

    AppServices& _services;
    QPointer<TargetBloc> _bloc;
    Inputs _inputs;
    Look _look;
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
