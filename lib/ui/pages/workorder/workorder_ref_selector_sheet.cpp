/*
 * Lets the user search and pick one candidate, with the visible state derived from the model. The
 * constructor wires the widgets to the model, the first show starts the load, and typing feeds
 * searchChanged(). The model's changed() signal runs _redraw(), which decides between spinner,
 * empty note and list. A picked row leaves as JSON text in the value the sheet closes with, and
 * selectionOf() turns that value back into a selection for the opener.
 */
#include "ui/pages/workorder/workorder_ref_selector_sheet.h"

#include "base/async.h"
#include "base/l10n/gen/app_l10n.h"
#include "model/workorder_vocabulary.h"
#include "services/app_services.h"
#include "ui/components/failure_report.h"
#include "ui/components/glyph_icon.h"
#include "ui/components/list_tile.h"
#include "ui/components/modal_overlay.h"
#include "ui/components/spinner.h"
#include "ui/theme/divider.h"
#include "view_models/workorder/workorder_ref_selector_model.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

namespace client {

WorkorderRefSelectorSheet::WorkorderRefSelectorSheet(AppServices& services, WorkorderRefScope scope, QWidget* parent)
    : QWidget(parent), _scope(std::move(scope))
{
    const auto& t = l10n::AppL10n::of();
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    _title = new QLabel(workorderEntityTypeLabel(t, _scope.entityType), this);
    QFont bold = _title->font();
    bold.setBold(true);
    _title->setFont(bold);
    _title->setAlignment(Qt::AlignCenter);
    column->addWidget(_title);
    _search = new QLineEdit(this);
    _search->setPlaceholderText(t.workorderSearchOptions());
    _search->setClearButtonEnabled(true);
    column->addWidget(_search);

    // Spinner, empty note and scroll area share the space under the search field; _redraw() shows
    // one of them at a time.
    _spinner = new Spinner(28, palette().color(QPalette::Highlight), 3, &services.clock(), this);
    column->addWidget(_spinner, 0, Qt::AlignHCenter);
    _empty = new QWidget(this);
    auto* emptyColumn = new QVBoxLayout(_empty);
    emptyColumn->addWidget(glyphLabel(Glyph::info, 32, palette().color(QPalette::PlaceholderText), _empty), 0,
                           Qt::AlignHCenter);
    emptyColumn->addWidget(new QLabel(t.workorderNoOptions(), _empty), 0, Qt::AlignHCenter);
    column->addWidget(_empty);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    _list = new QWidget(scroll);
    _listColumn = new QVBoxLayout(_list);
    _listColumn->setContentsMargins(0, 0, 0, 0);
    _listColumn->setSpacing(0);
    // The stretch stays the last item of the column: it pushes a short list to the top, and
    // _redraw() inserts rows in front of it.
    _listColumn->addStretch(1);
    scroll->setWidget(_list);
    column->addWidget(scroll, 1);
    setMinimumHeight(360);

    // The loader owns a copy of the scope but only refers to the services, which must outlive the
    // model. The strings are looked up on each load rather than captured once.
    auto loader = [&services, scope = _scope](QString keyword) {
        return loadWorkorderRefSelections(services.cloud(), l10n::AppL10n::of(), scope, std::move(keyword));
    };
    // Created after the widgets because its keyword callback reads _search. The model asks for the
    // text when it needs it, so a load uses what the field holds at that moment.
    _model = new WorkorderRefSelectorModel(
        services.clock(), std::move(loader), [this] { return _search->text(); },
        [](const std::exception& e) { logFailure(QStringLiteral("加载工单关联候选失败: "), e, WithStack::yes); },
        [this, &services](const std::exception& e) {
            showFailureToast(this, l10n::AppL10n::of().workorderOptionsFailed(), e, services.clock());
        },
        this);
    connect(_model, &WorkorderRefSelectorModel::changed, this, &WorkorderRefSelectorSheet::_redraw);
    connect(_search, &QLineEdit::textChanged, _model, [this] { _model->searchChanged(); });
    _redraw();
}

QString WorkorderRefSelectorSheet::title() const { return _title->text(); }

// Asks for the explicit hidden flag, not isVisible(), which would be false whenever the sheet
// itself is off screen.
bool WorkorderRefSelectorSheet::showsEmptyState() const { return !_empty->isHidden(); }

void WorkorderRefSelectorSheet::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Show events come again when a hidden sheet is shown once more; the flag keeps that from
    // starting a second load.
    if (_started)
        return;
    _started = true;
    launch(_model->load(), QStringLiteral("load work-order candidates"));
}

void WorkorderRefSelectorSheet::choose(const WorkorderRefSelection& selection)
{
    // selectionOf() accepts nothing but a string holding a JSON object, so the two must change
    // together.
    closeSheet(this, QVariant(json::dumpString(selection.toJson())));
}

std::optional<WorkorderRefSelection> WorkorderRefSelectorSheet::selectionOf(const QVariant& closedWith)
{
    // A value without a string, text that is not JSON, JSON such as [1] that is no object, and an
    // object fromJson() rejects all end as no selection.
    if (closedWith.typeId() != QMetaType::QString)
        return std::nullopt;
    const auto parsed = json::tryParse(closedWith.toString().toUtf8());
    if (!parsed || !parsed->is_object())
        return std::nullopt;
    try {
        return WorkorderRefSelection::fromJson(*parsed);
    } catch (const JsonError&) {
        return std::nullopt;
    }
}

void WorkorderRefSelectorSheet::_redraw()
{
    const bool loading = _model->isLoading();
    const auto& candidates = _model->candidates();
    _spinner->setVisible(loading);
    _empty->setVisible(!loading && candidates.isEmpty());
    // setWidget() moved _list into the scroll area's viewport, so the grandparent is the scroll
    // area itself.
    _list->parentWidget()->parentWidget()->setVisible(!loading && !candidates.isEmpty());
    // Deleting a row also takes it out of the layout, which leaves just the stretch for the
    // inserts below.
    for (QWidget* row : std::as_const(_rows))
        delete row;
    _rows.clear();
    if (loading)
        return;
    const QColor arrow = palette().color(QPalette::PlaceholderText);
    for (qsizetype i = 0; i < candidates.size(); ++i) {
        const WorkorderRefSelection& selection = candidates[i];
        auto* holder = new QWidget(_list);
        auto* holderColumn = new QVBoxLayout(holder);
        holderColumn->setContentsMargins(0, 0, 0, 0);
        holderColumn->setSpacing(0);
        auto* tile = new ListTile(selection.title, holder);
        tile->titleLabel()->setTextFormat(Qt::PlainText);
        tile->subtitleLabel()->setTextFormat(Qt::PlainText);
        tile->setSubtitle(selection.subtitle.value_or(QString()).trimmed());
        tile->setTrailing(glyphLabel(Glyph::chevronRight, 18, arrow, nullptr));
        tile->setCursor(Qt::PointingHandCursor);
        // The handler keeps its own copy, since the model may replace its candidates before the
        // tap comes.
        connect(tile, &ListTile::clicked, this, [this, selection] { choose(selection); });
        holderColumn->addWidget(tile);
        // Dividers go between rows only: of three candidates, those at 0 and 1 get one and the
        // last does not.
        if (i + 1 < candidates.size())
            holderColumn->addWidget(new app::Divider(holder));
        // The index is that of the stretch: with two rows present count() is 3, so the new row
        // goes in at 2 and the stretch moves to 3.
        _listColumn->insertWidget(_listColumn->count() - 1, holder);
        _rows.append(holder);
    }
}

}  // namespace client
