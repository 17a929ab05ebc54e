#pragma once

// A shown window whose router stands at "/home" (a bare label page), so a test pushes
// its page as the app does and pops back to something.

#include "base/clock.h"
#include "ui/shell/router.h"

#include <QSize>
#include <QWidget>

#include <memory>

namespace support {

struct RouterWindow {
    RouterWindow(client::Clock& clock, QSize size);

    QWidget window;
    std::unique_ptr<shell::Router> router;
};

}  // namespace support
