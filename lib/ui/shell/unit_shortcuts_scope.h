#pragma once

// The keyboard shortcuts of the shell: Ctrl+F raises GlobalFind, which nothing
// handles yet, so the key press is taken and nothing happens.

#include <QObject>

class QShortcut;
class QWidget;

namespace shell {

class UnitShortcutsScope final : public QObject {
    Q_OBJECT
public:
    explicit UnitShortcutsScope(QWidget* scope);

Q_SIGNALS:
    void globalFind();
};

}  // namespace shell
