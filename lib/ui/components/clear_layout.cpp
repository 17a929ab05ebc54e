/*
 * Takes items from the front until none is left, recursing into inner layouts.
 */
#include "ui/components/clear_layout.h"

#include <QLayout>
#include <QWidget>

namespace client {

void clearLayout(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        } else if (QLayout* inner = item->layout()) {
            clearLayout(inner);
        }
        // takeAt hands over ownership; deleting the item frees spacers and inner layouts, but not
        // the widget.
        delete item;
    }
}

}  // namespace client
