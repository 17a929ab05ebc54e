/*
 * Fills a four-column grid row by row, wrapping each cell in a tap view. Create the cells under
 * grid(), add() them in order, then call close(), which is what puts the grid into the scroll
 * area.
 */
#include "ui/settings/choice_grid.h"

#include "ui/components/feedback_view.h"

#include <QGridLayout>
#include <QScrollArea>

namespace app {

void ChoiceCell::setSelected(bool selected)
{
    if (selected == _selected)
        return;
    _selected = selected;
    update();
}

ChoiceGrid::ChoiceGrid(QWidget* page) : _scroll(new QScrollArea(page))
{
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(true);
    _scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    _grid = new QWidget(_scroll);
    _cells = new QGridLayout(_grid);
    _cells->setContentsMargins(12, 12, 12, 12);
    _cells->setSpacing(10);
}

client::FeedbackView* ChoiceGrid::add(QWidget* cell, client::Clock& clock, std::function<void()> choose)
{
    auto* tap = new client::FeedbackView(cell, kFeedbackFactor, kFeedbackMs, clock, std::move(choose), {}, _grid);
    // The running count gives the position: with 5 cells placed, the next goes to row 1, column 1.
    _cells->addWidget(tap, _count / kColumns, _count % kColumns);
    ++_count;
    return tap;
}

void ChoiceGrid::close()
{
    // Rounds up to the first unused row, which takes the spare height: 5 cells give 8 / 4 = 2, and
    // 8 cells give 11 / 4 = 2.
    _cells->setRowStretch((_count + kColumns - 1) / kColumns, 1);
    _scroll->setWidget(_grid);
}

}  // namespace app
