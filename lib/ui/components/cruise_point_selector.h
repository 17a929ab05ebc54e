#pragma once

// The card with which the user picks a cruise path and point of a pan/tilt
// instrument, finds the point the head looks at now ("刷新"), and turns the head to
// the chosen point ("Move"). It does not keep the choice: the host passes its value
// in, gets every new choice through onChanged, and hands it back with setValue().
// A host value that the known paths lack is corrected through onChanged once, after
// the current event; the same value is not corrected twice against the same paths,
// so a host that keeps it cannot start a loop.
//
// Paths come from the targets (no angles) and the instrument (with angles), read once
// when the card is made and again on every "刷新"; it follows neither source between.
// Requests still running when the card goes finish, and their results are dropped.
// Motor commands of a confirmed move are all sent even then.

#include "model/cruise_point_map.h"

#include <QLineEdit>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QPushButton;

namespace client {

class Clock;
class TargetBloc;
class WyApiClient;
class WyDeviceBloc;

class CruisePointSelector final : public QWidget {
    Q_OBJECT
public:
    using OnChanged = std::function<void(const CruiseSelectionValue& value)>;
    // Awaited after every move, with whether every motor command succeeded.
    using OnMoved = std::function<QCoro::Task<>(bool ok)>;
    // Asks the instrument for the camera's latest picture without waiting; the
    // picture itself arrives on the live connection.
    using PictureRequest = std::function<void(qint64 cameraId)>;

    struct Config {
        CruiseSelectionValue value;
        OnChanged onChanged;
        QPointer<QLineEdit> speedField;  // the host's; its text is the speed of a move
        QList<int> availableMotors;      // 1 tilts, 2 pans
        OnMoved onMoved;
    };
    // The open instrument's holders and client; all outlive the card.
    struct Sources {
        TargetBloc& targets;
        WyDeviceBloc& device;
        WyApiClient& api;
        Clock& clock;  // for the toasts
        PictureRequest requestPicture;
    };

    // Starts the first load of the paths at once.
    CruisePointSelector(Config config, Sources sources, QWidget* parent = nullptr);

    void setValue(const CruiseSelectionValue& value);
    // The host's model may come after the selector was built.
    void setAvailableMotors(QList<int> motors) { _config.availableMotors = std::move(motors); }
    [[nodiscard]] const QList<int>& availableMotors() const { return _config.availableMotors; }
    [[nodiscard]] const CruiseSelectionValue& value() const { return _config.value; }
    [[nodiscard]] const CruisePointMap& paths() const { return _paths; }
    [[nodiscard]] bool isLoading() const { return _loading; }

    [[nodiscard]] QComboBox* pathBox() const { return _pathBox; }
    [[nodiscard]] QComboBox* pointBox() const { return _pointBox; }
    [[nodiscard]] QPushButton* refreshButton() const { return _refresh; }
    [[nodiscard]] QPushButton* moveButton() const { return _move; }

protected:
    void changeEvent(QEvent* event) override;

private:
    QCoro::Task<> _loadPaths();
    QCoro::Task<> _refreshNearest();
    void _confirmMove();
    QCoro::Task<> _runMove(CruiseAngle angle);

    // The paths the targets give now.
    [[nodiscard]] CruisePointMap _targetPaths() const;
    void _redraw();
    void _queueCorrection();
    void _correct();
    void _setPaths(CruisePointMap paths);
    void _retranslate();

    Config _config;
    Sources _sources;
    CruisePointMap _paths;
    int _pathsGeneration = 0;
    bool _loading = false;
    bool _correctionQueued = false;
    // The host value last corrected, against which generation of the paths.
    std::optional<std::pair<CruiseSelectionValue, int>> _corrected;

    QComboBox* _pathBox;
    QComboBox* _pointBox;
    QPushButton* _refresh;
    QPushButton* _move;
    QLabel* _pathLabel;
    QLabel* _pointLabel;
};

}  // namespace client
