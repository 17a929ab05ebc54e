/*
 * Makes plain-text labels whose pixel size, weight, wrapping and alignment follow from the
 * requested style.
 */
#include "ui/about/about_text.h"

#include <QLabel>

namespace app {

QLabel* newAboutLabel(AboutText style, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    // This font is a copy, so the sizes chosen below reach the label only through setFont.
    QFont font = label->font();
    switch (style) {
    case AboutText::title:
        font.setPixelSize(24);
        font.setBold(true);
        break;
    case AboutText::body:
        font.setPixelSize(14);
        label->setWordWrap(true);
        break;
    case AboutText::small:
        font.setPixelSize(12);
        label->setAlignment(Qt::AlignCenter);
        break;
    }
    label->setFont(font);
    return label;
}

}  // namespace app
