#pragma once

// The contact page. A placeholder until its screen is built; it keeps the
// constructor the route table uses.

#include "client/view/components/placeholder_page.h"

namespace app {

class AboutMePage final : public client::PlaceholderPage {
    Q_OBJECT
public:
    explicit AboutMePage(QWidget* parent = nullptr) : client::PlaceholderPage(&l10n::AppL10n::contactUs, parent) {}
};

}  // namespace app
