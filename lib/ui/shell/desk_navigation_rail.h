#pragma once

// The dark rail at the left of the shell: the brand head, one cell per tab of
// deskTabs() and the language control. It rebuilds when the login flag or the
// location changes, and moves a logged-out user off "/project_list". In a low window
// the head and the cells scroll above the language control.

#include "ui/shell/app_tab.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace app {
class AppConfigBloc;
}

namespace client {
class LoginState;
}

namespace shell {

class PavonisMenuCell;
class Router;

class MenuBarLeading final : public QWidget {
    Q_OBJECT
public:
    explicit MenuBarLeading(QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    QLabel* _brand;
};

class MenuBarTail final : public QWidget {
    Q_OBJECT
public:
    MenuBarTail(app::AppConfigBloc& config, QWidget* parent = nullptr);
};

class DeskNavigationRail final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 140;

    DeskNavigationRail(Router& router, client::LoginState& login, app::AppConfigBloc& config, QWidget* parent = nullptr);

    [[nodiscard]] std::vector<PavonisMenuCell*> cells() const;
    [[nodiscard]] QScrollArea* scrollArea() const { return _scroll; }

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void _rebuild();
    void _onTapped(AppTab tab);

    Router& _router;
    client::LoginState& _login;
    QScrollArea* _scroll;
    QVBoxLayout* _cells;
};

}  // namespace shell
