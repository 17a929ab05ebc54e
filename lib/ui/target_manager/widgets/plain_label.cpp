#include "ui/target_manager/widgets/plain_label.h"

#include <QLabel>

namespace client {

QLabel* plainLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

}  // namespace client
