/*
 * Stacks the title bar over a row in which the rail takes its own width and the page stack gets
 * all the remaining space.
 */
#include "ui/shell/app_desk_navigation.h"

#include "ui/shell/desk_navigation_rail.h"
#include "ui/shell/title_bar.h"
#include "ui/shell/unit_shortcuts_scope.h"

#include <QHBoxLayout>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace shell {

AppDeskNavigation::AppDeskNavigation(QStackedWidget* content, Router& router, client::LoginState& login,
                                     app::AppConfigBloc& config, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("deskNavigation"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new TitleBar({}, true, this));
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    _rail = new DeskNavigationRail(router, login, config, this);
    row->addWidget(_rail);
    // The stack is made by the caller; from here on this widget is its parent and deletes it along
    // with its other children.
    content->setParent(this);
    row->addWidget(content, 1);
    column->addLayout(row, 1);
    new UnitShortcutsScope(this);
}

}  // namespace shell
