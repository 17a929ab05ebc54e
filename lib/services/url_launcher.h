#pragma once

// Hands an address (a web page, a "mailto:" link) to the program the desktop opens
// it with. The screens reach it through AppServices; the desktop's implementation
// lives with the screens, tests put a fake in its place, so no test opens a browser
// or a mail program.

#include <QUrl>

namespace client {

class UrlLauncher {
public:
    virtual ~UrlLauncher() = default;

    // Whether some program would take the address.
    [[nodiscard]] virtual bool canLaunch(const QUrl& url) const = 0;
    // Opens it; false when the desktop refused.
    virtual bool launch(const QUrl& url) = 0;
};

// A launcher that takes nothing: what the services hold until the desktop's is
// handed in.
class NoUrlLauncher final : public UrlLauncher {
public:
    [[nodiscard]] bool canLaunch(const QUrl&) const override { return false; }
    bool launch(const QUrl&) override { return false; }
};

// Asks first, then opens; a refusal at either step prints "Could not launch "
// followed by the address on the console and shows nothing. True when opened.
bool launchUrl(UrlLauncher& launcher, const QUrl& url);

}  // namespace client
