#pragma once

// Whether the sign-in page may start its web view in this process. Chromium inside
// Qt WebEngine refuses to run as root with its sandbox; the app never turns the
// sandbox off itself, so as root the page says why it will not open instead. Only a
// user who turned the sandbox off on purpose (QTWEBENGINE_DISABLE_SANDBOX, or
// --no-sandbox in QTWEBENGINE_CHROMIUM_FLAGS) gets a web view as root.

#include <QString>

#include <optional>

namespace client {

struct WebEngineProcess {
    bool runsAsRoot = false;
    bool sandboxTurnedOff = false;

    // This process, as it runs now.
    [[nodiscard]] static WebEngineProcess current();
};

// The text the page shows in place of its web view, or nothing when it may open.
[[nodiscard]] std::optional<QString> webViewRefusal(const WebEngineProcess& process = WebEngineProcess::current());

}  // namespace client
