/*
 * Arranges the given widgets in a grid whose column count follows the width; setGroups and
 * resizeEvent both end in _place, which moves widgets only when that count changes, so setGroups
 * first sets it to 0 to force a placing.
 */
#include "ui/pages/workorder/workorder_info_grid.h"

#include "view_models/workorder/workorder_detail_displays.h"

#include <QGridLayout>
#include <QResizeEvent>

namespace client {

WorkorderInfoGrid::WorkorderInfoGrid(QWidget* parent) : QWidget(parent), _grid(new QGridLayout(this))
{
    _grid->setContentsMargins(0, 0, 0, 0);
    _grid->setHorizontalSpacing(16);
    _grid->setVerticalSpacing(10);
}

void WorkorderInfoGrid::setGroups(const QList<QWidget*>& groups)
{
    // Groups that are not in the new list are hidden and taken out, not deleted. A null pointer
    // means the group was destroyed meanwhile.
    for (const QPointer<QWidget>& old : _groups) {
        if (old && !groups.contains(old.data())) {
            old->hide();
            _grid->removeWidget(old);
        }
    }
    _groups.clear();
    for (QWidget* group : groups) {
        group->setParent(this);
        group->show();
        _groups.append(group);
    }
    _perRow = 0;
    _place();
}

void WorkorderInfoGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    _place();
}

void WorkorderInfoGrid::_place()
{
    const int perRow = workorderInfoGroupsPerRow(width());
    if (perRow == _perRow)
        return;
    _perRow = perRow;
    for (const QPointer<QWidget>& group : _groups) {
        if (group)
            _grid->removeWidget(group);
    }
    // Columns no longer used need their stretch cleared: going from 3 to 2, the third would
    // otherwise keep its share of the width.
    for (int column = 0; column < 3; ++column)
        _grid->setColumnStretch(column, column < perRow ? 1 : 0);
    for (int i = 0; i < _groups.size(); ++i) {
        if (_groups[i])
            _grid->addWidget(_groups[i], i / perRow, i % perRow, Qt::AlignTop);
    }
}

}  // namespace client
