#pragma once

// The account tab. A placeholder until its screen is built; it keeps the
// constructor the route table uses.

#include "client/view/components/placeholder_page.h"

namespace client {

class UserPage final : public PlaceholderPage {
    Q_OBJECT
public:
    explicit UserPage(QWidget* parent = nullptr) : PlaceholderPage(&l10n::AppL10n::tabOther, parent) {}
};

}  // namespace client
