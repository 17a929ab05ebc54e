#pragma once

// The account screen of the logged-in user. A placeholder until its screen is
// built; the account tab opens it as a new page, which its back arrow closes.

#include "ui/components/placeholder_page.h"

namespace client {

class AccountManagementPage final : public PlaceholderPage {
    Q_OBJECT
public:
    explicit AccountManagementPage(QWidget* parent = nullptr);
};

}  // namespace client
