#pragma once

// The M9 manager's batch test: the user picks a cruise path and point, ticks targets
// and hands their ids, in tick order, to the opener's callback, then the dialog
// closes without waiting for the test.
//
// The rows are the targets of the opening narrowed as the M7 batch dialog narrows
// them (a path: its targets; a point too: those of the point or passing it; no path:
// all); "All", the counter and the confirmation cover the rows shown, and the ticks
// of rows that leave the list are dropped. The pickers follow the holder's live
// list. Nothing survives between openings; the dialog closes with the screen.

#include "model/target.h"
#include "state/same_object.h"
#include "ui/target_manager/widgets/batch_selection.h"

#include <QFrame>
#include <QList>
#include <QPointer>
#include <QSizeF>
#include <QStringList>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace client {

class BatchTargetRow;
class Clock;
class TargetBloc;

class M9BatchTestDialog final : public QFrame {
    Q_OBJECT
public:
    struct Inputs {
        QWidget* screen = nullptr;          // the dialog closes when it goes
        QList<SameObject<Target>> targets;  // the holder's list at opening
        std::function<void(const QStringList&)> onConfirm;
    };

    // The holder and the clock outlive the dialog.
    M9BatchTestDialog(TargetBloc& bloc, Clock& clock, Inputs inputs, QWidget* parent = nullptr);

    // Centred over the window of the screen; a tap beside it closes it.
    static M9BatchTestDialog* open(TargetBloc& bloc, Clock& clock, Inputs inputs);
    // The smaller of 0.9 × width and 520, of 0.8 × height and 600.
    [[nodiscard]] static QSizeF dialogSize(QSizeF window);

    [[nodiscard]] QList<Target> listedTargets() const;
    [[nodiscard]] const QStringList& selectedIds() const { return _selection.tickedIds(); }
    [[nodiscard]] bool allSelected() const { return _selection.all(); }
    [[nodiscard]] std::optional<qint64> selectedPath() const { return _selection.path(); }
    [[nodiscard]] std::optional<qint64> selectedPoint() const { return _selection.point(); }

    // What the user's choices do.
    void choosePath(qint64 id);
    void choosePoint(qint64 id);
    void setAll(bool on);
    void setTicked(const QString& targetId, bool on);
    // Only with something ticked.
    void confirm();

    [[nodiscard]] QComboBox* pathBox() const { return _pathBox; }
    [[nodiscard]] QComboBox* pointBox() const { return _pointBox; }
    [[nodiscard]] QCheckBox* allBox() const { return _allBox; }
    [[nodiscard]] QLabel* counter() const { return _counter; }
    [[nodiscard]] QPushButton* cancelButton() const { return _cancel; }
    [[nodiscard]] QPushButton* testButton() const { return _test; }
    // As last built, in list order.
    [[nodiscard]] const QList<BatchTargetRow*>& rows() const { return _rows; }

private:
    void _refreshPickers();
    void _redraw();
    void _close();

    QPointer<TargetBloc> _bloc;
    Clock& _clock;
    Inputs _inputs;
    // A new path or point keeps the ticks of the rows still listed.
    BatchSelection _selection;
    bool _closed = false;

    QComboBox* _pathBox;
    QComboBox* _pointBox;
    QCheckBox* _allBox;
    QLabel* _counter;
    QPushButton* _cancel;
    QPushButton* _test;
    QWidget* _list;
    QVBoxLayout* _listColumn;
    QList<BatchTargetRow*> _rows;
};

}  // namespace client
