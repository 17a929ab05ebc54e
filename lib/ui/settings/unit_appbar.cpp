#include "ui/settings/unit_appbar.h"

#include <QLabel>

namespace app {

client::AppBar* newUnitAppbar(const QString& title, QWidget* parent)
{
    auto* bar = new client::AppBar(title, parent);
    bar->setObjectName(QStringLiteral("unitAppbar"));
    // On the theme's canvas: white with black text in the light theme.
    bar->setStyleSheet(QStringLiteral("QWidget#unitAppbar { background: palette(base); }"
                                      "QLabel#appBarTitle { color: palette(text); font-size: 16px; }"));
    return bar;
}

}  // namespace app
