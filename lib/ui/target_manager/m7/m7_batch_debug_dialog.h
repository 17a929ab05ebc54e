#pragma once

// The M7 manager's batch test: the user picks a cruise path and point, ticks the
// targets of that point and sends one test run for camera 0, at once or after the
// head has turned to the point's stored angles. The results come on the live
// stream; the dialog only asks for a fresh picture 1 s after a direct run.
//
// The list and the run use the targets as they were when the dialog opened; the
// path and point boxes follow the holder. A run is not serialised: each press of
// the button starts its own. Whatever a run finishes after the dialog closed does
// not touch it (no picture, no toast).

#include "model/target.h"
#include "state/same_object.h"
#include "ui/target_manager/widgets/batch_selection.h"

#include <QFrame>
#include <QList>
#include <QPointer>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace client {

class AppServices;
class PopupWrap;
class TargetBloc;

class M7BatchDebugDialog final : public QFrame {
    Q_OBJECT
public:
    static constexpr double kMoveSpeed = 20;
    static constexpr qint64 kSettleMs = 5000;
    static constexpr qint64 kPictureDelayMs = 1000;

    // The road the question answers.
    enum class Road { direct, afterMoving };

    struct Inputs {
        QList<SameObject<Target>> targets;  // the holder's list at opening
        QList<int> availableMotors;         // 1 tilts, 2 pans
        std::optional<qint64> initialPathId;
        std::optional<qint64> initialPointId;
    };

    // The holder and the services outlive the dialog.
    M7BatchDebugDialog(AppServices& services, TargetBloc& bloc, Inputs inputs, QWidget* parent = nullptr);

    // Centred over the window of `anchor`: 0.95 of it, at most 480 × 720.
    static M7BatchDebugDialog* open(QWidget* anchor, AppServices& services, TargetBloc& bloc, Inputs inputs);

    [[nodiscard]] QList<Target> filteredTargets() const;
    [[nodiscard]] const QStringList& selectedIds() const { return _selection.tickedIds(); }
    [[nodiscard]] bool allSelected() const { return _selection.all(); }
    [[nodiscard]] std::optional<qint64> selectedPath() const { return _selection.path(); }
    [[nodiscard]] std::optional<qint64> selectedPoint() const { return _selection.point(); }

    // What the user's choices do.
    void choosePath(qint64 id);
    void choosePoint(qint64 id);
    void setAll(bool on);
    void setTicked(const QString& targetId, bool on);
    // The Test button: asks which road, then runs it.
    void askTest();
    // The test run without the question.
    void runTest(Road road);

    [[nodiscard]] QComboBox* pathBox() const { return _pathBox; }
    [[nodiscard]] QComboBox* pointBox() const { return _pointBox; }
    [[nodiscard]] QCheckBox* allBox() const { return _allBox; }
    [[nodiscard]] QLabel* countChip() const { return _count; }
    [[nodiscard]] QToolButton* closeButton() const { return _closeButton; }
    [[nodiscard]] QPushButton* cancelButton() const { return _cancel; }
    [[nodiscard]] QPushButton* testButton() const { return _test; }
    // One per listed target, in list order: its box and its two lines.
    [[nodiscard]] QList<QCheckBox*> rowBoxes() const;
    [[nodiscard]] QStringList rowTitles() const;
    [[nodiscard]] QStringList rowSubtitles() const;
    [[nodiscard]] QStringList rowChips() const;

private:
    struct Run {
        Road road;
        std::optional<qint64> pathId;
        std::optional<qint64> pointId;
        QList<Target> targets;  // listed and ticked, in list order
    };
    static QCoro::Task<> _run(QPointer<M7BatchDebugDialog> self, AppServices& services, QList<int> motors, Run run);

    void _refreshCruiseBoxes();
    void _redraw();
    void _close();

    AppServices& _services;
    QPointer<TargetBloc> _bloc;
    Inputs _inputs;
    // A new path or point drops every tick.
    BatchSelection _selection;
    bool _closed = false;

    QComboBox* _pathBox;
    QComboBox* _pointBox;
    QCheckBox* _allBox;
    QLabel* _count;
    QToolButton* _closeButton;
    QPushButton* _cancel;
    QPushButton* _test;
    QWidget* _list;
    QVBoxLayout* _listColumn;
};

}  // namespace client
