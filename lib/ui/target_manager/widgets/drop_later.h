#pragma once

// Rebuilt lists drop their old rows this way: a button of a row may be the sender of
// the call that rebuilds, so a row leaves the screen now and is deleted later.

#include <QList>

class QVBoxLayout;
class QWidget;

namespace client {

void dropLater(QWidget* widget);

// Empties `column`: its widgets go as dropLater() says, its other items at once.
void dropRowsLater(QVBoxLayout* column);

template <class Row>
void dropAllLater(QList<Row*>& rows)
{
    for (Row* row : rows)
        dropLater(row);
    rows.clear();
}

}  // namespace client
