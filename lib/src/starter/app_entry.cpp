/*
 * Fills the host's content widget with a centred label and returns 0, or 1 when host or content is
 * null.
 */
#include "src/starter/app_entry.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

extern "C" Q_DECL_EXPORT int quorvane_app_main(shell::AppHost* host)
{
    if (!host || !host->content)
        return 1;
    auto* layout = new QVBoxLayout(host->content);
    auto* label = new QLabel(QStringLiteral("Quorvane"), host->content);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    return 0;
}
