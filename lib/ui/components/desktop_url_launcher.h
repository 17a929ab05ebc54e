#pragma once

// The URL launcher of the desktop: web pages and "mailto:" links go to the programs
// the desktop registered for them.

#include "services/url_launcher.h"

namespace client {

class DesktopUrlLauncher final : public UrlLauncher {
public:
    // Web and mail addresses; the desktop decides which program opens them.
    [[nodiscard]] bool canLaunch(const QUrl& url) const override;
    bool launch(const QUrl& url) override;

    // The one of the run.
    static DesktopUrlLauncher& instance();
};

}  // namespace client
