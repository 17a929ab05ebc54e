/*
 * Takes widgets off the screen at once but leaves their deletion to the event loop, so a running
 * signal handler keeps its sender.
 */
#include "ui/target_manager/widgets/drop_later.h"

#include <QVBoxLayout>
#include <QWidget>

namespace client {

void dropLater(QWidget* widget)
{
    widget->hide();
    widget->setParent(nullptr);
    widget->deleteLater();
}

void dropRowsLater(QVBoxLayout* column)
{
    // takeAt moves later items up, so index 0 serves until it gives null.
    while (QLayoutItem* item = column->takeAt(0)) {
        if (QWidget* old = item->widget())
            dropLater(old);
        delete item;
    }
}

}  // namespace client
