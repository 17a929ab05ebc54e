/*
 * Turns Ctrl+F, pressed while the scope widget or one of its children has the focus, into a
 * signal.
 */
#include "ui/shell/unit_shortcuts_scope.h"

#include <QShortcut>
#include <QWidget>

namespace shell {

UnitShortcutsScope::UnitShortcutsScope(QWidget* scope) : QObject(scope)
{
    auto* find = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), scope);
    find->setContext(Qt::WidgetWithChildrenShortcut);
    connect(find, &QShortcut::activated, this, &UnitShortcutsScope::globalFind);
}

}  // namespace shell
