#pragma once

// The related-entity selector: a bottom sheet with a search field and the candidates
// of one entity type (WorkorderRefSelectorModel over loadWorkorderRefSelections).
// A tap on a candidate closes the sheet with it (selectionOf reads it back); a
// dismissal closes it with nothing. The first load starts when it is first shown.

#include "model/workorder_draft.h"
#include "view_models/workorder/workorder_ref_loader.h"

#include <QVariant>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace client {

class AppServices;
class Spinner;
class WorkorderRefSelectorModel;

class WorkorderRefSelectorSheet final : public QWidget {
    Q_OBJECT
public:
    static constexpr double kHeightCap = 0.75;

    WorkorderRefSelectorSheet(AppServices& services, WorkorderRefScope scope, QWidget* parent = nullptr);

    [[nodiscard]] const WorkorderRefScope& scope() const { return _scope; }
    [[nodiscard]] WorkorderRefSelectorModel& model() const { return *_model; }
    [[nodiscard]] QLineEdit* searchField() const { return _search; }
    [[nodiscard]] QString title() const;
    // The candidates' rows as shown, none while loading.
    [[nodiscard]] QList<QWidget*> rows() const { return _rows; }
    [[nodiscard]] bool showsEmptyState() const;
    // Closes the sheet as a tap on that candidate does.
    void choose(const WorkorderRefSelection& selection);

    [[nodiscard]] static std::optional<WorkorderRefSelection> selectionOf(const QVariant& closedWith);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void _redraw();

    WorkorderRefScope _scope;
    WorkorderRefSelectorModel* _model;
    QLabel* _title;
    QLineEdit* _search;
    Spinner* _spinner;
    QWidget* _empty;
    QWidget* _list;
    QVBoxLayout* _listColumn;
    QList<QWidget*> _rows;
    bool _started = false;
};

}  // namespace client
