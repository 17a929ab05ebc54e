#pragma once

// The log viewer. A placeholder until its screen is built; it keeps the
// constructor the route table uses.

#include "client/view/components/placeholder_page.h"

namespace client {

class AppLogPage final : public PlaceholderPage {
    Q_OBJECT
public:
    explicit AppLogPage(QWidget* parent = nullptr) : PlaceholderPage(&l10n::AppL10n::logViewer, parent) {}
};

}  // namespace client
