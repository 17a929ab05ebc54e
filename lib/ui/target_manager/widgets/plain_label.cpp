/*
 * Makes labels whose text can't turn into markup: QLabel's default format would guess rich text
 * from the content.
 */
#include "ui/target_manager/widgets/plain_label.h"

#include <QLabel>

namespace client {

QLabel* plainLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QLabel* dialogTitle(const QString& text, QWidget* parent)
{
    QLabel* title = plainLabel(text, parent);
    QFont big = title->font();
    big.setBold(true);
    // A 10 pt font gives a 12 pt title.
    big.setPointSizeF(big.pointSizeF() * 1.2);
    title->setFont(big);
    return title;
}

}  // namespace client
