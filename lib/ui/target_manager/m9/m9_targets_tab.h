#pragma once

// The Targets tab of the M9 manager: the way into the cruise sheet, the cruise card
// (path and point choices over all cameras' targets, and "Move" to the chosen point),
// the search field and a card per listed target (the selected camera's, by search
// text and cruise choice, by id), or "Not Target". It carries out the card
// operations and the screen's "Add".
//
// The cruise choice belongs to the screen: the tab reports a new one and gets it
// back with setCruise(). The instrument's cruise paths, which "Move" needs, are
// read when the tab is shown, when the choice changes and after the sheet closed,
// and kept until then: pictures and other state changes send no request. The
// holders and services outlive the tab; a delayed reading after a refused move hangs
// on the RPC client and touches nothing of the tab.

#include "instrument/rpc/m7/cruise_path.h"
#include "ui/device_home/device_scope.h"
#include "ui/target_manager/m9/m9_target_card.h"
#include "view_models/roi_canvas_model.h"

#include <QLineEdit>
#include <QList>
#include <QPointer>
#include <QScrollArea>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace client {

class M9TargetsTab final : public QScrollArea {
    Q_OBJECT
public:
    static constexpr int kScrollMs = 300;

    struct Host {
        QPointer<QLineEdit> speedField;
        std::function<void(const CruiseChoice&)> onCruiseChanged;
        // The PTZ tab's reading step; it guards itself.
        std::function<void()> readAngles;
        // Where the sheet's toasts go while it lives.
        QPointer<QWidget> screen;
    };

    M9TargetsTab(DeviceScope scope, Host host, CruiseChoice cruise, QWidget* parent = nullptr);

    void setCruise(const CruiseChoice& cruise);
    [[nodiscard]] const CruiseChoice& cruise() const { return _cruise; }

    // The cruise sheet over the window; the paths are read again once it closed.
    void viewPath();
    // The screen's "Add": the new target of `cameraId` in the editor, then a scroll to
    // the end and the generated id selected, whether the editor saved or not.
    void createTarget(qint64 cameraId);
    // To the end of the list in kScrollMs, easing out.
    void scrollToEnd();

    // The target "Add" starts from.
    [[nodiscard]] static Target newTarget(const QString& id, qint64 cameraId);

    [[nodiscard]] QPushButton* cruiseManagementButton() const { return _cruiseManagement; }
    [[nodiscard]] QComboBox* pathChoice() const { return _pathChoice; }
    [[nodiscard]] QComboBox* pointChoice() const { return _pointChoice; }
    [[nodiscard]] QPushButton* moveButton() const { return _move; }
    [[nodiscard]] QLineEdit* searchField() const { return _search; }
    [[nodiscard]] QList<M9TargetCard*> cards() const { return _cards; }
    // Shown when no target is listed.
    [[nodiscard]] QWidget* emptyState() const { return _empty; }
    // Whether a cruise path read is on its way.
    [[nodiscard]] bool pathsLoading() const { return _pathsLoading; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    static QCoro::Task<> _create(QPointer<M9TargetsTab> self, AppServices& services, TargetBloc& bloc, Target draft,
                                 QString model);
    QCoro::Task<> _loadPaths();
    QCoro::Task<> _moveToChosenPoint();

    void _fetchPaths();
    void _rebuildChoices();
    void _rebuildCards();
    void _updateMove();
    void _choosePath(int index);
    void _choosePoint(int index);
    void _select(const Target& target);
    void _toggleReferencePoint(const Target& target);
    void _askDelete(const Target& target);
    void _edit(const Target& target);
    [[nodiscard]] QString _model() const;

    DeviceScope _scope;
    Host _host;
    CruiseChoice _cruise;
    qint64 _cameraId;
    // The instrument's paths as last read; none while a read runs or after it failed.
    std::optional<QList<CruisePath>> _paths;
    bool _pathsLoading = false;
    int _pathsGeneration = 0;

    QPushButton* _cruiseManagement;
    QComboBox* _pathChoice;
    QComboBox* _pointChoice;
    QPushButton* _move;
    QLineEdit* _search;
    QWidget* _empty;
    QVBoxLayout* _cardColumn;
    QList<M9TargetCard*> _cards;
};

}  // namespace client
