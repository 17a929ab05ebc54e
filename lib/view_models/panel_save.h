#pragma once

// How a settings panel's save ended, for the panel to show: its own message for an
// input error, "successful" and close, "failed" and stay open.

#include <QString>

namespace client {

enum class PanelSave {
    saved,      // the instrument took it
    unchanged,  // nothing to send: the panel closes without a message
    invalid,    // an input error, or no attribute set to compare with: nothing sent
    failed,     // no reply, a refusal, or a reply that cannot be read
    busy,       // a save was already running
};

struct PanelOutcome final {
    PanelSave result;
    QString message;  // the text to show when invalid
};

}  // namespace client
