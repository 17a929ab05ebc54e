/*
 * Puts a router with a single label route into a margin-free window, shows it and navigates there.
 */
#include "support/router_window.h"

#include <QLabel>
#include <QVBoxLayout>

namespace support {

RouterWindow::RouterWindow(client::Clock& clock, QSize size)
{
    shell::Route root;
    shell::Route home;
    home.segment = QStringLiteral("home");
    home.page = [](const shell::RouteState&) { return new QLabel(QStringLiteral("home")); };
    root.children.push_back(home);
    router = std::make_unique<shell::Router>(root, nullptr, clock);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(router->view());
    window.resize(size);
    window.show();
    // The route is entered only once the router's view sits in the sized, shown window.
    router->go(QStringLiteral("/home"));
}

}  // namespace support
