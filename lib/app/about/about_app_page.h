#pragma once

// The about page. A placeholder until its screen is built; it keeps the
// constructor the route table uses.

#include "client/view/components/placeholder_page.h"

namespace app {

class AboutAppPage final : public client::PlaceholderPage {
    Q_OBJECT
public:
    explicit AboutAppPage(QWidget* parent = nullptr) : client::PlaceholderPage(&l10n::AppL10n::aboutApp, parent) {}
};

}  // namespace app
