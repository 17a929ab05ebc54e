/*
 * Places a width-limited column between two stretches and returns its layout for the caller to
 * fill.
 */
#include "ui/components/centred_column.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QWidget>

namespace client {

QVBoxLayout* addCentredColumn(QHBoxLayout* centre, QWidget* parent, int maxWidth, int spacing)
{
    auto* column = new QWidget(parent);
    column->setMaximumWidth(maxWidth);
    centre->addStretch(1);
    // At 100 against 1 and 1 the column takes nearly the whole width until its maximum stops it.
    centre->addWidget(column, 100);
    centre->addStretch(1);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

}  // namespace client
