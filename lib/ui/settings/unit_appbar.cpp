#include "ui/settings/unit_appbar.h"

#include <QLabel>

namespace app {

client::AppBar* newUnitAppbar(const QString& title, QWidget* parent)
{
    auto* bar = new client::AppBar(title, parent);
    bar->setObjectName(QStringLiteral("unitAppbar"));
    bar->setStyleSheet(QStringLiteral("QWidget#unitAppbar { background: white; }"
                                      "QLabel#appBarTitle { color: black; font-size: 16px; }"));
    bar->setIconColor(Qt::black);
    return bar;
}

}  // namespace app
