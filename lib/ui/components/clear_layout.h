#pragma once

// Empties a layout whose rows are rebuilt: each widget leaves the page at once and is
// deleted later, since a button of it may be the one whose click is being handled;
// inner layouts are emptied the same way.

class QLayout;

namespace client {

void clearLayout(QLayout* layout);

}  // namespace client
