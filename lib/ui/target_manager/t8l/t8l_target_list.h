#pragma once

// The target list of the T8L screen: the radar note "Not Target" while the holder has
// no target at all, else the search field and one card per visible target (the
// selected camera's, by search text and id). It carries out the operations on one
// target (reference point, setting, initialisation, delete) and the creation of a
// new one, which the screen's "Add" calls. The cards are built again only when the
// rows model says they changed.
//
// The holders, the services and the view-model outlive the list; a picture request
// it schedules outlives it.

#include "view_models/target_list_view_model_rows.h"
#include "ui/target_manager/t8l/t8l_target_card.h"

#include <QList>
#include <QPointer>
#include <QScrollArea>

#include <qcoro/qcorotask.h>

class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace client {

class AppServices;
class TargetBloc;
class TargetListViewModel;
class WyDeviceBloc;

class T8LTargetList final : public QScrollArea {
    Q_OBJECT
public:
    static constexpr int kScrollMs = 300;

    struct Sources {
        AppServices& services;
        TargetBloc& targets;
        WyDeviceBloc& device;
        TargetListViewModel& viewModel;
    };

    explicit T8LTargetList(Sources sources, QWidget* parent = nullptr);

    // The "Add" button: the new target of the selected camera in the editor, then a
    // scroll to the end and the selection of what the editor saved.
    void createTarget();
    // To the end of the list in kScrollMs, easing out.
    void scrollToEnd();

    [[nodiscard]] TargetListRows& rows() const { return *_rows; }
    [[nodiscard]] QLineEdit* searchField() const { return _search; }
    [[nodiscard]] QList<T8LTargetCard*> cards() const { return _cards; }
    // Shown while the holder has no target.
    [[nodiscard]] QWidget* emptyState() const { return _empty; }
    // How often the cards were built.
    [[nodiscard]] int cardBuilds() const { return _cardBuilds; }

    // The target "Add" starts from on `cameraId`.
    [[nodiscard]] static Target newTarget(qint64 cameraId);

private:
    static QCoro::Task<> _create(QPointer<T8LTargetList> self, AppServices& services, TargetBloc& bloc, Target draft,
                                 QString model);

    void _rebuild();
    void _select(const Target& target);
    void _askReferencePoint(const Target& target);
    void _askInitialize(const Target& target);
    void _askDelete(const Target& target);
    void _edit(const Target& target);

    Sources _sources;
    TargetListRows* _rows;
    QLineEdit* _search;
    QWidget* _empty;
    QVBoxLayout* _cardColumn;
    QList<T8LTargetCard*> _cards;
    int _cardBuilds = 0;
};

}  // namespace client
