/*
 * Gives a page white backgrounds and dark label text through a style sheet scoped to its object
 * name.
 */
#include "ui/about/light_page.h"

#include <QWidget>

namespace app {

void makeLightPage(QWidget* page)
{
    // A plain QWidget paints a sheet's background only with this attribute.
    page->setAttribute(Qt::WA_StyledBackground);
    page->setStyleSheet(QStringLiteral("#%1 { background: white; }"
                                       "#%1 QLabel { color: #1F1F1F; }"
                                       "#%1 QScrollArea, #%1 QScrollArea > QWidget > QWidget { background: white; }")
                            .arg(page->objectName()));
}

}  // namespace app
