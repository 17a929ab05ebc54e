#pragma once

// The user manual. A placeholder until its screen is built; it keeps the
// constructor the route table uses.

#include "client/view/components/placeholder_page.h"

namespace client {

class ManualPage final : public PlaceholderPage {
    Q_OBJECT
public:
    explicit ManualPage(QWidget* parent = nullptr) : PlaceholderPage(&l10n::AppL10n::userManual, parent) {}
};

}  // namespace client
