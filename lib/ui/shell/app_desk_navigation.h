#pragma once

// The desktop shell: the title bar over a row of the navigation rail and the page of
// the current shell route. It lives for the whole run while the pages change.

#include <QWidget>

class QStackedWidget;

namespace app {
class AppConfigBloc;
}

namespace client {
class LoginState;
}

namespace shell {

class DeskNavigationRail;
class Router;

class AppDeskNavigation final : public QWidget {
    Q_OBJECT
public:
    AppDeskNavigation(QStackedWidget* content, Router& router, client::LoginState& login, app::AppConfigBloc& config,
                      QWidget* parent = nullptr);

    [[nodiscard]] DeskNavigationRail* rail() const { return _rail; }

private:
    DeskNavigationRail* _rail;
};

}  // namespace shell
